#pragma once
// The ten fields of one invoice as the recogniser's sources read them (UTF-8).
#include <array>
#include <string>

namespace orvend::engine::fapiao {

struct FapiaoFields {
    std::string issueDate;  // "2024年01月15日"
    std::string code;
    std::string number;
    std::string buyerName;
    std::string buyerTaxId;
    std::string sellerName;
    std::string sellerTaxId;
    std::string itemName;
    std::string amount;  // decimal text, two decimals
    std::string total;   // decimal text, two decimals

    // The ten fields in the recogniser's order (issue date first, total last).
    static const std::array<std::string FapiaoFields::*, 10>& Members();
    // Fills every empty field of this one from other.
    void FillGapsFrom(const FapiaoFields& other);
    bool operator==(const FapiaoFields& other) const = default;
};

}  // namespace orvend::engine::fapiao
