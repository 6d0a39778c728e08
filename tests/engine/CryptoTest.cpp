/*
 * Checks the engine's RC4, MD5 and SHA-256 calls against known results, and their refusals of bad
 * arguments. RC4 works in place on the caller's buffer, so a test enciphers the buffer, compares
 * it as hex and passes it through the same call again to get the plain text back. Keys go in as
 * UTF-16 with a length; a separate RC4 over raw bytes shows what a non-ASCII key turns into.
 * Digests land in caller-owned arrays of 16 and 32 bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/PDSDK_Crypto.h"

namespace {

// Writes two lowercase digits per byte, high half first, and keeps leading zeros: 0x0a gives "0a".
// The expected strings must have the same form.
std::string Hex(const unsigned char* bytes, size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

struct Rc4Case {
    std::u16string key;
    std::string plain;
    std::string cipherHex;
};

class CryptoArcFour : public testing::TestWithParam<Rc4Case> {};

TEST_P(CryptoArcFour, EnciphersKnownVectorAndDeciphersBack)
{
    const Rc4Case& c = GetParam();
    std::vector<unsigned char> data(c.plain.begin(), c.plain.end());
    ASSERT_EQ(0,
              PDSDK_ArcFourCryptBlock(data.data(), static_cast<int>(data.size()), c.key.data(),
                                      static_cast<int>(c.key.size())));
    EXPECT_EQ(c.cipherHex, Hex(data.data(), data.size()));
    // RC4 XORs the data with a keystream set by the key, so this call restores the text only if it
    // starts the keystream afresh; state left over from the first call would fail the comparison
    // below.
    ASSERT_EQ(0,
              PDSDK_ArcFourCryptBlock(data.data(), static_cast<int>(data.size()), c.key.data(),
                                      static_cast<int>(c.key.size())));
    EXPECT_EQ(c.plain, std::string(data.begin(), data.end()));
}

INSTANTIATE_TEST_SUITE_P(KnownVectors, CryptoArcFour,
                         testing::Values(Rc4Case{u"Key", "Plaintext", "bbf316e8d940af0ad3"},
                                         Rc4Case{u"Wiki", "pedia", "1021bf0420"},
                                         Rc4Case{u"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"}));

TEST(CryptoArcFour, KeyLengthCountsCharactersNotTheWholeString)
{
    // Only the first three characters of the key are used.
    std::string plain = "Plaintext";
    std::vector<unsigned char> data(plain.begin(), plain.end());
    const char16_t key[] = u"KeyIgnoredTail";
    // Length 3 cuts the key to "Key", so the expected hex is that of the "Key" vector above.
    ASSERT_EQ(0, PDSDK_ArcFourCryptBlock(data.data(), 9, key, 3));
    EXPECT_EQ("bbf316e8d940af0ad3", Hex(data.data(), data.size()));
}

// Textbook RC4 over raw key bytes, to check which bytes a non-ASCII key becomes.
std::vector<unsigned char> ReferenceRc4(const std::string& key, std::vector<unsigned char> data)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        // The index wraps so that a short key repeats over the 256 steps. The key must not be
        // empty, since the remainder divides by its size.
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 255;
        std::swap(s[i], s[j]);
    }
    for (size_t n = 0, i = 0, j = 0; n < data.size(); ++n) {
        i = (i + 1) & 255;
        j = (j + s[i]) & 255;
        std::swap(s[i], s[j]);
        data[n] ^= s[(s[i] + s[j]) & 255];
    }
    return data;
}

TEST(CryptoArcFour, NonAsciiKeyIsUsedAsItsUtf8Bytes)
{
    // The key is 11 UTF-16 units, as the last character is a surrogate pair, but 14 UTF-8 bytes: 8
    // ASCII, 2 for the umlaut and 4 for the pair joined into one code point.
    const std::u16string key = u"Schl\u00fcssel\U0001F511";
    // The 0 and 255 show that the length, not a terminator, ends the data.
    const std::vector<unsigned char> plain{'s', 'e', 'c', 'r', 'e', 't', 0, 255};
    std::vector<unsigned char> data = plain;
    ASSERT_EQ(
        0,
        PDSDK_ArcFourCryptBlock(data.data(), static_cast<int>(data.size()), key.data(), static_cast<int>(key.size())));
    EXPECT_EQ(ReferenceRc4("Schl\xc3\xbcssel\xf0\x9f\x94\x91", plain), data);
}

TEST(CryptoArcFour, RefusesUnusableArguments)
{
    unsigned char data[4] = {1, 2, 3, 4};
    const char16_t key[] = u"k";
    EXPECT_EQ(-1, PDSDK_ArcFourCryptBlock(data, 4, nullptr, 1));
    EXPECT_EQ(-1, PDSDK_ArcFourCryptBlock(data, 4, key, 0));
    EXPECT_EQ(-1, PDSDK_ArcFourCryptBlock(data, -1, key, 1));
    EXPECT_EQ(-1, PDSDK_ArcFourCryptBlock(nullptr, 4, key, 1));
    // RC4 takes keys of up to 256 bytes, so 257 is the first length over.
    const std::u16string tooLong(257, u'a');
    EXPECT_EQ(-1, PDSDK_ArcFourCryptBlock(data, 4, tooLong.data(), 257));
    EXPECT_EQ(1, data[0]);
    // With a length of 0 there is nothing to read, so a null buffer is accepted here, unlike with
    // length 4 above.
    EXPECT_EQ(0, PDSDK_ArcFourCryptBlock(nullptr, 0, key, 1));
}

struct DigestCase {
    std::string input;
    std::string md5;
    std::string sha256;
};

class CryptoDigest : public testing::TestWithParam<DigestCase> {};

TEST_P(CryptoDigest, MatchesKnownValue)
{
    const DigestCase& c = GetParam();
    unsigned char md5[16], sha[32];
    ASSERT_EQ(0, PDSDK_MD5(c.input.data(), static_cast<int>(c.input.size()), md5));
    ASSERT_EQ(0, PDSDK_SHA256(c.input.data(), static_cast<int>(c.input.size()), sha));
    EXPECT_EQ(c.md5, Hex(md5, 16));
    EXPECT_EQ(c.sha256, Hex(sha, 32));
}

// The last input is 56 bytes long: with the padding byte and the 8-byte length it no longer fits
// one 64-byte block, so the digests must handle a second one.
INSTANTIATE_TEST_SUITE_P(KnownVectors, CryptoDigest,
                         testing::Values(DigestCase{"", "d41d8cd98f00b204e9800998ecf8427e",
                                                    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
                                         DigestCase{"abc", "900150983cd24fb0d6963f7d28e17f72",
                                                    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
                                         DigestCase{
                                             "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                                             "8215ef0796a20bcaaae116d3876c664a",
                                             "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"}));

TEST(CryptoDigest, RefusesUnusableArguments)
{
    // Large enough for either digest.
    unsigned char out[32];
    EXPECT_EQ(-1, PDSDK_MD5(nullptr, 3, out));
    EXPECT_EQ(-1, PDSDK_SHA256("abc", -1, out));
    EXPECT_EQ(-1, PDSDK_MD5("abc", 3, nullptr));
}

}  // namespace
