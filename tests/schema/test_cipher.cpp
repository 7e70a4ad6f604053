// The password cipher. Stored passwords can only be checked if it stays the same bit for bit,
// so besides its properties the tests pin its output and check its CTS arrangement against
// libgcrypt's own CBC and cipher-text-stealing modes.
#include "data/cipher.h"

#include <gcrypt.h>
#include <zlib.h>

#include <QByteArray>
#include <QSet>
#include <gtest/gtest.h>

using kx::EncipherPassword;

namespace {

// The key as the cipher's comment states it: CRC32 of the pass phrase, four bytes most
// significant first, twice.
QByteArray documentedKey()
{
    const QByteArray phrase("Blue Harbor Under Stars");
    const uLong crc
        = crc32(0L, reinterpret_cast<const Bytef *>(phrase.constData()), uInt(phrase.size()));
    QByteArray four(4, '\0');
    for (int i = 0; i < 4; ++i)
        four[i] = char((crc >> (24 - 8 * i)) & 0xff);
    return four + four;
}

QByteArray gcrypt(int mode, unsigned flags, const QByteArray &iv, const QByteArray &data)
{
    gcry_cipher_hd_t h = nullptr;
    EXPECT_FALSE(gcry_cipher_open(&h, GCRY_CIPHER_DES, mode, flags));
    const QByteArray key = documentedKey();
    gcry_cipher_setkey(h, key.constData(), size_t(key.size()));
    if (!iv.isEmpty())
        gcry_cipher_setiv(h, iv.constData(), size_t(iv.size()));
    QByteArray out(data.size(), '\0');
    EXPECT_FALSE(gcry_cipher_encrypt(h, out.data(), size_t(out.size()), data.constData(),
                                     size_t(data.size())));
    gcry_cipher_close(h);
    return out;
}

// The documented arrangement computed with libgcrypt's modes: the chaining value starts as
// DES(zero block); whole blocks are plain CBC; a short last block is cipher-text stealing with
// the last two blocks in their natural order (libgcrypt's CTS swaps them); a password shorter
// than a block is XORed with DES(DES(zero block)).
QByteArray expectedCipherText(const QByteArray &plain)
{
    const QByteArray zero(8, '\0');
    const QByteArray iv = gcrypt(GCRY_CIPHER_MODE_ECB, 0, {}, zero);
    const int n = int(plain.size());
    if (n < 8) {
        const QByteArray pad = gcrypt(GCRY_CIPHER_MODE_ECB, 0, {}, iv);
        QByteArray out(n, '\0');
        for (int i = 0; i < n; ++i)
            out[i] = char(plain[i] ^ pad[i]);
        return out;
    }
    if (n % 8 == 0)
        return gcrypt(GCRY_CIPHER_MODE_CBC, 0, iv, plain);
    const QByteArray cs3 = gcrypt(GCRY_CIPHER_MODE_CBC, GCRY_CIPHER_CBC_CTS, iv, plain);
    const int tail = n % 8;
    const int lastFull = n - tail - 8; // where the stolen block starts
    return cs3.left(lastFull) + cs3.mid(lastFull + 8, tail) + cs3.mid(lastFull, 8);
}

TEST(Cipher, EmptyPasswordGivesEmptyText)
{
    EXPECT_EQ(EncipherPassword(QString()), QString());
    EXPECT_EQ(EncipherPassword(QStringLiteral("")), QString());
}

TEST(Cipher, MatchesTheDocumentedModeForEveryLength)
{
    const QByteArray source("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    for (int n = 1; n <= source.size(); ++n) {
        const QByteArray plain = source.left(n);
        const QString text = EncipherPassword(QString::fromLatin1(plain));
        const QByteArray cipher = QByteArray::fromBase64(text.toLatin1());
        EXPECT_EQ(cipher.size(), n) << "length " << n;
        EXPECT_EQ(cipher.toHex(), expectedCipherText(plain).toHex()) << "length " << n;
        EXPECT_EQ(text, QString::fromLatin1(cipher.toBase64())) << "standard Base64, padded";
    }
}

TEST(Cipher, SamePasswordSameTextDifferentPasswordsDifferentTexts)
{
    const QStringList passwords = {"A",
                                   "B",
                                   "AB",
                                   "BA",
                                   "SECRET",
                                   "SECRET1",
                                   "PASSWORD",
                                   "PASSWORE",
                                   "LONGPASSWORD12",
                                   "LONGPASSWORD13",
                                   "KXADMIN"};
    QSet<QString> seen;
    for (const QString &p : passwords) {
        const QString once = EncipherPassword(p);
        EXPECT_EQ(EncipherPassword(p), once) << qPrintable(p);
        EXPECT_FALSE(seen.contains(once)) << qPrintable(p);
        seen.insert(once);
    }
}

// Fixed answers: a change here would lock every user of an existing database out.
TEST(Cipher, KnownAnswers)
{
    struct Case
    {
        const char *password;
        const char *text;
    };
    const Case cases[] = {
        {"ADMIN", "bttHlvs="},
        {"KXADMIN", "ZMdLm/g0CQ=="},
        {"PASSWORD", "pRHMj86/dzo="},
        {"SHOPFLOOR2024", "50nCSUIOV40JnvoL1A=="},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EncipherPassword(QString::fromLatin1(c.password)), QString::fromLatin1(c.text))
            << c.password;
}

} // namespace
