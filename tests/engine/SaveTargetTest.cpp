// Where a save writes (through symbolic links, over hard links) and why it failed when it did.
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include "DocumentTestSupport.h"

namespace orvend::test {
namespace {

class SaveTarget : public EngineDocumentTest {
protected:
    // A three-page file at path with the mode, opened through openPath.
    DocumentPtr OpenThreePages(const std::string& path, const std::string& openPath, mode_t mode = 0640)
    {
        WriteBlankPdf(path, 3);
        EXPECT_EQ(0, ::chmod(path.c_str(), mode));
        int status = -1;
        DocumentPtr document = LoadDocument(openPath, &status);
        EXPECT_EQ(PD_LOAD_OK, status);
        // Something for the saved file to show: its modification date.
        EXPECT_EQ(PD_OK, document->SetModDate("D:20300101000000"));
        return document;
    }

    int Save(IPD_Document* document, const std::string& path, CreatorPtr* keep = nullptr)
    {
        CreatorPtr creator(PDSDK_NewCreator());
        EXPECT_EQ(PD_OK, creator->Attach(document, 0));
        const int status = creator->Save(path.c_str(), nullptr, nullptr);
        if (keep)
            *keep = std::move(creator);
        return status;
    }

    static bool IsLink(const std::string& path)
    {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    }
    static mode_t ModeOf(const std::string& path)
    {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 07777;
    }
    static bool HasNewBytes(const std::string& path)
    {
        return ReadFileBytes(path).find("D:20300101000000") != std::string::npos;
    }
    static std::set<std::string> Entries(const std::string& folder)
    {
        std::set<std::string> names;
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (dirent* entry = ::readdir(dir))
                names.insert(entry->d_name);
            ::closedir(dir);
        }
        names.erase(".");
        names.erase("..");
        return names;
    }
};

struct LinkCase {
    const char* name;
    std::string linkText;  // what the link in <dir>/links/doc.pdf says
    std::string file;  // the file it leads to, under <dir>
    bool fileExists;  // false: a link to a file not made yet (Save As onto it)
};

class SaveThroughLink : public SaveTarget, public testing::WithParamInterface<LinkCase> {};

// The link stays a link, and the file it names gets the new bytes, keeping its permissions.
TEST_P(SaveThroughLink, WritesTheFileTheLinkNames)
{
    const LinkCase& c = GetParam();
    ASSERT_EQ(0, ::mkdir(PathIn("links").c_str(), 0755));
    ASSERT_EQ(0, ::mkdir(PathIn("files").c_str(), 0755));
    const std::string link = PathIn("links/doc.pdf");
    const std::string linkText = c.linkText == "ABSOLUTE" ? PathIn(c.file) : c.linkText;
    ASSERT_EQ(0, ::symlink(linkText.c_str(), link.c_str()));
    if (c.name == std::string("chain")) {
        ASSERT_EQ(0, ::symlink("real.pdf", PathIn("files/middle.pdf").c_str()));
    }
    const std::string file = PathIn(c.file);

    DocumentPtr document;
    if (c.fileExists) {
        document = OpenThreePages(file, link);
    } else {
        document = OpenThreePages(PathIn("source.pdf"), PathIn("source.pdf"));
    }
    ASSERT_EQ(PD_SAVE_OK, Save(document.get(), link));

    EXPECT_TRUE(IsLink(link)) << "the link must stay a link";
    EXPECT_TRUE(HasNewBytes(file));
    if (c.fileExists) {
        EXPECT_EQ(0640u, ModeOf(file)) << "the file keeps its permissions";
    }
    EXPECT_EQ((std::set<std::string>{"doc.pdf"}), Entries(PathIn("links"))) << "nothing written beside the link";
    // The program takes the file up again through the same path.
    document->Close(1);
    EXPECT_EQ(PD_LOAD_OK, document->Load(link.c_str(), 1));
    EXPECT_EQ(3, document->CountPages());
}

INSTANTIATE_TEST_SUITE_P(Links, SaveThroughLink,
                         testing::Values(LinkCase{"relative", "../files/real.pdf", "files/real.pdf", true},
                                         LinkCase{"absolute", "ABSOLUTE", "files/real.pdf", true},
                                         LinkCase{"chain", "../files/middle.pdf", "files/real.pdf", true},
                                         LinkCase{"to_a_file_not_made_yet", "../files/new.pdf", "files/new.pdf",
                                                  false}),
                         [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// A save replaces the file by renaming a complete new file over it: a second hard link to the
// old file keeps the old bytes (docs/documents.md, "Saving").
TEST_F(SaveTarget, AHardLinkKeepsTheOldBytes)
{
    DocumentPtr document = OpenThreePages(PathIn("a.pdf"), PathIn("a.pdf"));
    ASSERT_EQ(0, ::link(PathIn("a.pdf").c_str(), PathIn("b.pdf").c_str()));
    ASSERT_EQ(PD_SAVE_OK, Save(document.get(), PathIn("a.pdf")));
    EXPECT_TRUE(HasNewBytes(PathIn("a.pdf")));
    EXPECT_FALSE(HasNewBytes(PathIn("b.pdf")));
}

// Runs fn as the unprivileged user when the tests run as root (who may write anywhere).
void AsUnprivileged(const std::function<void()>& fn)
{
    const uid_t was = ::geteuid();
    if (was == 0) {
        ASSERT_EQ(0, ::seteuid(65534));
    }
    fn();
    if (was == 0) {
        ASSERT_EQ(0, ::seteuid(was));
    }
}

// Runs fn with files limited to limit bytes, as a full disk would: writes beyond fail (EFBIG).
void WithFileSizeLimit(rlim_t limit, const std::function<void()>& fn)
{
    rlimit old{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &old));
    rlimit limited = old;
    limited.rlim_cur = limit;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limited));
    fn();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

struct FailureCase {
    const char* name;
    int reason;
    const char* systemText;  // strerror's words in the message
};

class SaveFailure : public SaveTarget, public testing::WithParamInterface<FailureCase> {};

TEST_P(SaveFailure, SaysWhyAndLeavesTheTargetAlone)
{
    const FailureCase& c = GetParam();
    const std::string folder = PathIn("folder");
    ASSERT_EQ(0, ::mkdir(folder.c_str(), 0755));
    const std::string target = folder + "/doc.pdf";
    WriteBlankPdf(target, 200);
    const std::string before = ReadFileBytes(target);
    int status = -1;
    DocumentPtr document = LoadDocument(target, &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    document->SetModDate("D:20300101000000");

    CreatorPtr creator;
    int saved = -1;
    const std::string reason = c.name;
    if (reason == "no_permission") {
        ASSERT_EQ(0, ::chmod(folder.c_str(), 0555));
        AsUnprivileged([&] { saved = Save(document.get(), target, &creator); });
        ::chmod(folder.c_str(), 0755);
    } else if (reason == "folder_gone") {
        ASSERT_EQ(0, ::unlink(target.c_str()));
        ASSERT_EQ(0, ::rmdir(folder.c_str()));
        saved = Save(document.get(), target, &creator);
    } else {
        WithFileSizeLimit(4096, [&] { saved = Save(document.get(), target, &creator); });
    }

    EXPECT_EQ(PD_SAVE_FILE_ERROR, saved);
    EXPECT_EQ(c.reason, creator->GetFailureReason());
    const std::string message = creator->GetFailureMessage();
    EXPECT_NE(std::string::npos, message.find(c.systemText)) << message;
    EXPECT_NE(std::string::npos, message.find(folder)) << message;
    if (reason != "folder_gone") {
        EXPECT_EQ(before, ReadFileBytes(target)) << "the file stays as it was";
        EXPECT_EQ((std::set<std::string>{"doc.pdf"}), Entries(folder)) << "no temporary file is left";
    }
}

INSTANTIATE_TEST_SUITE_P(Reasons, SaveFailure,
                         testing::Values(FailureCase{"no_permission", PD_SAVE_FAILURE_NO_PERMISSION,
                                                     "Permission denied"},
                                         FailureCase{"folder_gone", PD_SAVE_FAILURE_GONE, "No such file or directory"},
                                         FailureCase{"no_room", PD_SAVE_FAILURE_NO_SPACE, "File too large"}),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A file system mounted read-only is named as such, not as a missing permission: no permission
// would help. The test runs itself again in a mount namespace of its own (unshare), where a
// read-only tmpfs is mounted over a folder.
TEST_F(SaveTarget, AReadOnlyFileSystemIsNamedAsSuch)
{
    constexpr const char* kFolderVariable = "ORVEND_TEST_READ_ONLY_FOLDER";
    if (const char* folder = std::getenv(kFolderVariable)) {
        DocumentPtr document = OpenThreePages(PathIn("doc.pdf"), PathIn("doc.pdf"));
        CreatorPtr creator;
        EXPECT_EQ(PD_SAVE_FILE_ERROR, Save(document.get(), std::string(folder) + "/doc.pdf", &creator));
        EXPECT_EQ(PD_SAVE_FAILURE_READ_ONLY, creator->GetFailureReason());
        EXPECT_NE(std::string::npos, std::string(creator->GetFailureMessage()).find("Read-only file system"))
            << creator->GetFailureMessage();
        return;
    }
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "this system gives an unprivileged user no mount namespace (unshare -rm), so no "
                        "read-only file system can be mounted here";
    const std::string folder = PathIn("read-only");
    ASSERT_EQ(0, ::mkdir(folder.c_str(), 0755));
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string output = PathIn("child.txt");
    const std::string name = "SaveTarget.AReadOnlyFileSystemIsNamedAsSuch";
    const std::string command = std::string(kFolderVariable) + "='" + folder +
        "' unshare -rm sh -c 'mount -t tmpfs -o ro none \"$" + kFolderVariable + "\" && exec \"$0\" --gtest_filter=" +
        name + "' '" + self + "' >'" + output + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string said = ReadFileBytes(output);
    EXPECT_EQ(0, status) << said;
    EXPECT_NE(std::string::npos, said.find("[       OK ] " + name)) << said;
}

TEST_F(SaveTarget, ASaveThatWorksLeavesNoFailureBehind)
{
    DocumentPtr document = OpenThreePages(PathIn("a.pdf"), PathIn("a.pdf"));
    CreatorPtr creator;
    ASSERT_EQ(PD_SAVE_FILE_ERROR, Save(document.get(), PathIn("missing/a.pdf"), &creator));
    EXPECT_EQ(PD_SAVE_FAILURE_GONE, creator->GetFailureReason());
    ASSERT_EQ(PD_SAVE_OK, creator->Save(PathIn("a.pdf").c_str(), nullptr, nullptr));
    EXPECT_EQ(PD_SAVE_FAILURE_NONE, creator->GetFailureReason());
    EXPECT_STREQ("", creator->GetFailureMessage());
}

}  // namespace
}  // namespace orvend::test
