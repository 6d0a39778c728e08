// Conversion tasks as the conversion dialogs and the batch run them, and the older converter
// interface of the start page's queue.
#include "service/ConvertTestSupport.h"

#include "common/PdfBuilder.h"
#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sodium.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <tuple>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <thread>

namespace orvend::test {
namespace {

TEST(ServiceConvert, PdfToTextThroughTheEngine) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string pdf = TextPdf("Hello from the service");
    struct Case {
        const char* type;
        const char* expected;
    } cases[] = {{"pdf-to-text", "Hello from the service"}};
    for (const Case& c : cases) {
        std::string id = StartTask(service, "letter.pdf", pdf, c.type);
        ASSERT_FALSE(id.empty()) << c.type;
        Json::Value done = WaitForTask(service, id);
        ASSERT_EQ(done["taskStatus"]["code"].asInt(), 2) << c.type << " " << done.toStyledString();
        EXPECT_EQ(done["current"].isString(), true);
        std::string url = done["url"].asString();
        ASSERT_EQ(url.rfind(service.Base() + "/", 0), 0u) << url;
        Reply result = service.GetUrl(url);
        EXPECT_EQ(result.status, 200);
        EXPECT_NE(result.body.find(c.expected), std::string::npos) << c.type << ": " << result.body;
    }
}

TEST(ServiceConvert, PictureToPdfMakesAPdf) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    // A real PNG: the service's own QR picture.
    std::string base64 = service.Get(service.ApiPath("/api/wxLogin?clientType=3")).json["data"]["base64"].asString();
    std::string png(base64.size(), '\0');
    size_t length = 0;
    ASSERT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(png.data()), png.size(), base64.data(), base64.size(),
                                nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL),
              0);
    png.resize(length);
    std::string id = StartTask(service, "picture.png", png, "images-to-pdf");
    ASSERT_FALSE(id.empty());
    Json::Value done = WaitForTask(service, id);
    ASSERT_EQ(done["taskStatus"]["code"].asInt(), 2) << done.toStyledString();
    Reply result = service.GetUrl(done["url"].asString());
    EXPECT_EQ(result.body.rfind("%PDF-", 0), 0u);
    EXPECT_NE(result.body.find("/Image"), std::string::npos);
}

TEST(ServiceConvert, TextToPdfLaysTheTextOnPages) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::string text;
    for (int i = 0; i < 200; ++i) text += "Line " + std::to_string(i) + " of the letter\n";
    std::string id = StartTask(service, "letter.txt", text, "text-to-pdf");
    ASSERT_FALSE(id.empty());
    Json::Value done = WaitForTask(service, id);
    ASSERT_EQ(done["taskStatus"]["code"].asInt(), 2) << done.toStyledString();
    std::string pdf = service.GetUrl(done["url"].asString()).body;
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    // Two hundred lines do not fit on one A4 page, and the result converts back to the text.
    std::string back = StartTask(service, "letter.pdf", pdf, "pdf-to-text");
    Json::Value again = WaitForTask(service, back);
    ASSERT_EQ(again["taskStatus"]["code"].asInt(), 2);
    std::string round = service.GetUrl(again["url"].asString()).body;
    EXPECT_NE(round.find("Line 0 of the letter"), std::string::npos);
    EXPECT_NE(round.find("Line 199 of the letter"), std::string::npos);
    EXPECT_NE(round.find('\f'), std::string::npos);
}

// The service as it runs on a machine without Tesseract and LibreOffice: it finds its outside
// converters on PATH when it starts a task, so a PATH that holds none of them stands for that.
class ServiceWithoutOutsideConverters {
public:
    ServiceWithoutOutsideConverters() : m_path(std::getenv("PATH") ? std::getenv("PATH") : "") {
        // The tests' own mail hook still finds its tools.
        std::string tools = MakeScratchDir("bare-path");
        for (const char* tool : {"mkdir", "cat"})
            std::filesystem::create_symlink(std::string("/bin/") + tool, tools + "/" + tool);
        setenv("PATH", tools.c_str(), 1);
    }
    ~ServiceWithoutOutsideConverters() { setenv("PATH", m_path.c_str(), 1); }

private:
    std::string m_path;
};

TEST(ServiceConvert, WhatTheServiceCannotConvertEndsFailedWithAText) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    for (const char* type : {"no-such-thing"}) {
        std::string id = StartTask(service, "letter.pdf", TextPdf("x"), type);
        ASSERT_FALSE(id.empty()) << type;
        Json::Value done = WaitForTask(service, id);
        EXPECT_EQ(done["taskStatus"]["code"].asInt(), 3) << type;
        EXPECT_NE(done["taskStatus"]["text"].asString().find(type), std::string::npos);
        EXPECT_FALSE(done.isMember("url"));
    }
    // A damaged PDF fails with the converter's own words, not as an empty success.
    std::string id = StartTask(service, "broken.pdf", "%PDF-1.7 nothing else", "pdf-to-text");
    Json::Value done = WaitForTask(service, id);
    EXPECT_EQ(done["taskStatus"]["code"].asInt(), 3);
    EXPECT_FALSE(done["taskStatus"]["text"].asString().empty());
    // So does an office document that is none.
    id = StartTask(service, "letter.docx", "not a word document", "word-to-pdf");
    done = WaitForTask(service, id);
    EXPECT_EQ(done["taskStatus"]["code"].asInt(), 3) << done.toStyledString();
    EXPECT_FALSE(done.isMember("url"));

    // Without the outside converters OCR and office formats fail, saying which engine is missing.
    ServiceWithoutOutsideConverters bare;
    ServiceProcess without;
    ASSERT_TRUE(without.Start());
    struct Case {
        const char* type;
        const char* missing;
    } cases[] = {{"pdf-to-ocr", "Tesseract"}, {"pdf-to-ppt", "LibreOffice"}};
    for (const Case& c : cases) {
        std::string task = StartTask(without, "letter.pdf", TextPdf("x"), c.type);
        Json::Value ended = WaitForTask(without, task);
        EXPECT_EQ(ended["taskStatus"]["code"].asInt(), 3) << c.type;
        EXPECT_NE(ended["taskStatus"]["text"].asString().find(c.missing), std::string::npos) << ended.toStyledString();
    }
    // The service writes Word documents itself.
    std::string word = StartTask(without, "letter.pdf", TextPdf("x"), "pdf-to-word");
    EXPECT_EQ(WaitForTask(without, word)["taskStatus"]["code"].asInt(), 2);
}

// The page of a picture has the picture's size at the resolution the file records, as Poppler
// reads the PDF: a 200-dpi and a 96-dpi scan of a letter page are letter pages; the same picture
// without its pHYs chunk records no resolution and is taken at 72 dpi, a pixel a point.
TEST(ServiceConvert, PictureToPdfTakesTheResolutionThePictureRecords) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::string folder = MakeScratchDir("dpi");
    WriteAll(folder + "/letter.pdf", TextPdf("Scanned letter"));
    const struct {
        const char* dpi;
        bool keepRecord;
        const char* pageSize;
    } cases[] = {{"200", true, "612 x 792 pts (letter)"},
                 {"96", true, "612 x 792 pts (letter)"},
                 {"200", false, "1700 x 2200 pts"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dpi) + (c.keepRecord ? " dpi recorded" : " dpi not recorded"));
        ASSERT_EQ(RunIn(folder, std::string("mutool draw -r ") + c.dpi + " -o scan.png letter.pdf"), 0);
        std::string png = ReadAll(folder + "/scan.png");
        const size_t phys = png.find("pHYs");
        ASSERT_NE(phys, std::string::npos) << "mutool records the resolution it draws at";
        if (!c.keepRecord) png.erase(phys - 4, 4 + 4 + 9 + 4);  // length, type, data, CRC
        std::string pdf = Converted(service, "scan.png", png, "images-to-pdf");
        ASSERT_FALSE(pdf.empty());
        WriteAll(folder + "/scan.pdf", pdf);
        ASSERT_EQ(RunIn(folder, "{ pdfinfo scan.pdf > info.txt; }"), 0);
        EXPECT_NE(ReadAll(folder + "/info.txt").find(std::string("Page size:       ") + c.pageSize), std::string::npos)
            << ReadAll(folder + "/info.txt");
    }
}

