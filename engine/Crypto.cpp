// RC4, MD5 and SHA-256 over MuPDF's implementations.
#include "engine/PDSDK_Crypto.h"

#include <mupdf/fitz.h>

#include <string>

namespace {

// UTF-16 code units to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const char16_t* text, int length)
{
    std::string out;
    for (int i = 0; i < length; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        char buffer[FZ_UTFMAX];
        out.append(buffer, static_cast<size_t>(fz_runetochar(buffer, static_cast<int>(c))));
    }
    return out;
}

}  // namespace

int PDSDK_ArcFourCryptBlock(unsigned char* data, int length, const char16_t* key, int keyLength)
{
    if (!key || keyLength <= 0 || length < 0 || (length > 0 && !data))
        return -1;
    const std::string keyBytes = Utf16ToUtf8(key, keyLength);
    if (keyBytes.size() > 256)  // RC4 keys are at most 256 bytes
        return -1;
    fz_arc4 state;
    fz_arc4_init(&state, reinterpret_cast<const unsigned char*>(keyBytes.data()), keyBytes.size());
    fz_arc4_encrypt(&state, data, data, static_cast<size_t>(length));
    return 0;
}

int PDSDK_MD5(const void* data, int length, unsigned char digest[16])
{
    if (!digest || length < 0 || (length > 0 && !data))
        return -1;
    fz_md5 state;
    fz_md5_init(&state);
    fz_md5_update(&state, static_cast<const unsigned char*>(data), static_cast<size_t>(length));
    fz_md5_final(&state, digest);
    return 0;
}

int PDSDK_SHA256(const void* data, int length, unsigned char digest[32])
{
    if (!digest || length < 0 || (length > 0 && !data))
        return -1;
    fz_sha256 state;
    fz_sha256_init(&state);
    fz_sha256_update(&state, static_cast<const unsigned char*>(data), static_cast<size_t>(length));
    fz_sha256_final(&state, digest);
    return 0;
}
