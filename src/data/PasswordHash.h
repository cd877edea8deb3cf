#pragma once

#include <QByteArray>
#include <QString>

// Salted password hashes for the logins the embedded catalogue checks itself:
// PBKDF2 with HMAC-SHA-256, a random salt and many iterations. The stored
// text names the method, the iteration count, the salt and the hash, so the
// count can grow later without breaking older rows.
namespace PasswordHash {

// A new hash of the password with a fresh random salt.
QString make(const QString& password);

// Whether the password matches a stored hash; false for any text that is
// not a well-formed hash (a Null or clear-text column never matches).
bool verify(const QString& password, const QString& stored);

// PBKDF2-HMAC-SHA-256 of one output block (32 bytes).
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations);

} // namespace PasswordHash
