#pragma once
// Helpers of the document, page and creator tests: engine set-up, owners of engine objects,
// fixtures made on the spot (through the engine, qpdf, or hand-written PDF text).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/PdfBuilder.h"
#include "common/QpdfTool.h"
#include "engine/EngineRef.h"
#include "engine/PDSDK.h"

namespace orvend::test {

using DocumentPtr = EngineRef<IPD_Document>;
using PagePtr = EngineRef<IPD_Page>;
using CreatorPtr = EngineRef<IPD_Creator>;

// Loads the engine once for the test program and gives each test a scratch folder.
class EngineDocumentTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    std::string PathIn(const std::string& name) const { return m_dir + "/" + name; }
    std::string m_dir;
};

// A document of pageCount blank pages made by the engine and saved to path (with flags).
void WriteBlankPdf(const std::string& path, int pageCount, float width = 200, float height = 100, int flags = 0);

// Runs qpdf with the arguments (each quoted); returns its exit code.
int RunQpdf(const std::vector<std::string>& arguments);
// Runs a program with the arguments (each quoted); its standard output, the exit code in
// *exitCode when given.
std::string RunProgram(const std::vector<std::string>& arguments, int* exitCode = nullptr);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// Loads path with an optional password into a new document; the status goes to *status.
DocumentPtr LoadDocument(const std::string& path, int* status, const char* password = nullptr);

}  // namespace orvend::test