TEST(ServiceConvert, OcrMakesAScannedPageSearchable) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    // A scan: the page rendered to a picture, and the picture made a PDF, with no text left.
    std::string folder = MakeScratchDir("ocr");
    WriteAll(folder + "/letter.pdf", TextPdf("Quarterly report for the river authority"));
    ASSERT_EQ(RunIn(folder, "mutool draw -r 72 -o scan.png letter.pdf"), 0);
    std::string scan = Converted(service, "scan.png", ReadAll(folder + "/scan.png"), "images-to-pdf");
    ASSERT_FALSE(scan.empty());
    EXPECT_EQ(Converted(service, "scan.pdf", scan, "pdf-to-text").find("river"), std::string::npos);

    std::string id = StartTask(service, "scan.pdf", scan, "pdf-to-ocr", {}, "English,");
    Json::Value done = WaitForTask(service, id);
    ASSERT_EQ(done["taskStatus"]["code"].asInt(), 2) << done.toStyledString();
    std::string searchable = service.GetUrl(done["url"].asString()).body;
    WriteAll(folder + "/searchable.pdf", searchable);
    ASSERT_EQ(RunIn(folder, "mutool draw -F txt -o searchable.txt searchable.pdf"), 0);
    std::string text = ReadAll(folder + "/searchable.txt");
    EXPECT_NE(text.find("Quarterly report"), std::string::npos) << text;
    EXPECT_NE(text.find("river authority"), std::string::npos) << text;
}

TEST(ServiceConvert, ARelativeDataFolderStillConvertsThroughOutsideConverters) {
    // Started in a folder of its own with "--data=data": the converters run in work folders of
    // their own, where a relative path to the data folder leads nowhere.
    std::string start = MakeScratchDir("relative-data");
    ServiceProcess service({"--data=data"});
    service.SetLauncher({"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", start});
    ASSERT_TRUE(service.Start());
    std::string id = StartTask(service, "letter.pdf", TextPdf("Quarterly report"), "pdf-to-ocr", {}, "English,");
    Json::Value done = WaitForTask(service, id);
    EXPECT_EQ(done["taskStatus"]["code"].asInt(), 2) << done.toStyledString();
    EXPECT_TRUE(std::filesystem::exists(start + "/data/orvend-service.db"));
}

// A 200-dpi grey scan stays one: its picture is kept under the text layer, the same JPEG in the
// same colours at the same resolution, so the searchable file is hardly larger than the scan. The
// page was rendered at 300 dpi in colour and came back larger than the scan (711 KB to 994 KB on
// a real one). pdfimages reads the pictures.
TEST(ServiceConvert, OcrKeepsTheScansOwnPicture) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::string folder = MakeScratchDir("ocr-scan");
    WriteAll(folder + "/letter.pdf", TextPdf("Quarterly report for the river authority"));
    ASSERT_EQ(RunIn(folder, "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=jpeggray -r200 -sOutputFile=page.jpg letter.pdf && "
                            "mutool convert -o scan.pdf page.jpg && (pdfimages -list scan.pdf > before.txt)"),
              0);
    const std::string listed = ReadAll(folder + "/before.txt");
    ASSERT_NE(listed.find("gray    1   8  jpeg"), std::string::npos) << listed;
    ASSERT_NE(listed.find("200   200"), std::string::npos) << listed;
    const std::string scan = ReadAll(folder + "/scan.pdf");
    Json::Value done = WaitForTask(service, StartTask(service, "scan.pdf", scan, "pdf-to-ocr", {}, "English,"));
    ASSERT_EQ(done["taskStatus"]["code"].asInt(), 2) << done.toStyledString();
    const std::string searchable = service.GetUrl(done["url"].asString()).body;
    WriteAll(folder + "/searchable.pdf", searchable);
    ASSERT_EQ(RunIn(folder, "(pdfimages -list searchable.pdf > after.txt) && pdftotext searchable.pdf searchable.txt"), 0);
    const std::string after = ReadAll(folder + "/after.txt");
    EXPECT_NE(after.find("1700  2200  gray    1   8  jpeg"), std::string::npos) << after;
    EXPECT_NE(after.find("200   200"), std::string::npos) << after;
    EXPECT_LT(searchable.size(), scan.size() + 20000) << "a text layer is a few kilobytes";
    EXPECT_NE(ReadAll(folder + "/searchable.txt").find("river authority"), std::string::npos);
}

// Every scan keeps its own picture under the text layer, whatever its encoding, resolution and
// place: a 1-bit CCITT fax below 150 dpi, a grey one that is no JPEG, one turned on its page and
// one that covers part of its page. pdfimages lists the same pictures (size, colour, depth, encoding,
// resolution) after as before, pdftoppm draws the same page, and pdftotext reads the words. Such
// pages were rendered at 300 dpi in colour: the picture grew and lost its own colours.
TEST(ServiceConvert, OcrKeepsEveryScansOwnPicture) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    struct Case {
        const char* name;
        const char* picture;  // Ghostscript's device and resolution for the page's picture
        const char* page;       // the page's size
        const char* placement;  // where the picture stands on it
        const char* options;    // mutool create's (it makes 1-bit pictures CCITT fax; compress, others Flate)
        const char* after;      // what is done to the scan afterwards
        const char* listed;     // the picture as pdfimages lists it
    } cases[] = {
        {"1-bit fax, 100 dpi", "pbmraw -r100", "612 792", "612 0 0 792 0 0", "", "", "850 1100 gray 1 1 ccitt 100 100"},
        {"grey, 200 dpi", "pgmraw -dTextAlphaBits=4 -r200", "612 792", "612 0 0 792 0 0", "-O compress", "",
         "1700 2200 gray 1 8 image 200 200"},
        {"turned", "pgmraw -dTextAlphaBits=4 -r200", "612 792", "612 0 0 792 0 0", "-O compress",
         " && qpdf --rotate=+90:1 scan.pdf turned.pdf && mv turned.pdf scan.pdf", "1700 2200 gray 1 8 image 200 200"},
        {"part of its page", "pgmraw -dTextAlphaBits=4 -r200", "842 1191", "612 0 0 792 100 300", "-O compress", "",
         "1700 2200 gray 1 8 image 200 200"},
    };
    for (const Case& c : cases) {
        std::string folder = MakeScratchDir("ocr-scans");
        WriteAll(folder + "/letter.pdf", TextPdf("Quarterly report for the river authority"));
        const std::string make = std::string("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=") + c.picture +
                                 " -sOutputFile=page.pnm letter.pdf && printf '%%%%MediaBox 0 0 " + c.page +
                                 "\\n%%%%Image Im0 page.pnm\\nq " + c.placement + " cm /Im0 Do Q\\n' > page.txt && mutool create " +
                                 c.options + " -o scan.pdf page.txt" + c.after;
        ASSERT_EQ(RunIn(folder, make), 0) << c.name;
        const std::string scan = ReadAll(folder + "/scan.pdf");
        Json::Value done = WaitForTask(service, StartTask(service, "scan.pdf", scan, "pdf-to-ocr", {}, "English,"));
        ASSERT_EQ(done["taskStatus"]["code"].asInt(), 2) << c.name << done.toStyledString();
        const std::string searchable = service.GetUrl(done["url"].asString()).body;
        WriteAll(folder + "/searchable.pdf", searchable);
        // The pictures without their object numbers and stored sizes.
        const std::string pictures = "pdfimages -list %s.pdf | awk '{print $1,$3,$4,$5,$6,$7,$8,$9,$13,$14}' > %s.list";
        const std::string draw = "pdftoppm -r 50 -gray -singlefile %s.pdf %s";
        std::string check;
        for (const char* name : {"scan", "searchable"}) {
            char command[256];
            std::snprintf(command, sizeof command, pictures.c_str(), name, name);
            check += std::string(command) + " && ";
            std::snprintf(command, sizeof command, draw.c_str(), name, name);
            check += std::string(command) + " && ";
        }
        ASSERT_EQ(RunIn(folder, check + "pdftotext searchable.pdf searchable.txt"), 0) << c.name;
        EXPECT_EQ(ReadAll(folder + "/searchable.list"), ReadAll(folder + "/scan.list")) << c.name;
        EXPECT_NE(ReadAll(folder + "/scan.list").find(c.listed), std::string::npos) << c.name << ReadAll(folder + "/scan.list");
        EXPECT_TRUE(ReadAll(folder + "/searchable.pgm") == ReadAll(folder + "/scan.pgm")) << c.name;
        EXPECT_LT(searchable.size(), scan.size() + 20000) << c.name << ": a text layer is a few kilobytes";
        EXPECT_NE(ReadAll(folder + "/searchable.txt").find("river authority"), std::string::npos)
            << c.name << ": " << ReadAll(folder + "/searchable.txt");
    }
}

