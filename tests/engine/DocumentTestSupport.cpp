#include "DocumentTestSupport.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/TestEnvironment.h"

namespace orvend::test {

void EngineDocumentTest::SetUpTestSuite()
{
    ASSERT_EQ(0, PDF_LoadSDK(nullptr));
}

void EngineDocumentTest::SetUp()
{
    m_dir = MakeScratchDir("engine-doc");
}

void WriteBlankPdf(const std::string& path, int pageCount, float width, float height, int flags)
{
    DocumentPtr document(PDSDK_NewDocument());
    ASSERT_TRUE(document);
    ASSERT_EQ(0, document->CreateNew(width, height, pageCount));
    CreatorPtr creator(PDSDK_NewCreator());
    ASSERT_TRUE(creator);
    ASSERT_EQ(0, creator->Attach(document.get(), flags));
    ASSERT_EQ(PD_SAVE_OK, creator->Save(path.c_str(), nullptr, nullptr));
}

int RunQpdf(const std::vector<std::string>& arguments)
{
    const int status = std::system((QpdfCommand(arguments) + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

DocumentPtr LoadDocument(const std::string& path, int* status, const char* password)
{
    DocumentPtr document(PDSDK_NewDocument());
    if (!document) {
        *status = -1;
        return document;
    }
    if (password)
        document->SetPassword(password);
    *status = document->Load(path.c_str(), 0);
    return document;
}

}  // namespace orvend::test
