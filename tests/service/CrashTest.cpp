// A service killed with SIGKILL in the middle of uploads keeps every record and upload it had
// answered for; a stopped service, or a cancelled task, ends its converters at once.
#include "common/ServiceProcess.h"

#include "common/PdfBuilder.h"
#include "common/TestEnvironment.h"
#include "common/WaitFor.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace orvend::test {
namespace {

std::string Content(int n) {
    std::string bytes(200000 + n * 1000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 13 + n * 7) & 0xff);
    return bytes;
}

TEST(ServiceCrash, KillNineLosesNothingAnswered) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::string token = service.SignInWithCode("crash@example.org")["token"].asString();
    ASSERT_FALSE(token.empty());

    std::mutex lock;
    std::map<std::string, int> answered; // document id -> content number
    std::atomic<int> count{0};
    std::atomic<int> attempts{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> uploaders;
    for (int t = 0; t < 4; ++t) {
        uploaders.emplace_back([&, t] {
            for (int i = 0; !stop; ++i) {
                int n = t * 1000 + i;
                ++attempts;
                std::string id = service.UploadDocument(token, "doc" + std::to_string(n) + ".pdf", Content(n));
                if (id.empty()) continue; // cut off by the kill: not answered, not counted
                std::lock_guard<std::mutex> hold(lock);
                answered[id] = n;
                ++count;
            }
        });
    }
    while (count < 12 && attempts < 2000) std::this_thread::yield();
    service.Kill9(); // while the uploaders are in the middle of their next uploads
    stop = true;
    for (auto& thread : uploaders) thread.join();

    ASSERT_TRUE(service.Start());
    // The session survives: its tokens were committed.
    EXPECT_TRUE(service.Get(service.ApiPath("/api/account/accountInfo"), {{"Authorization", token}}).Successful());
    Reply list = service.Get(service.ApiPath("/api/file/page?current=1&size=200"), {{"Authorization", token}});
    ASSERT_TRUE(list.Successful());
    std::map<std::string, std::string> listed;
    for (const Json::Value& item : list.json["data"]["result"]) listed[item["id"].asString()] = item["name"].asString();
    ASSERT_GE(answered.size(), 12u);
    for (const auto& [id, n] : answered) {
        ASSERT_EQ(listed.count(id), 1u) << id;
        EXPECT_EQ(listed[id], "doc" + std::to_string(n) + ".pdf");
        std::string url = service.Get(service.ApiPath("/api/file/downloadUrl?id=" + id), {{"Authorization", token}})
                              .json["data"].asString();
        EXPECT_TRUE(service.GetUrl(url).body == Content(n)) << id;
    }
    // Half-written uploads of the killed service were cleared away at the start.
    for (const auto& entry : std::filesystem::directory_iterator(service.DataDir() + "/tmp"))
        ADD_FAILURE() << "left behind: " << entry.path();
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether the process is gone (or only its exit status is left).
bool Gone(pid_t pid) {
    std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    return stat.empty() || stat.find(") Z") != std::string::npos;
}

pid_t ParentOf(pid_t pid) {
    std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty()) return -1;
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string state;
    pid_t parent = -1;
    fields >> state >> parent;
    return parent;
}

// A stand-in Tesseract on the PATH of the services a test starts: it notes each run; its first
// run of a page hangs (a converter busy when the service is stopped), later runs write the page.
class HangingTesseract {
public:
    HangingTesseract() : m_tools(MakeScratchDir("hanging-ocr")), m_path(std::getenv("PATH")) {
        page = BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"});
        std::ofstream(m_tools + "/page.pdf", std::ios::binary) << page;
        std::ofstream(m_tools + "/tesseract")
            << "#!/usr/bin/env python3\nimport os, shutil, sys, time\n"
               "if sys.argv[1] == '--list-langs':\n    print('List of available languages (1):')\n    print('eng')\n"
               "    sys.exit(0)\n"
               "open('" << m_tools << "/runs', 'a').write(str(os.getpid()) + '\\n')\n"
               "if not os.path.exists('" << m_tools << "/hung'):\n    open('" << m_tools << "/hung', 'w').close()\n"
               "    time.sleep(600)\n"
               "shutil.copy('" << m_tools << "/page.pdf', sys.argv[2] + '.pdf')\n";
        std::filesystem::permissions(m_tools + "/tesseract", std::filesystem::perms::owner_all);
        setenv("PATH", (m_tools + ":" + m_path).c_str(), 1);
    }
    ~HangingTesseract() { setenv("PATH", m_path.c_str(), 1); }
    std::string Runs() const { return ReadText(m_tools + "/runs"); }
    // The hanging converter's process, once it hangs; -1 when it did not get there. Waiting for
    // its mark, not only its run: a converter stopped before it marked itself would leave the
    // next run to hang in its place.
    pid_t WaitForTheConverter() const {
        if (!WaitFor([&] { return !Runs().empty() && std::filesystem::exists(m_tools + "/hung"); }, "the converter hung",
                     std::chrono::minutes(2)))
            return -1;
        return std::stoi(Runs());
    }
    std::string page;

private:
    std::string m_tools;
    std::string m_path;
};

// The task of signature, cut short by the service's end, ran once more after its restart and
// finished: the converter ran twice in all.
void ExpectTheTaskRanOnceMore(ServiceProcess& service, const std::string& signature, const HangingTesseract& ocr) {
    std::string result;
    ASSERT_TRUE(WaitFor(
        [&] {
            result = service.Get(service.ApiPath("/PCApi/pc/api/converter/result?signature=" + signature)).body;
            return result.find("\"status\":2") == std::string::npos;
        },
        "the task run again", std::chrono::minutes(2)));
    EXPECT_NE(result.find("\"status\":1"), std::string::npos) << result;
    std::string runs = ocr.Runs();
    EXPECT_EQ(std::count(runs.begin(), runs.end(), '\n'), 2) << runs;
}