// A stand-in Tesseract that tries to reach a server of the test's on loopback and writes down
// whether it could; the service must give it no network.
TEST(ServiceConvert, OutsideConvertersHaveNoNetwork) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::string tools = MakeScratchDir("fake-ocr");
    WriteAll(tools + "/tesseract",
             "#!/usr/bin/env python3\nimport socket, sys\n"
             "if sys.argv[1] == '--list-langs':\n    print('List of available languages (1):')\n    print('eng')\n"
             "    sys.exit(0)\n"
             "try:\n    socket.create_connection(('127.0.0.1', " + std::to_string(ntohs(address.sin_port)) +
             "), timeout=5)\n    seen = 'reached'\nexcept OSError:\n    seen = 'cut off'\n"
             "open('" + tools + "/seen', 'a').write(seen + '\\n')\nsys.exit(1)\n");
    std::filesystem::permissions(tools + "/tesseract", std::filesystem::perms::owner_all);
    std::string path = std::getenv("PATH");
    setenv("PATH", (tools + ":" + path).c_str(), 1);
    struct Case {
        const char* flag;
        const char* seen;
    } cases[] = {{"--isolate-converters=1", "cut off\n"}, {"--isolate-converters=0", "cut off\nreached\n"}};
    for (const Case& c : cases) {
        ServiceProcess service({c.flag});
        ASSERT_TRUE(service.Start());
        Json::Value done = WaitForTask(service, StartTask(service, "scan.pdf", TextPdf("x"), "pdf-to-ocr"));
        EXPECT_EQ(done["taskStatus"]["code"].asInt(), 3) << done.toStyledString();
        EXPECT_EQ(ReadAll(tools + "/seen"), c.seen) << c.flag;
    }
    setenv("PATH", path.c_str(), 1);
    close(listener);
}

// A stand-in Tesseract that writes down the thread bound it was given and whether another page
// was being read beside it (it waits a while for one), and writes "Page N" for page N.
TEST(ServiceConvert, OcrReadsPagesSideBySideEachWithOneThreadInOrder) {
    std::string tools = MakeScratchDir("parallel-ocr");
    for (int n = 1; n <= 4; ++n) WriteAll(tools + "/page-" + std::to_string(n) + ".pdf", TextPdf("Page " + std::to_string(n)));
    WriteAll(tools + "/tesseract",
             "#!/usr/bin/env python3\nimport glob, os, shutil, sys, time\n"
             "if sys.argv[1] == '--list-langs':\n    print('List of available languages (1):')\n    print('eng')\n"
             "    sys.exit(0)\n"
             "mine = '" + tools + "/running.' + str(os.getpid())\n"
             "open(mine, 'w').close()\n"
             "end = time.time() + 30\n"
             "while len(glob.glob('" + tools + "/running.*')) < 2 and time.time() < end:\n    time.sleep(0.05)\n"
             "beside = len(glob.glob('" + tools + "/running.*')) >= 2\n"
             "open('" + tools + "/seen', 'a').write(os.environ.get('OMP_THREAD_LIMIT', 'unset') + ' ' +"
             " ('beside' if beside else 'alone') + '\\n')\n"
             "name = os.path.basename(sys.argv[2])\n"
             "shutil.copy('" + tools + "/' + name + '.pdf', sys.argv[2] + '.pdf')\n"
             "time.sleep(0.3)\n"
             "os.remove(mine)\n");
    std::filesystem::permissions(tools + "/tesseract", std::filesystem::perms::owner_all);
    std::string path = std::getenv("PATH");
    setenv("PATH", (tools + ":" + path).c_str(), 1);
    ServiceProcess service({"--converters=2"});
    ASSERT_TRUE(service.Start());
    // Four pages to read: the stand-in's pages are only where they come from.
    std::string four = BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                 "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>",
                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"});
    Json::Value done = WaitForTask(service, StartTask(service, "scan.pdf", four, "pdf-to-ocr", {}, "English,"));
    setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(done["taskStatus"]["code"].asInt(), 2) << done.toStyledString();
    std::string seen = ReadAll(tools + "/seen");
    // Each page had another beside it at some time while it was read, and one thread.
    EXPECT_EQ(seen, "1 beside\n1 beside\n1 beside\n1 beside\n");
    WriteAll(tools + "/searchable.pdf", service.GetUrl(done["url"].asString()).body);
    ASSERT_EQ(RunIn(tools, "pdftotext searchable.pdf searchable.txt"), 0);
    std::string text = ReadAll(tools + "/searchable.txt");
    size_t one = text.find("Page 1"), two = text.find("Page 2"), three = text.find("Page 3"), last = text.find("Page 4");
    EXPECT_TRUE(one < two && two < three && three < last && last != std::string::npos) << text;
}

TEST(ServiceConvert, AWordDocumentConvertsToPdfAndBack) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    // A .docx as LibreOffice writes it.
    std::string folder = MakeScratchDir("office");
    WriteAll(folder + "/minutes.txt", "Minutes of the harbour committee\nThe budget was approved.\n");
    ASSERT_EQ(RunIn(folder, "soffice -env:UserInstallation=file://" + folder +
                                "/profile --headless --norestore --convert-to docx minutes.txt"),
              0);
    std::string pdf = Converted(service, "minutes.docx", ReadAll(folder + "/minutes.docx"), "word-to-pdf");
    ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(Converted(service, "minutes.pdf", pdf, "pdf-to-text").find("harbour committee"), std::string::npos);

    std::string docx = Converted(service, "minutes.pdf", pdf, "pdf-to-word");
    ASSERT_EQ(docx.rfind("PK", 0), 0u);
    WriteAll(folder + "/back.docx", docx);
    ASSERT_EQ(RunIn(folder, "python3 -c \"import zipfile; open('back.xml','wb').write("
                            "zipfile.ZipFile('back.docx').read('word/document.xml'))\""),
              0);
    EXPECT_NE(ReadAll(folder + "/back.xml").find("harbour committee"), std::string::npos);
}

// A price list: a title over three columns, numbers as tables write them, a code with leading zeros.
std::string PricesPage() {
    return PageContent({{72, 720, "Price list"},
                        {72, 690, "Item"}, {250, 690, "Qty"}, {400, 690, "Price"},
                        {72, 676, "Sea salt"}, {250, 676, "12"}, {400, 676, "1,234.50"},
                        {72, 662, "Pears"}, {250, 662, "3"}, {400, 662, "\\(12.00\\)"},
                        {72, 648, "Code"}, {250, 648, "007"}, {400, 648, "0.5"}});
}

