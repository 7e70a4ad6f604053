#pragma once

#include <QString>

namespace kx {

// The password cipher: single DES in cipher-text-stealing mode, keyed from the pass phrase
// "Blue Harbor Under Stars" through a CRC32 hash, written as Base64. The same password always
// gives the same text; the empty password gives the empty text.
QString EncipherPassword(const QString &password);

} // namespace kx