TEST(ServiceCrash, KillNineDuringAConversionEndsItsConvertersAndTheTaskRunsOnceMore) {
    HangingTesseract ocr;
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    Reply upload = service.PostMultipartUrl(service.Base() + "/orvend-api/PCApi/pc/api/converter/ocr2pdf",
                                            {{"identifier", "crash-test"}}, "scan.pdf", ocr.page);
    std::string signature = upload.json["data"]["signature"].asString();
    ASSERT_FALSE(signature.empty()) << upload.body;
    pid_t converter = ocr.WaitForTheConverter();
    ASSERT_GT(converter, 1);
    pid_t task = ParentOf(converter);
    ASSERT_GT(task, 1);

    service.Kill9();
    const bool ended = WaitFor([&] { return Gone(converter) && Gone(task); }, "the converters gone");
    if (!ended) {
        kill(converter, SIGKILL);
        kill(task, SIGKILL);
    }
    EXPECT_TRUE(ended) << "the conversion outlived the killed service";

    // The work folder of the killed conversion, as a kill leaves it.
    std::filesystem::create_directories(service.DataDir() + "/tmp/0123.part.work.AbCdEf");
    std::ofstream(service.DataDir() + "/tmp/0123.part.work.AbCdEf/page-1.ppm") << std::string(100000, 'p');
    ASSERT_TRUE(service.Start());
    ExpectTheTaskRanOnceMore(service, signature, ocr);
    EXPECT_TRUE(std::filesystem::is_empty(service.DataDir() + "/tmp"));
}

TEST(ServiceCrash, StopDuringAConversionEndsItsConvertersAtOnceAndTheTaskRunsOnceMore) {
    HangingTesseract ocr;
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    Reply upload = service.PostMultipartUrl(service.Base() + "/orvend-api/PCApi/pc/api/converter/ocr2pdf",
                                            {{"identifier", "stop-test"}}, "scan.pdf", ocr.page);
    std::string signature = upload.json["data"]["signature"].asString();
    ASSERT_FALSE(signature.empty()) << upload.body;
    pid_t converter = ocr.WaitForTheConverter();
    ASSERT_GT(converter, 1);

    // SIGTERM, as an operator's stop sends it: the service does not wait for the converter's end.
    pid_t pid = service.Pid();
    kill(pid, SIGTERM);
    const bool ended = WaitFor([&] { return Gone(pid); }, "the service ended");
    EXPECT_TRUE(ended) << "the service waited for its conversion";
    EXPECT_TRUE(Gone(converter)) << "the converter outlived the service";
    if (!ended) kill(converter, SIGKILL);
    service.Stop();

    // The task cut short runs once more at the next start.
    ASSERT_TRUE(service.Start());
    ExpectTheTaskRanOnceMore(service, signature, ocr);
}

TEST(ServiceCrash, ACancelledTaskEndsItsConverterAndLeavesNoWorkFolder) {
    HangingTesseract ocr;
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const Json::Value form = service.Get(service.ApiPath("/api/oss/clientToken?ext=pdf")).json["data"];
    Reply upload = service.PostMultipartUrl(form["host"].asString(),
                                            {{"OSSAccessKeyId", form["ossaccessKeyId"].asString()},
                                             {"policy", form["policy"].asString()},
                                             {"signature", form["signature"].asString()},
                                             {"callback", ""},
                                             {"key", form["key"].asString()}},
                                            "scan.pdf", ocr.page);
    std::string object = upload.json["object"].asString();
    std::string nonce = service.Get(service.ApiPath("/api/dispatchTask/getNonceStr")).json["data"].asString();
    Reply task = service.PostJson("/api/dispatchTask/convert",
                                  "{\"fileInfoList\":[{\"ext\":\"pdf\",\"filename\":\"scan.pdf\",\"key\":\"" + object +
                                      "\",\"size\":9}],\"nonceStr\":\"" + nonce + "\",\"operateType\":\"pdf-to-ocr\"}\n");
    ASSERT_TRUE(task.Successful()) << task.body;
    const std::string id = task.json["data"].asString();
    pid_t converter = ocr.WaitForTheConverter();
    ASSERT_GT(converter, 1);
    auto workFolders = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(service.DataDir() + "/tmp"))
            count += entry.path().filename().string().find(".work.") != std::string::npos;
        return count;
    };
    ASSERT_EQ(workFolders(), 1);

    Reply cancel = service.PostJson("/api/dispatchTask/cancel?taskId=" + id, "{}\n");
    EXPECT_TRUE(cancel.Successful()) << cancel.body;
    EXPECT_TRUE(WaitFor([&] { return Gone(converter); }, "the converter ended"));
    Json::Value status;
    EXPECT_TRUE(WaitFor(
        [&] {
            status = service.Get(service.ApiPath("/api/dispatchTask/info?taskId=" + id)).json["data"]["taskStatus"];
            return status["code"].asInt() == 3;
        },
        "the task ended"));
    EXPECT_EQ(status["text"].asString(), "the conversion was cancelled");
    EXPECT_EQ(workFolders(), 0);
    EXPECT_EQ(service.PostJson("/api/dispatchTask/cancel?taskId=nothing", "{}\n").status, 404);
    if (!Gone(converter)) kill(converter, SIGKILL);
}

} // namespace
} // namespace orvend::test