// A ruled grid of two columns whose middle row's note wraps onto two lines.
std::string RuledPage() {
    return PageContent({{80, 686, "Name"}, {260, 686, "Note"},
                        {80, 656, "Anchor"}, {260, 656, "first line"}, {260, 642, "second line"},
                        {80, 616, "Buoy"}, {260, 616, "plain"}},
                       {{70, 700, 400, 700}, {70, 670, 400, 670}, {70, 630, 400, 630}, {70, 600, 400, 600},
                        {70, 600, 70, 700}, {250, 600, 250, 700}, {400, 600, 400, 700}});
}

// Pages of Helvetica text, each with its contents and what else its page dictionary holds.
std::string PagesPdf(const std::vector<std::pair<std::string, std::string>>& pages) {
    const size_t count = pages.size(), font = 3 + count;
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (size_t i = 0; i < count; ++i) {
        kids += std::to_string(3 + i) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 " +
                          std::to_string(font) + " 0 R >> >> /Contents " + std::to_string(font + 1 + i) + " 0 R " +
                          pages[i].second + " >>");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>";
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (const auto& page : pages)
        objects.push_back("<< /Length " + std::to_string(page.first.size()) + " >>\nstream\n" + page.first + "\nendstream");
    return BuildPdf(objects);
}

// A newsletter page whose producer draws the sidebar box first, then the right column, then the
// left one, with a price table and a footer under them: read as a person reads it, the left column
// comes before the right, the sidebar after the body, and each table row across. The text came out
// in drawing order, sidebar first.
TEST(ServiceConvert, PdfToTextReadsColumnsBeforeTheSidebarAndTableRowsAcross) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string page =
        PageContent({{472, 700, "Tide table for the week"}, {472, 686, "high water at nine"}, {472, 672, "low water at three"}},
                    {{462, 712, 590, 712}, {462, 660, 590, 660}, {462, 660, 462, 712}, {590, 660, 590, 712}}) +
        PageContent({{270, 700, "Right one the ferry runs again"}, {270, 686, "Right two from the old pier"},
                     {270, 672, "Right three every morning"}}) +
        PageContent({{72, 740, "Harbour news"}, {72, 700, "Left one the harbour reopened"},
                     {72, 686, "Left two after the long winter"}, {72, 672, "Left three with new moorings"},
                     {72, 600, "Sea salt"}, {300, 600, "3.50"}, {72, 586, "Pears"}, {300, 586, "1.25"},
                     {72, 540, "Printed by the harbour office"}});
    std::string text = Converted(service, "news.pdf", PagesPdf({{page, ""}}), "pdf-to-text");
    std::string why;
    EXPECT_TRUE(InOrder(text, {"Harbour news", "Left one", "Left two", "Left three", "Right one", "Right two",
                               "Right three", "Tide table", "high water", "low water", "Sea salt", "3.50",
                               "Pears", "1.25", "Printed by"},
                        why))
        << why << "\n" << text;
    // Each table row stays one line's worth of text: its label and amount are not split apart.
    EXPECT_LT(text.find("3.50"), text.find("Pears")) << text;
}

// The workbook's sheets as LibreOffice reads them (every sheet to CSV, the cells as shown), in
// order; empty when LibreOffice did not read it within its bound.
std::vector<std::string> SheetsAsCsv(const std::string& xlsx, const std::string& scratch, size_t sheets) {
    std::string folder = MakeScratchDir(scratch);
    WriteAll(folder + "/book.xlsx", xlsx);
    if (RunIn(folder, "HOME='" + folder + "' timeout 300 soffice -env:UserInstallation=file://" + folder +
                          "/profile --headless --norestore --convert-to "
                          "'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1' book.xlsx") != 0)
        return {};
    std::vector<std::string> csv;
    for (size_t i = 1; i <= sheets; ++i) csv.push_back(ReadAll(folder + "/book-Page " + std::to_string(i) + ".csv"));
    return csv;
}

// Text set sideways is read along its own lines: a vertical column heading is one cell, and a
// page turned by /Rotate or drawn turned (a landscape table on a portrait page) lays its table
// out as it is read. Each came out one character a cell.
TEST(ServiceConvert, PdfToExcelReadsSidewaysTextAlongItsLines) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    // Headings running up the page (text matrix a quarter turn anticlockwise) over their columns.
    const std::string vertical = "BT /F1 10 Tf 0 1 -1 0 256 640 Tm (Quantity) Tj ET\n"
                                 "BT /F1 10 Tf 0 1 -1 0 336 640 Tm (Unit price) Tj ET\n" +
                                 PageContent({{72, 640, "Item"}, {72, 620, "Sea salt"}, {246, 620, "12"}, {326, 620, "3.50"},
                                              {72, 606, "Pears"}, {246, 606, "4"}, {326, 606, "1.25"}});
    // A label running up beside the two rows it names belongs to the first of them.
    const std::string label = "BT /F1 10 Tf 0 1 -1 0 60 604 Tm (Pantry) Tj ET\n" +
                              PageContent({{72, 620, "Sea salt"}, {246, 620, "12"}, {72, 606, "Pears"}, {246, 606, "4"},
                                           {72, 592, "Figs"}, {246, 592, "7"}});
    // A quarter turn anticlockwise: upright on a page that /Rotate turns a quarter clockwise.
    auto turned = [](const std::string& content) { return "q 0 1 -1 0 792 0 cm\n" + content + "Q\n"; };
    std::string xlsx = Converted(service, "sideways.pdf",
                                 PagesPdf({{vertical, ""}, {turned(RuledPage()), "/Rotate 90"}, {turned(PricesPage()), ""},
                                           {label, ""}}),
                                 "pdf-to-excel");
    ASSERT_EQ(xlsx.rfind("PK", 0), 0u);
    std::vector<std::string> sheets = SheetsAsCsv(xlsx, "pdf-to-excel-sideways", 4);
    ASSERT_EQ(sheets.size(), 4u) << "LibreOffice did not read the workbook";
    EXPECT_EQ(sheets[0], "Item,Quantity,Unit price\nSea salt,12,3.50\nPears,4,1.25\n");
    EXPECT_EQ(sheets[1], "Name,Note\nAnchor,\"first line\nsecond line\"\nBuoy,plain\n");
    EXPECT_EQ(sheets[2], "Price list,,\nItem,Qty,Price\nSea salt,12,\"1,234.50\"\nPears,3,(12.00)\nCode,007,0.5\n");
    EXPECT_EQ(sheets[3], "Pantry,Sea salt,12\n,Pears,4\n,Figs,7\n");
}

// A heading centred over its column, whose first entry is short and whose next ones are long: the
// long entries reach from the short one across to the heading, and the rows below the first
// entry came out as a table of their own, shifted a column against the heading.
TEST(ServiceConvert, PdfToExcelKeepsRowsUnderAHeadingCentredOverItsColumn) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string page = PageContent({{72, 700, "Payee"}, {262, 700, "Description"}, {450, 700, "Amount"},
                                          {72, 686, "Bain"}, {200, 686, "Director"}, {450, 686, "37.50"},
                                          {72, 672, "Smith"}, {200, 672, "Legislative correspondent"}, {450, 672, "21.00"},
                                          {72, 658, "Armer"}, {200, 658, "Legislative correspondent to July"},
                                          {450, 658, "12.10"}});
    std::string xlsx = Converted(service, "payments.pdf", PagesPdf({{page, ""}}), "pdf-to-excel");
    std::vector<std::string> sheets = SheetsAsCsv(xlsx, "pdf-to-excel-heading", 1);
    ASSERT_EQ(sheets.size(), 1u) << "LibreOffice did not read the workbook";
    EXPECT_EQ(sheets[0], "Payee,Description,Amount\nBain,Director,37.50\nSmith,Legislative correspondent,21.00\n"
                         "Armer,Legislative correspondent to July,12.10\n");
}

