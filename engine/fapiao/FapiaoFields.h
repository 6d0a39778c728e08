#pragma once
// The ten fields of one invoice as the recogniser's sources read them (UTF-8).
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

    // Fills every empty field of this one from other.
    void FillGapsFrom(const FapiaoFields& other);
};

}  // namespace orvend::engine::fapiao
