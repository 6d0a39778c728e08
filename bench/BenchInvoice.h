#pragma once
// orvend-bench --invoice FILE...: reads each invoice file (PDF or OFD) as the invoice assistant's
// import does and prints one JSON object a line with the ten fields as the assistant lists them:
//   {"file":…,"date":…,"code":…,"number":…,"buyer":…,"buyer_tax_id":…,"seller":…,
//    "seller_tax_id":…,"item":…,"amount":…,"total":…}
// A file that is no invoice, protected or damaged prints its fields empty. Answers 0 when every
// file was recognised as an invoice, 1 otherwise.
#include <string>
#include <vector>

int PrintInvoiceFields(const std::vector<std::string>& files);