// To Excel: each page a sheet, its text in the cells of a table found from where the words lie;
// numbers are numbers shown as written, codes with leading zeros stay text, and the lines of a
// ruled cell stay in their cell. LibreOffice reads every sheet back.
TEST(ServiceConvert, PdfToExcelFindsEachPagesTable) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string prices = PricesPage(), ruled = RuledPage();
    std::string xlsx = Converted(service, "tables.pdf", TwoPagePdf(prices, ruled), "pdf-to-excel");
    ASSERT_EQ(xlsx.rfind("PK", 0), 0u);
    std::string folder = MakeScratchDir("pdf-to-excel");
    WriteAll(folder + "/tables.xlsx", xlsx);
    ASSERT_EQ(RunIn(folder, "python3 -c \"import zipfile; open('sheet1.xml','wb').write("
                            "zipfile.ZipFile('tables.xlsx').read('xl/worksheets/sheet1.xml'))\""),
              0);
    std::string sheet = ReadAll(folder + "/sheet1.xml");
    for (const char* number : {"<v>1234.5</v>", "<v>-12</v>", "<v>12</v>", "<v>0.5</v>"})
        EXPECT_NE(sheet.find(number), std::string::npos) << number << " in " << sheet;
    EXPECT_NE(sheet.find("<t>007</t>"), std::string::npos) << sheet;
    // Every sheet to CSV (sheet -1: all of them, one file each), the cells as shown.
    ASSERT_EQ(RunIn(folder, "HOME='" + folder + "' soffice -env:UserInstallation=file://" + folder +
                                "/profile --headless --norestore --convert-to "
                                "'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1' tables.xlsx"),
              0);
    EXPECT_EQ(ReadAll(folder + "/tables-Page 1.csv"),
              "Price list,,\nItem,Qty,Price\nSea salt,12,\"1,234.50\"\nPears,3,(12.00)\nCode,007,0.5\n");
    EXPECT_EQ(ReadAll(folder + "/tables-Page 2.csv"), "Name,Note\nAnchor,\"first line\nsecond line\"\nBuoy,plain\n");
}

// A statement's row label set on two lines with its figures centred between them is one row with
// its figures (the lines became rows of their own around the figures' row), and a currency sign
// that ends a row label stands before the row's amount (it stayed text at the label's end).
TEST(ServiceConvert, PdfToExcelKeepsSplitLabelsWithTheirFiguresAndSignsWithTheirAmounts) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string page = PageContent({{72, 720, "Revenue"}, {300, 720, "10,000"}, {400, 720, "9,000"},
                                          {72, 700, "Income from continuing"}, {300, 693, "1,234"}, {400, 693, "1,100"},
                                          {72, 686, "operations"},
                                          {72, 666, "Net income $"}, {300, 666, "2,000"}, {400, 666, "1,900"}});
    std::string xlsx = Converted(service, "statement.pdf", PagesPdf({{page, ""}}), "pdf-to-excel");
    std::vector<std::string> sheets = SheetsAsCsv(xlsx, "pdf-to-excel-statement", 1);
    ASSERT_EQ(sheets.size(), 1u) << "LibreOffice did not read the workbook";
    EXPECT_EQ(sheets[0], "Revenue,\"10,000\",\"9,000\"\nIncome from continuing operations,\"1,234\",\"1,100\"\n"
                         "Net income,\"$2,000\",\"1,900\"\n");
}

// A rate and its amount set a word's space apart are two cells (they were one text cell, "7% 12.50",
// which no sum takes); a number whose thousands are set apart by spaces stays one.
TEST(ServiceConvert, PdfToExcelPartsFiguresSetAWordApart) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string page = PageContent({{72, 720, "Tax"}, {300, 720, "7%"}, {317, 720, "12.50"},
                                          {72, 706, "Fee"}, {300, 706, "5%"}, {317, 706, "100.00"},
                                          {72, 692, "Population"}, {300, 692, "1 234"}});
    std::string xlsx = Converted(service, "rates.pdf", PagesPdf({{page, ""}}), "pdf-to-excel");
    std::vector<std::string> sheets = SheetsAsCsv(xlsx, "pdf-to-excel-rates", 1);
    ASSERT_EQ(sheets.size(), 1u) << "LibreOffice did not read the workbook";
    EXPECT_EQ(sheets[0], "Tax,7%,12.50\nFee,5%,100.00\nPopulation,1 234,\n");
}

// A timetable whose early journeys start further along the route: its first rows have times in
// the last four columns only, the rows below in all eight, and a "30" set sideways in the arrow
// between two columns ("then every 30 mins") stands over the gap between them. The sideways
// label parted the table into two blocks, each with its columns from A, so the first rows' times
// came out four columns left of their journeys.
TEST(ServiceConvert, PdfToExcelKeepsATimetablesColumnsWhenItsRowsGrowFromFourTimesToEight) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::vector<std::tuple<int, int, std::string>> words = {{72, 700, "Saturdays"}};
    const auto times = [&words](int y, const std::string& stop, int first, int last) {
        words.emplace_back(72, y, stop);
        for (int k = first; k <= last; ++k) words.emplace_back(200 + 30 * k, y, "0" + std::to_string(600 + 10 * k + (700 - y) / 14));
    };
    times(686, "Interchange", 4, 7);
    times(672, "Gatehouse", 4, 7);
    times(658, "Humanities", 4, 5);
    times(644, "Upper Parade", 0, 7);
    times(630, "Parish Church", 0, 7);
    const std::string sideways = "BT /F1 14 Tf 0 1 -1 0 410 655 Tm (30) Tj ET\n";
    std::string xlsx = Converted(service, "timetable.pdf", PagesPdf({{PageContent(words) + sideways, ""}}), "pdf-to-excel");
    std::vector<std::string> sheets = SheetsAsCsv(xlsx, "pdf-to-excel-timetable", 1);
    ASSERT_EQ(sheets.size(), 1u) << "LibreOffice did not read the workbook";
    EXPECT_EQ(sheets[0], "Saturdays,,,,,,,,\nInterchange,,,,,0641,0651,0661,0671\nGatehouse,,,,,0642,0652,0662,0672\n"
                         "Humanities,,,,,0643,0653,30,\nUpper Parade,0604,0614,0624,0634,0644,0654,0664,0674\n"
                         "Parish Church,0605,0615,0625,0635,0645,0655,0665,0675\n");
}

// A table's figures set apart under their headings ("33" under "Number", "55" under "Percent"),
// a heading over both, and prose in two columns below, whose right column runs over both (the
// heading keeps the prose in the table's block): the prose filled the gap
// between the figures, the two columns were found as one, and each row's figures came out as one
// text cell ("33 55"). The rows whose figures stand apart in it show where its columns lie; a
// note mark after a figure ("12 (1)") stays with it.
TEST(ServiceConvert, PdfToExcelPartsAColumnWhereItsRowsSetFiguresApart) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::vector<std::tuple<int, int, std::string>> words = {
        {72, 734, "Reading"}, {255, 734, "All items in the set"}, {72, 720, "Domain"}, {250, 720, "Number"}, {310, 720, "Percent"}, {72, 706, "Literary"}, {262, 706, "33"},
        {322, 706, "55"}, {72, 692, "Acquire"}, {262, 692, "27"}, {322, 692, "45"}, {72, 678, "Total"},
        {262, 678, "60"}, {316, 678, "100"}, {72, 664, "Fees"}, {262, 664, "12"}, {276, 664, "\\(1\\)"}};
    for (int y = 650; y > 570; y -= 14) {
        words.emplace_back(72, y, "The booklets were rotated");
        words.emplace_back(240, y, "among the students, each with one");
    }
    std::string xlsx = Converted(service, "items.pdf", PagesPdf({{PageContent(words), ""}}), "pdf-to-excel");
    std::vector<std::string> sheets = SheetsAsCsv(xlsx, "pdf-to-excel-parted", 1);
    ASSERT_EQ(sheets.size(), 1u) << "LibreOffice did not read the workbook";
    std::string prose;
    for (int line = 0; line < 6; ++line) prose += "The booklets were rotated,,\"among the students, each with one\"\n";
    EXPECT_EQ(sheets[0], "Reading,,All items in the set\nDomain,Number,Percent\nLiterary,33,55\nAcquire,27,45\nTotal,60,100\n"
                         "Fees,12 (1),\n" + prose);
}

