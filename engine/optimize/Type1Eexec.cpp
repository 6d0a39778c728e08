#include "engine/optimize/Type1Eexec.h"

namespace orvend::engine::optimize {

std::string Type1Eexec::Decrypt(const std::string& data, uint16_t key)
{
    std::string plain(data.size(), '\0');
    uint16_t r = key;
    for (size_t i = 0; i < data.size(); ++i) {
        const auto cipher = static_cast<unsigned char>(data[i]);
        plain[i] = static_cast<char>(cipher ^ (r >> 8));
        r = static_cast<uint16_t>((cipher + r) * 52845u + 22719u);
    }
    return plain;
}

std::string Type1Eexec::Encrypt(const std::string& plain, uint16_t key)
{
    std::string data(plain.size(), '\0');
    uint16_t r = key;
    for (size_t i = 0; i < plain.size(); ++i) {
        const auto cipher = static_cast<unsigned char>(static_cast<unsigned char>(plain[i]) ^ (r >> 8));
        data[i] = static_cast<char>(cipher);
        r = static_cast<uint16_t>((cipher + r) * 52845u + 22719u);
    }
    return data;
}

}  // namespace orvend::engine::optimize
