#pragma once
// Plain cryptographic helpers of the engine.
#include <cstdint>

// RC4 in place over length bytes. The key is keyLength UTF-16 code units; its UTF-8 encoding
// is the RC4 key, so an ASCII key uses exactly its characters as key bytes. Enciphering and
// deciphering are the same call. Returns 0, or -1 (nothing changed) for a null or empty key,
// a key longer than 256 bytes once encoded, or a negative length.
int PDSDK_ArcFourCryptBlock(unsigned char* data, int length, const char16_t* key, int keyLength);

// Digests of length bytes into a 16 / 32 byte output. Return 0, or -1 for bad arguments.
int PDSDK_MD5(const void* data, int length, unsigned char digest[16]);
int PDSDK_SHA256(const void* data, int length, unsigned char digest[32]);
