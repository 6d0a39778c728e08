#pragma once
// Internal to the engine: the cipher of a Type 1 font program. The private part of the program
// (after "eexec") and each charstring are encrypted with it, each with its own starting key.
#include <cstdint>
#include <string>

namespace orvend::engine::optimize {

class Type1Eexec {
public:
    static constexpr uint16_t kPrivateKey = 55665;
    static constexpr uint16_t kCharStringKey = 4330;

    static std::string Decrypt(const std::string& data, uint16_t key);
    static std::string Encrypt(const std::string& plain, uint16_t key);
};

}  // namespace orvend::engine::optimize
