#include "BenchInvoice.h"

#include <QFile>

#include <json/json.h>

#include <cstdio>

#include "invoice/InvoiceRecognizer.h"

namespace {

// The keys in the order of the assistant's fields (InvoiceField).
const char* const kKeys[kInvoiceFieldCount] = {"date",         "code",   "number",        "buyer", "buyer_tax_id",
                                               "seller",       "seller_tax_id", "item",   "amount", "total"};

std::string JsonLine(const std::string& file, const InvoiceRecognition& result)
{
    Json::Value line(Json::objectValue);
    line["file"] = file;
    for (int i = 0; i < kInvoiceFieldCount; ++i)
        line[kKeys[i]] = result.fields[static_cast<size_t>(i)].toStdString();
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, line);
}

}  // namespace

int PrintInvoiceFields(const std::vector<std::string>& files)
{
    bool allRecognised = true;
    for (const std::string& file : files) {
        // No preview page: the bench reads the fields only.
        const InvoiceRecognition result = RecognizeInvoiceFile(QFile::decodeName(file.c_str()), 0);
        std::printf("%s\n", JsonLine(file, result).c_str());
        std::fflush(stdout);
        allRecognised = allRecognised && result.status == InvoiceRecognition::Status::Recognised;
    }
    return allRecognised ? 0 : 1;
}
