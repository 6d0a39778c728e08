// The invoice spreadsheet: the export dialog's columns in, a real .xlsx back through its address.
#include "common/ServiceProcess.h"

#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace orvend::test {
namespace {

// One member of the workbook's zip, read with Python's zipfile (the test's own reader).
std::string ZipMember(const std::string& zipPath, const std::string& member) {
    std::string command = "python3 -c \"import sys,zipfile;sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2])"
                          ".decode('utf-8'))\" '" + zipPath + "' '" + member + "'";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
        pclose(pipe);
    }
    return out;
}

TEST(ServiceExcel, ColumnsBecomeASpreadsheet) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string body =
        "[{\"header\":\"开票日期\",\"value\":[\"2023-05-06\",\" \"]},"
        "{\"header\":\"价税总计\",\"value\":[\"100.00\",\"6.60\"]}]\n";
    Reply reply = service.PostJson("/api/excel", body); // sent without a token
    ASSERT_TRUE(reply.Successful()) << reply.body;
    std::string url = reply.json["data"].asString();
    ASSERT_EQ(url.rfind(service.Base() + "/", 0), 0u) << url;
    Reply file = service.GetUrl(url);
    ASSERT_EQ(file.status, 200);
    ASSERT_EQ(file.body.substr(0, 2), "PK");
    std::string path = MakeScratchDir("excel") + "/invoices.xlsx";
    std::ofstream(path, std::ios::binary) << file.body;
    // The sheet is written row by row, each text in its cell (inline strings), so that a large
    // one never sits in the service's memory whole.
    std::string sheet = ZipMember(path, "xl/worksheets/sheet1.xml");
    for (const char* text : {"开票日期", "价税总计", "2023-05-06", "100.00", "6.60"})
        EXPECT_NE(sheet.find(text), std::string::npos) << text;
    EXPECT_NE(sheet.find("r=\"B3\""), std::string::npos); // two rows below the headers
    // LibreOffice reads it as written (its CSV in UTF-8: character set 76).
    std::string folder = path.substr(0, path.rfind('/'));
    std::string convert = "cd '" + folder + "' && soffice -env:UserInstallation=file://" + folder +
                          "/profile --headless --norestore --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' invoices.xlsx > /dev/null 2>&1";
    ASSERT_EQ(std::system(convert.c_str()), 0);
    std::ifstream csv(folder + "/invoices.csv");
    std::string rows((std::istreambuf_iterator<char>(csv)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rows, "开票日期,价税总计\n2023-05-06,100.00\n ,6.60\n");
}

// A number column's decimals are numbers with two decimals, which a spreadsheet adds up; what is
// no plain decimal stays text.
TEST(ServiceExcel, NumberColumnsHoldNumbers) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    const std::string body =
        "[{\"header\":\"价税合计\",\"number_format\":\"0.00\",\"value\":[\"100.00\",\"6.6\",\"12.3x\",\" \"]}]\n";
    Reply reply = service.PostJson("/api/excel", body);
    ASSERT_TRUE(reply.Successful()) << reply.body;
    Reply file = service.GetUrl(reply.json["data"].asString());
    ASSERT_EQ(file.status, 200);
    std::string path = MakeScratchDir("excel-numbers") + "/invoices.xlsx";
    std::ofstream(path, std::ios::binary) << file.body;
    std::string sheet = ZipMember(path, "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<v>100</v>"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<v>6.6</v>"), std::string::npos) << sheet;
    // The sheet is written row by row, its texts inline in the cells.
    EXPECT_NE(sheet.find("12.3x"), std::string::npos) << sheet;
    EXPECT_EQ(sheet.find("100.00"), std::string::npos) << sheet;
    EXPECT_NE(ZipMember(path, "xl/styles.xml").find("formatCode=\"0.00\""), std::string::npos);
    // LibreOffice reads them as numbers shown with two decimals ("6.6" becomes "6.60"; the CSV
    // holds the cells as shown).
    const std::string dir = MakeScratchDir("excel-office");
    const std::string convert = "HOME='" + dir + "' soffice -env:UserInstallation=file://" + dir +
                                "/profile --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true' --outdir '" + dir + "' '" + path + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(convert.c_str()), 0);
    std::ifstream csv(dir + "/invoices.csv");
    std::string rows((std::istreambuf_iterator<char>(csv)), std::istreambuf_iterator<char>());
    EXPECT_NE(rows.find("100.00\n6.60\n12.3x"), std::string::npos) << rows;
    for (const char* bad : {"[{\"header\":\"h\",\"number_format\":1,\"value\":[\"1\"]}]\n"})
        EXPECT_FALSE(service.PostJson("/api/excel", bad).Successful()) << bad;
}

TEST(ServiceExcel, NoColumnsIsAFailureNotAnEmptyBook) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    for (const char* body : {"null\n", "[]\n", "{\"header\":1}\n", "[{\"header\":\"x\",\"value\":\"y\"}]\n", "not json"}) {
        Reply reply = service.PostJson("/api/excel", body);
        EXPECT_FALSE(reply.Successful()) << body;
        EXPECT_TRUE(reply.json.isObject()) << body;
    }
}

} // namespace
} // namespace orvend::test
