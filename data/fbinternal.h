#pragma once

// Pieces the client layer's sources share: the master interface, the throwing status wrapper and
// the conversion of a Firebird status vector into DbError. Not part of the public interface.

#include "data/fbclient.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QString>

namespace kx::fbinternal {

inline Firebird::IMaster *master()
{
    return Firebird::fb_get_master_interface();
}

// One status wrapper per call; it throws FbException on any error, which guard() turns into our
// DbError with the database's message formatted by the client.
class Status
{
public:
    Status()
        : m_wrapper(master()->getStatus())
    { }
    ~Status() { m_wrapper.dispose(); }
    Firebird::ThrowStatusWrapper *operator&() { return &m_wrapper; }

private:
    Firebird::ThrowStatusWrapper m_wrapper;
};

DbError toDbError(const Firebird::IStatus *status);

template<typename F> auto guard(F &&f) -> decltype(f())
{
    try {
        return f();
    } catch (const Firebird::FbException &e) {
        throw toDbError(e.getStatus());
    }
}

// Text as stored under character set NONE: UTF-8 where the bytes are UTF-8, Latin-1 otherwise.
QString decodeText(const char *data, int size);

} // namespace kx::fbinternal
