#include "data/cipher.h"

#include <gcrypt.h>
#include <zlib.h>

#include <QByteArray>
#include <QList>
#include <stdexcept>

// The password cipher, exactly:
//  - pass phrase "Blue Harbor Under Stars" (its bytes as written);
//  - key: the CRC32 (zlib's, the common IEEE polynomial) of the pass phrase as four bytes,
//    most significant first, written twice to make the eight bytes of a single DES key
//    (DES ignores the parity bit of each byte);
//  - no initialisation vector is given, so the chaining value starts as DES(key, eight zero
//    bytes);
//  - cipher-text stealing over CBC (the "CS1" arrangement: blocks keep their order):
//      * the password is cut into 8-byte blocks; the last block may be short (d bytes);
//      * full blocks are chained as in CBC;
//      * a short last block is padded with zeros, chained and encrypted as a full block, and
//        the block before it is cut to its first d bytes, so the result is exactly as long as
//        the password;
//      * a password shorter than one block has no block to steal from: it is XORed with
//        DES(key, chaining value), i.e. with DES(key, DES(key, zero block));
//  - the cipher is keyed afresh for every password, so equal passwords give equal texts;
//  - the result is written as standard Base64 ("A"-"Z", "a"-"z", "0"-"9", "+", "/", "=").
// The empty password gives the empty text.

namespace kx {

namespace {

constexpr int kBlock = 8;

void ensureLibrary()
{
    static const bool ready = [] {
        if (!gcry_check_version(GCRYPT_VERSION))
            return false;
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    if (!ready)
        throw std::runtime_error("libgcrypt could not be initialised");
}

class DesBlock
{
public:
    explicit DesBlock(const QByteArray &key)
    {
        ensureLibrary();
        if (gcry_cipher_open(&m_h, GCRY_CIPHER_DES, GCRY_CIPHER_MODE_ECB, 0))
            throw std::runtime_error("DES cipher not available");
        const gcry_error_t err = gcry_cipher_setkey(m_h, key.constData(), size_t(key.size()));
        // A weak key is still a key; the pass phrase is fixed, so the result stays the same.
        if (err && gcry_err_code(err) != GPG_ERR_WEAK_KEY)
            throw std::runtime_error("DES key rejected");
    }
    ~DesBlock() { gcry_cipher_close(m_h); }
    QByteArray encrypt(const QByteArray &block) const
    {
        QByteArray out(kBlock, '\0');
        gcry_cipher_encrypt(m_h, out.data(), kBlock, block.constData(), kBlock);
        return out;
    }

private:
    gcry_cipher_hd_t m_h = nullptr;
};

QByteArray xorBlocks(const QByteArray &a, const QByteArray &b, int n)
{
    QByteArray out(n, '\0');
    for (int i = 0; i < n; ++i)
        out[i] = char(a[i] ^ b[i]);
    return out;
}

QByteArray keyFromPassPhrase()
{
    const QByteArray phrase("Blue Harbor Under Stars");
    const uLong crc
        = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(phrase.constData()),
                uInt(phrase.size()));
    QByteArray four(4, '\0');
    four[0] = char((crc >> 24) & 0xff);
    four[1] = char((crc >> 16) & 0xff);
    four[2] = char((crc >> 8) & 0xff);
    four[3] = char(crc & 0xff);
    return four + four;
}

QByteArray encryptCts(const QByteArray &plain)
{
    DesBlock des(keyFromPassPhrase());
    QByteArray chain = des.encrypt(QByteArray(kBlock, '\0'));
    const int n = int(plain.size());
    if (n < kBlock)
        return xorBlocks(plain, des.encrypt(chain), n);

    const int full = n / kBlock;
    const int tail = n % kBlock;
    QList<QByteArray> blocks;
    for (int i = 0; i < full; ++i) {
        chain = des.encrypt(xorBlocks(plain.mid(i * kBlock, kBlock), chain, kBlock));
        blocks << chain;
    }
    if (tail > 0) {
        QByteArray last = plain.mid(full * kBlock);
        last.append(QByteArray(kBlock - tail, '\0'));
        const QByteArray c = des.encrypt(xorBlocks(last, chain, kBlock));
        blocks.last() = blocks.last().left(tail);
        blocks << c;
    }
    QByteArray out;
    for (const QByteArray &b : blocks)
        out += b;
    return out;
}

} // namespace

QString EncipherPassword(const QString &password)
{
    if (password.isEmpty())
        return QString();
    return QString::fromLatin1(encryptCts(password.toUtf8()).toBase64());
}

} // namespace kx
