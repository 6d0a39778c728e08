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

namespace {
std::string CommandLine(const std::vector<std::string>& arguments)
{
    std::string command;
    for (const std::string& argument : arguments) {
        std::string quoted = "'";
        for (char c : argument)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += (command.empty() ? "" : " ") + quoted + "'";
    }
    return command;
}
}  // namespace

int RunQpdf(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = {"qpdf"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const int status = std::system((CommandLine(command) + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string RunProgram(const std::vector<std::string>& arguments, int* exitCode)
{
    FILE* pipe = popen((CommandLine(arguments) + " 2>/dev/null").c_str(), "r");
    std::string output;
    char buffer[4096];
    size_t n = 0;
    while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = pipe ? pclose(pipe) : -1;
    if (exitCode)
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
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