// A small table of salary ranges under two wide label rows, each a label with a code far right
// ("Salary in 1994, 1997, and 2003 ... APRANSAL"): the labels filled the gap between the table's
// row labels and its first ranges, which came out as one text cell ("Lowest $9,594 or less").
// Below it, a line of prose whose words are set far apart, with a figure, reached over the
// table's gaps as well.
TEST(ServiceConvert, PdfToExcelPartsASmallTableUnderWideLabelRows) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::vector<std::tuple<int, int, std::string>> words = {
        {72, 740, "Age received bachelor's degree"}, {490, 740, "AGEATBA"},
        {72, 726, "Indicates the age at which the degree was received."},
        {72, 700, "Salary in 1994, 1997, and 2003"}, {485, 700, "APRANSAL"},
        {72, 686, "For each year, respondents were divided into four groups by salary."},
        {185, 660, "1994"}, {293, 660, "1997"}, {419, 660, "2003"}};
    const char* const labels[] = {"Lowest", "Lower middle", "Upper middle", "Highest"};
    const char* const ranges[][3] = {{"$9,594 or less", "$22,400 or less", "$34,000 or less"},
                                     {"$9,595-$17,992", "$22,401-$29,992", "$34,001-$48,000"},
                                     {"$17,993-$25,771", "$29,993-$40,888", "$48,001-$66,900"},
                                     {"Greater than $25,771", "Greater than $40,888", "Greater than $66,900"}};
    for (int row = 0; row < 4; ++row) {
        const int y = 646 - 14 * row;
        words.emplace_back(77, y, labels[row]);
        for (int c = 0; c < 3; ++c) words.emplace_back(std::array<int, 3>{185, 293, 419}[c], y, ranges[row][c]);
    }
    for (const auto& [x, text] : std::vector<std::pair<int, std::string>>{
             {72, "In"}, {90, "1994,"}, {125, "respondents"}, {190, "reported"}, {240, "the"}, {265, "annual"}, {310, "salary"}, {350, "of"}, {370, "their"}, {405, "job."}})
        words.emplace_back(x, 570, text);
    std::string xlsx = Converted(service, "salary.pdf", PagesPdf({{PageContent(words), ""}}), "pdf-to-excel");
    std::vector<std::string> sheets = SheetsAsCsv(xlsx, "pdf-to-excel-salary", 1);
    ASSERT_EQ(sheets.size(), 1u) << "LibreOffice did not read the workbook";
    EXPECT_NE(sheets[0].find("Lowest,\"$9,594 or less\",\"$22,400 or less\",\"$34,000 or less\"\n"), std::string::npos) << sheets[0];
    EXPECT_NE(sheets[0].find("Highest,\"Greater than $25,771\",\"Greater than $40,888\",\"Greater than $66,900\"\n"), std::string::npos)
        << sheets[0];
}

// A line of prose under a small table whose caption runs across it, the prose's words set far
// apart (justified), two of them figures: it was taken for a row of the table, and the column was
// parted at each of its word spaces, the line spread over as many cells as it has words. It is cut
// at most where the table's columns are.
TEST(ServiceConvert, PdfToExcelKeepsProseSetFarApartUnderATableToTheTablesColumns) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::vector<std::tuple<int, int, std::string>> words = {
        {72, 740, "Table 3: the frequency and the proportion of respondents who were able to answer"}, {470, 740, "zero to three"},
        {72, 714, "answers"}, {237, 714, "Freq."}, {321, 714, "Percent"}, {405, 714, "Cum."}};
    const char* const rows[][4] = {{"0", "871", "43.3", "43.3"}, {"1", "434", "21.6", "64.9"}, {"2", "403", "20.0", "84.9"}, {"3", "303", "15.1", "100.0"}};
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c) words.emplace_back(std::array<int, 4>{80, 237, 321, 405}[c], 700 - 12 * row, rows[row][c]);
    for (const auto& [x, text] : std::vector<std::pair<int, std::string>>{
             {73, "4.3%"}, {104, "of"}, {119, "the"}, {141, "respondents"}, {208, "answer"}, {248, "none"}, {278, "of"}, {293, "the"},
             {315, "questions"}, {368, "correctly"}, {413, "and"}, {437, "11.2%"}, {472, "give"}, {497, "six"}})
        words.emplace_back(x, 640, text);
    std::string xlsx = Converted(service, "answers.pdf", PagesPdf({{PageContent(words), ""}}), "pdf-to-excel");
    std::vector<std::string> sheets = SheetsAsCsv(xlsx, "pdf-to-excel-prose", 1);
    ASSERT_EQ(sheets.size(), 1u) << "LibreOffice did not read the workbook";
    const size_t table = sheets[0].find("\n0,871,43.3,43.3");
    ASSERT_NE(table, std::string::npos) << sheets[0];
    EXPECT_NE(sheets[0].find("\n1,434,21.6,64.9"), std::string::npos) << sheets[0];
    const std::string row = sheets[0].substr(table + 1, sheets[0].find('\n', table + 1) - table - 1);
    const std::string prose = sheets[0].substr(sheets[0].rfind('\n', sheets[0].size() - 2) + 1);
    EXPECT_LE(std::count(prose.begin(), prose.end(), ','), std::count(row.begin(), row.end(), ',')) << sheets[0];
}

// Column heads set a word's space apart in one line of text, a year over its figures and the
// change beside it ("2016   % Chg", the gap after the year a little wider than a space): each
// head is a cell over its own column (they were one text cell, "2016 % Chg").
TEST(ServiceConvert, PdfToExcelPartsColumnHeadsSetInOneLine) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string heads = "BT /F1 10 Tf 250 700 Td [(2016) -380 (% Chg)] TJ ET\n";
    const std::string page = PageContent({{72, 700, "Crime"}, {200, 700, "2017"}, {72, 686, "Murder"}, {216, 686, "0"},
                                          {267, 686, "0"}, {275, 686, "-100.0"}, {72, 672, "Rape"}, {216, 672, "1"},
                                          {267, 672, "3"}, {281, 672, "-66.7"}, {72, 658, "Robbery"}, {211, 658, "16"},
                                          {261, 658, "25"}, {281, 658, "-36.0"}});
    std::string xlsx = Converted(service, "compstat.pdf", PagesPdf({{page + heads, ""}}), "pdf-to-excel");
    std::vector<std::string> sheets = SheetsAsCsv(xlsx, "pdf-to-excel-heads", 1);
    ASSERT_EQ(sheets.size(), 1u) << "LibreOffice did not read the workbook";
    EXPECT_EQ(sheets[0], "Crime,2017,2016,% Chg\nMurder,0,0,-100.0\nRape,1,3,-66.7\nRobbery,16,25,-36.0\n");
}

