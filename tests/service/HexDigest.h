#pragma once
// A digest of bytes as lower-case hex, for comparing with what the service reports.
#include <openssl/evp.h>

#include <cstdio>
#include <string>

namespace orvend::test {

inline std::string HexDigest(const std::string& bytes, const EVP_MD* kind) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, kind, nullptr);
    std::string out;
    char two[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        out += two;
    }
    return out;
}

} // namespace orvend::test
