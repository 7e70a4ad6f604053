#pragma once

#include "data/fbclient.h"

#include <QString>

#include <exception>

namespace kx {

// The text a failure shows: the database's own message for a DbError, what() otherwise.
inline QString errorText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace kx