// A timetable's first two journeys set close together under a title line whose date runs over
// the gap between them ("12th December to 10th January 2016"): the title is a row of the column
// too, for it holds a figure, and its one line over the gap kept the times in one text cell
// ("0610 0710") beside the four rows that leave the gap open.
TEST(ServiceConvert, PdfToExcelPartsCloseTimesUnderATitleWithADate) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    // Set in 8 points, as timetables are: the times stand half a line apart.
    const auto text = [](double x, int y, const std::string& s) {
        return "BT /F1 8 Tf " + std::to_string(x) + " " + std::to_string(y) + " Td (" + s + ") Tj ET\n";
    };
    std::string page = text(30, 720, "university vacation") + text(101, 720, "12th December - 10th January 2016");
    const char* const stops[] = {"Upper Parade", "Parish Church", "Gainsborough Drive East", "St Helens Road"};
    for (int row = 0; row < 4; ++row) {
        const int y = 706 - 10 * row;
        page += text(30, y, stops[row]) + text(197.9, y, "06" + std::to_string(10 + row)) +
                text(218.6, y, "07" + std::to_string(10 + row)) + text(239.3, y, "08" + std::to_string(10 + row));
    }
    std::string xlsx = Converted(service, "vacation.pdf", PagesPdf({{page, ""}}), "pdf-to-excel");
    std::vector<std::string> sheets = SheetsAsCsv(xlsx, "pdf-to-excel-vacation", 1);
    ASSERT_EQ(sheets.size(), 1u) << "LibreOffice did not read the workbook";
    for (int row = 0; row < 4; ++row) {
        const std::string n = std::to_string(10 + row);
        EXPECT_NE(sheets[0].find(std::string(stops[row]) + ","), std::string::npos) << sheets[0];
        EXPECT_NE(sheets[0].find(",06" + n + ",07" + n + ",08" + n + "\n"), std::string::npos) << sheets[0];
    }
}

// A timetable under two title lines that run across its stops and first journeys: the titles
// filled the gap between the stops and the times, which were found as one column, and each stop
// came out as one text cell with its first times ("Upper Parade 0645 0710"). Times set a word's
// space apart are cells of their own, as figures are.
TEST(ServiceConvert, PdfToExcelPartsAStopFromItsTimesUnderTitlesAcrossBoth) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::vector<std::tuple<int, int, std::string>> words = {{40, 720, "university vacation"},
                                                            {133, 720, "12th December to 10th January"},
                                                            {40, 706, "University of Warwick"}, {150, 706, "Leamington and Sydenham"}};
    const char* const stops[] = {"Upper Parade", "Parish Church", "Gainsborough Drive", "St Helens Road"};
    for (int row = 0; row < 4; ++row) {
        const int y = 686 - 14 * row;
        words.emplace_back(40, y, stops[row]);
        words.emplace_back(200, y, "06" + std::to_string(10 + row) + " 07" + std::to_string(10 + row));
        words.emplace_back(260, y, "08" + std::to_string(10 + row));
    }
    std::string xlsx = Converted(service, "stops.pdf", PagesPdf({{PageContent(words), ""}}), "pdf-to-excel");
    std::vector<std::string> sheets = SheetsAsCsv(xlsx, "pdf-to-excel-stops", 1);
    ASSERT_EQ(sheets.size(), 1u) << "LibreOffice did not read the workbook";
    EXPECT_EQ(sheets[0], "university vacation,12th December to 10th January,,\nUniversity of Warwick,Leamington and Sydenham,,\n"
                         "Upper Parade,0610,0710,0810\nParish Church,0611,0711,0811\nGainsborough Drive,0612,0712,0812\n"
                         "St Helens Road,0613,0713,0813\n");
}

// Two statements side by side, each with its heads centred over it ("Liabilities" over "Equity"
// on the right, beside "Assets" over "Fixed assets" on the left): a long label of the right-hand
// statement reaches from its labels towards its heads, which two rows fill. The statement was
// parted from its heads there, its rows laid out from column A again with columns of their own.
TEST(ServiceConvert, PdfToExcelKeepsTwoStatementsSideBySideWithTheirHeads) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    // Each statement's figures two columns 50 points apart, its heads over them.
    std::vector<std::tuple<int, int, std::string>> words = {{250, 720, "Balance sheet"}, {125, 692, "Assets"},
                                                            {395, 692, "Liabilities"}, {115, 678, "Fixed assets"},
                                                            {405, 678, "Equity"}};
    const auto line = [&words](int y, int x, const std::string& label, const std::string& first, const std::string& second) {
        words.emplace_back(x, y, label);
        words.emplace_back(x + 135, y, first);
        words.emplace_back(x + 185, y, second);
    };
    line(706, 40, "", "Year 1", "Year 2");
    line(706, 320, "", "Year 1", "Year 2");
    line(664, 40, "Land", "5", "5");
    line(664, 320, "Capital", "40", "40");
    line(650, 40, "Buildings", "15", "13");
    line(650, 320, "Reserves", "6", "10");
    line(636, 40, "Machines and plant", "40", "32");
    line(636, 320, "Net profit or loss", "4", "2");
    line(622, 40, "Total fixed assets", "60", "50");
    line(622, 320, "Total equity", "50", "52");
    words.erase(std::remove_if(words.begin(), words.end(), [](const auto& word) { return std::get<2>(word).empty(); }), words.end());
    const std::string page = PageContent(words);
    std::string xlsx = Converted(service, "balance.pdf", PagesPdf({{page, ""}}), "pdf-to-excel");
    std::vector<std::string> sheets = SheetsAsCsv(xlsx, "pdf-to-excel-statements", 1);
    ASSERT_EQ(sheets.size(), 1u) << "LibreOffice did not read the workbook";
    EXPECT_EQ(sheets[0], ",,Balance sheet,,,,\n,Year 1,Year 2,,,Year 1,Year 2\nAssets,,,,Liabilities,,\n"
                         "Fixed assets,,,,Equity,,\nLand,5,5,Capital,,40,40\nBuildings,15,13,Reserves,,6,10\n"
                         "Machines and plant,40,32,Net profit or loss,,4,2\nTotal fixed assets,60,50,Total equity,,50,52\n");
}

// Amounts with a currency sign before or after them, accounting negatives, European decimal
// commas beside a sign and percentages are numbers that show as written (they stayed text, which
// no sum takes); a sign alone in the cell beside an amount joins it. LibreOffice reads the values and shows the cells as the page does.
TEST(ServiceConvert, PdfToExcelStoresAmountsAndPercentagesAsNumbers) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    // Octal 245 is the yen sign in Helvetica's standard encoding.
    const std::string page = PageContent({{72, 700, "Item"}, {200, 700, "Amount"}, {320, 700, "Change"}, {440, 700, "Fee"},
                                          {72, 686, "Rent"}, {200, 686, "1,234 \\245"}, {320, 686, "-12%"}, {440, 686, "$123"},
                                          {72, 672, "Refund"}, {200, 672, "\\(1,234\\) \\245"}, {320, 672, "12.5%"},
                                          {440, 672, "\\245 1,234.50"},
                                          {72, 658, "Deposit"}, {200, 658, "\\245"}, {250, 658, "500.00"}, {320, 658, "-$7.25"},
                                          {440, 658, "45,93 \\245"}});
    // A ruled cell whose sign the layout sets on a line of its own below the amount, as real
    // invoices do.
    const std::string ruled = PageContent({{80, 686, "Item"}, {260, 686, "Amount"}, {80, 656, "Rent"}, {260, 656, "566.04"},
                                           {260, 642, "\\245"}, {80, 616, "Fee"}, {260, 616, "33.96"}},
                                          {{70, 700, 400, 700}, {70, 670, 400, 670}, {70, 630, 400, 630}, {70, 600, 400, 600},
                                           {70, 600, 70, 700}, {250, 600, 250, 700}, {400, 600, 400, 700}});
    std::string xlsx = Converted(service, "statement.pdf", PagesPdf({{page, ""}, {ruled, ""}}), "pdf-to-excel");
    ASSERT_EQ(xlsx.rfind("PK", 0), 0u);
    std::string folder = MakeScratchDir("pdf-to-excel-amounts");
    WriteAll(folder + "/book.xlsx", xlsx);
    // The cells as LibreOffice reads them: flat OpenDocument names each cell's value type.
    ASSERT_EQ(RunIn(folder, "HOME='" + folder + "' timeout 300 soffice -env:UserInstallation=file://" + folder +
                                "/profile --headless --norestore --convert-to fods book.xlsx"),
              0);
    const std::string cells = ReadAll(folder + "/book.fods");
    // The type LibreOffice gives the cell whose value this is ("" when no cell has it).
    const auto typeOf = [&cells](const std::string& value) {
        const size_t at = cells.find("office:value=\"" + value + "\"");
        const size_t type = at == std::string::npos ? at : cells.rfind("office:value-type=\"", at);
        return type == std::string::npos ? std::string() : cells.substr(type + 19, cells.find('"', type + 19) - type - 19);
    };
    const std::pair<const char*, const char*> expected[] = {
        {"1234", "currency"}, {"-0.12", "percentage"}, {"123", "currency"},      {"-1234", "currency"},
        {"0.125", "percentage"}, {"1234.5", "currency"}, {"500", "currency"}, {"-7.25", "currency"},
        {"45.93", "currency"}, {"566.04", "currency"}};
    for (const auto& [value, type] : expected)
        EXPECT_EQ(typeOf(value), type) << value;
    std::vector<std::string> shown = SheetsAsCsv(xlsx, "pdf-to-excel-amounts-shown", 2);
    ASSERT_EQ(shown.size(), 2u) << "LibreOffice did not read the workbook";
    // The lone sign joined the amount beside it; its own cell is left empty.
    EXPECT_EQ(shown[0], "Item,Amount,,Change,Fee\nRent,\"1,234 \xC2\xA5\",,-12%,$123\n"
                        "Refund,\"(1,234) \xC2\xA5\",,12.5%,\"\xC2\xA5 1,234.50\"\nDeposit,,\xC2\xA5" "500.00,-$7.25,45.93 \xC2\xA5\n");
    EXPECT_EQ(shown[1], "Item,Amount\nRent,566.04 \xC2\xA5\nFee,33.96\n");
}

