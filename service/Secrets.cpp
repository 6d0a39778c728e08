#include "service/Secrets.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace {

std::mutex g_hashLock;
std::condition_variable g_hashFree;
int g_hashSlots = 4;

class HashSlot {
public:
    HashSlot() {
        std::unique_lock<std::mutex> hold(g_hashLock);
        g_hashFree.wait(hold, [] { return g_hashSlots > 0; });
        --g_hashSlots;
    }
    ~HashSlot() {
        {
            std::lock_guard<std::mutex> hold(g_hashLock);
            ++g_hashSlots;
        }
        g_hashFree.notify_one();
    }
};

std::string ToHex(const unsigned char* bytes, size_t length) {
    std::string hex(length * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, length);
    hex.pop_back();
    return hex;
}

std::string FileDigest(const std::string& path, const EVP_MD* kind, int64_t* size) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {};
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, kind, nullptr);
    unsigned char buffer[65536];
    int64_t total = 0;
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        EVP_DigestUpdate(context, buffer, got);
        total += static_cast<int64_t>(got);
    }
    std::fclose(file);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    if (size) *size = total;
    return ToHex(digest, length);
}

} // namespace

namespace Secrets {

bool Init() { return sodium_init() >= 0; }

std::string RandomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), bytes);
    return ToHex(reinterpret_cast<const unsigned char*>(raw.data()), bytes);
}

std::string RandomDigits(int length) {
    std::string code;
    for (int i = 0; i < length; ++i) code += static_cast<char>('0' + randombytes_uniform(10));
    return code;
}

std::string Digest(const std::string& secret) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
    return ToHex(digest, sizeof digest);
}

void LimitHashing(int n) {
    std::lock_guard<std::mutex> hold(g_hashLock);
    g_hashSlots = n;
}

std::string HashPassword(const std::string& password) {
    HashSlot slot;
    char stored[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(stored, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return stored;
}

bool VerifyPassword(const std::string& stored, const std::string& password) {
    if (stored.empty()) return false;
    HashSlot slot;
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

const std::string& DummyPasswordHash() {
    static const std::string hash = HashPassword(RandomHex(16));
    return hash;
}

bool Same(const std::string& a, const std::string& b) {
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Md5Hex(const std::string& path, int64_t* size) { return FileDigest(path, EVP_md5(), size); }

std::string Sha256FileHex(const std::string& path) { return FileDigest(path, EVP_sha256(), nullptr); }

std::string Base64(const std::string& bytes) {
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

} // namespace Secrets
