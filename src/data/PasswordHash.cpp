/*
 * Makes and checks password hashes stored as "method$count$salt$hash", with the salt and hash in
 * base64. make draws a 16-byte salt from the system generator and runs pbkdf2Sha256 at the fixed
 * count. verify splits the stored text and refuses an unknown method or an out-of-range count. It
 * then decodes both parts, recomputes the hash with the stored salt and count, and compares the
 * results in constant time.
 */
#include "data/PasswordHash.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QString method = QStringLiteral("pbkdf2-sha256");
constexpr int iterations = 120000;
constexpr int saltBytes = 16;
constexpr int hashBytes = 32;
// A stored count beyond this is not ours; refusing it keeps a tampered row
// from stalling the login.
constexpr int maxIterations = 10000000;

QByteArray randomSalt()
{
    QByteArray salt(saltBytes, Qt::Uninitialized);
    for (char& c : salt)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return salt;
}

// Compares without stopping at the first difference, so the time taken does
// not tell how much of a guess was right.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // OR-ing every XOR gives 0 only if all bytes agree, and the loop never exits early.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString encode(int count, const QByteArray& salt, const QByteArray& hash)
{
    // The base64 alphabet has no '$', so verify's split always finds four parts in a hash made
    // here.
    return QStringList{method, QString::number(count), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(hash.toBase64())}
        .join(u'$');
}

} // namespace

QByteArray PasswordHash::pbkdf2Sha256(const QByteArray& password, const QByteArray& salt,
                                      int iterations)
{
    // The password is the HMAC key. The salt, followed by the block index, forms the first
    // message.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    // One block is enough because SHA-256 output is 32 bytes, which equals hashBytes.
    mac.addData(QByteArray("\0\0\0\1", 4)); // block index 1, big-endian
    QByteArray u = mac.result();
    QByteArray result = u;
    // U1 is already in result. Each later U is the HMAC of the previous U and is XORed in, so the
    // loop runs iterations - 1 more times.
    for (int i = 1; i < iterations; ++i) {
        // reset clears the data but keeps the password key.
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (qsizetype j = 0; j < result.size(); ++j)
            result[j] = static_cast<char>(result[j] ^ u[j]);
    }
    return result;
}

QString PasswordHash::make(const QString& password)
{
    const QByteArray salt = randomSalt();
    return encode(iterations, salt, pbkdf2Sha256(password.toUtf8(), salt, iterations));
}

bool PasswordHash::verify(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split(u'$');
    // Clear text with no '$' splits into one part and fails here.
    if (parts.size() != 4 || parts[0] != method)
        return false;
    bool ok = false;
    const int count = parts[1].toInt(&ok);
    // The count is bounded before any hashing, so a huge stored count costs nothing.
    if (!ok || count < 1 || count > maxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    // With AbortOnBase64DecodingErrors, a bad character makes the result test false.
    if (!salt || !hash || hash.decoded.size() != hashBytes)
        return false;
    return sameBytes(pbkdf2Sha256(password.toUtf8(), salt.decoded, count), hash.decoded);
}