TEST(ServiceConvert, NonceAndStoredFileServeOneTask) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    Reply ticket = service.Get(service.ApiPath("/api/oss/clientToken?ext=pdf"));
    const Json::Value& t = ticket.json["data"];
    Reply upload = service.PostMultipartUrl(t["host"].asString(),
                                            {{"OSSAccessKeyId", t["ossaccessKeyId"].asString()},
                                             {"policy", t["policy"].asString()},
                                             {"signature", t["signature"].asString()},
                                             {"callback", t["callback"].asString()},
                                             {"key", t["key"].asString()}},
                                            "a.pdf", TextPdf("a"));
    std::string object = upload.json["object"].asString();
    std::string nonce = service.Get(service.ApiPath("/api/dispatchTask/getNonceStr")).json["data"].asString();
    auto body = [&](const std::string& n) {
        return "{\"fileInfoList\":[{\"ext\":\"pdf\",\"filename\":\"" + object + "\",\"key\":\"" + object +
               "\",\"size\":10}],\"nonceStr\":\"" + n + "\",\"operateType\":\"pdf-to-text\"}\n";
    };
    EXPECT_TRUE(service.PostJson("/api/dispatchTask/convert", body(nonce)).Successful());
    EXPECT_FALSE(service.PostJson("/api/dispatchTask/convert", body(nonce)).Successful());
    std::string fresh = service.Get(service.ApiPath("/api/dispatchTask/getNonceStr")).json["data"].asString();
    EXPECT_FALSE(service.PostJson("/api/dispatchTask/convert", body(fresh)).Successful());
    EXPECT_FALSE(service.PostJson("/api/dispatchTask/convert", body("")).Successful());
    // The same upload form does not store a second file.
    Reply again = service.PostMultipartUrl(t["host"].asString(),
                                           {{"OSSAccessKeyId", t["ossaccessKeyId"].asString()},
                                            {"policy", t["policy"].asString()},
                                            {"signature", t["signature"].asString()},
                                            {"callback", t["callback"].asString()},
                                            {"key", t["key"].asString()}},
                                           "a.pdf", TextPdf("b"));
    EXPECT_EQ(again.status, 403);
}

TEST(ServiceConvert, OlderConverterInterfaceReportsWhatItCannotDo) {
    ServiceWithoutOutsideConverters bare;
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    Reply upload = service.PostMultipartUrl(service.Base() + "/orvend-api/PCApi/pc/api/converter/ocr2pdf",
                                            {{"identifier", "AA-BB-CC-DD-EE-FF"}, {"languages", "English,"}},
                                            "letter.pdf", TextPdf("x"));
    ASSERT_EQ(upload.json["status"].asInt(), 1) << upload.body;
    std::string key = upload.json["data"]["signature"].asString() + "-" + upload.json["data"]["timeStamp"].asString();
    Reply result = service.Get(service.ApiPath("/PCApi/pc/api/converter/result?signature=" + key));
    EXPECT_EQ(result.json["status"].asInt(), 3);
    EXPECT_NE(result.json["message"].asString().find("Tesseract"), std::string::npos);
    Reply download = service.Get(service.ApiPath("/PCApi/pc/api/converter/download?fileName=Unknow&signature=" + key +
                                                 "&deleteAfter=0"));
    EXPECT_NE(download.status, 200);

    // A signed-in upload belongs to its account: another token does not see it.
    std::string alice = service.SignInWithCode("alice@example.org")["token"].asString();
    std::string bob = service.SignInWithCode("bob@example.org")["token"].asString();
    Reply owned = service.PostMultipartUrl(service.Base() + "/orvend-api/PCApi/pc/api/converter/ocr2pdf",
                                           {{"identifier", "AA-BB-CC-DD-EE-FF"}, {"languages", "English,"},
                                            {"token", alice}},
                                           "scan.pdf", TextPdf("y"));
    ASSERT_EQ(owned.json["status"].asInt(), 1) << owned.body;
    std::string ownedKey = owned.json["data"]["signature"].asString();
    EXPECT_EQ(service.Get(service.ApiPath("/PCApi/pc/api/converter/result?signature=" + ownedKey), {{"token", bob}})
                  .json["status"].asInt(),
              403);
    EXPECT_EQ(service.Get(service.ApiPath("/PCApi/pc/api/converter/result?signature=" + ownedKey), {{"token", alice}})
                  .json["status"].asInt(),
              3);
    // A token that is not valid stops the upload with 401.
    Reply refused = service.PostMultipartUrl(service.Base() + "/orvend-api/PCApi/pc/api/converter/pdf2word",
                                             {{"identifier", "x"}, {"token", "not-a-token"}}, "a.pdf", TextPdf("z"));
    EXPECT_EQ(refused.json["status"].asInt(), 401);
}

} // namespace
} // namespace orvend::test

namespace orvend::test {
namespace {

TEST(ServiceConvert, ConversionFilesGoAfterTheirKeepingTime) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    std::string id = StartTask(service, "letter.pdf", TextPdf("kept for a while"), "pdf-to-text");
    Json::Value done = WaitForTask(service, id);
    ASSERT_EQ(done["taskStatus"]["code"].asInt(), 2);
    std::string url = done["url"].asString();
    Json::Value session = service.SignInWithCode("keep@example.org");
    std::string document = service.UploadDocument(session["token"].asString(), "mine.pdf", "cloud content");
    ASSERT_FALSE(document.empty());
    service.Stop();

    // Started again with no keeping time, the service clears the conversion's files at once; the
    // cloud document and the session stay.
    ServiceProcess again({"--keep-conversion-hours=0"}, service.DataDir());
    ASSERT_TRUE(again.Start());
    EXPECT_FALSE(again.Get(again.ApiPath("/api/dispatchTask/info?taskId=" + id)).Successful());
    std::string path = url.substr(url.find("/orvend-api/"));
    EXPECT_EQ(again.Get(path).status, 404);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(again.DataDir() + "/objects")) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
    Reply list = again.Get(again.ApiPath("/api/file/page?current=1&size=200"), {{"Authorization", session["token"].asString()}});
    ASSERT_TRUE(list.Successful());
    EXPECT_EQ(list.json["data"]["result"].size(), 1u);
}

} // namespace
} // namespace orvend::test
