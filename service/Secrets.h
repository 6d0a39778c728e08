#pragma once
// Random values, their stored form, and password hashes.
#include <cstdint>
#include <string>

namespace Secrets {

bool Init();
// n random bytes as 2n lower-case hex digits.
std::string RandomHex(size_t bytes);
// A random decimal code of the given length.
std::string RandomDigits(int length);
// What the records keep of a token or code: its SHA-256, hex.
std::string Digest(const std::string& secret);
// Salted slow hash (Argon2id) in its own text form; "" when it could not be made.
std::string HashPassword(const std::string& password);
bool VerifyPassword(const std::string& stored, const std::string& password);
// A hash of a random password, made once: checking a sign-in against it costs what checking a
// real account's password costs, for accounts that do not exist or have no password.
const std::string& DummyPasswordHash();
// Lets at most n hashes run at once: each takes 64 MiB.
void LimitHashing(int n);
// Constant-time comparison of two texts.
bool Same(const std::string& a, const std::string& b);
std::string Md5Hex(const std::string& path, int64_t* size);
std::string Sha256FileHex(const std::string& path);
std::string Base64(const std::string& bytes);

} // namespace Secrets
