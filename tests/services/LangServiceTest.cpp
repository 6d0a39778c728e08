/*
 * Tests the language service, which answers a section and a text id from an enciphered XML file
 * and falls back to a built-in Chinese table. The fixture points the data folder at a scratch
 * directory, where tests put files enciphered as the service expects them. InitLanguage then picks
 * the language from the settings or the desktop, LoadLanguage takes an id directly, and
 * LoadLangString shows which source answered. The loaded language, the settings and the
 * environment outlive a test, so the fixture resets them around each one. The tests of shipped
 * files read what the build put below ORVEND_BINARY_DIR instead.
 */
#include "services/SettingsFixture.h"

#include "services/BuiltinStringTable.h"
#include "services/LangFileKey.h"
#include "services/LangService.h"
#include "engine/IPD_XmlElement.h"
#include "engine/PDSDK_Crypto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

const QString kLanSection = QStringLiteral("CmnSettings\\Lan");

// Lets a unique_ptr give an element back through Release instead of delete. Holders own the root
// of a parsed tree; elements found inside it are used as plain pointers while the root is held.
struct XmlRelease {
    void operator()(IPD_XmlElement* element) const
    {
        if (element)
            element->Release();
    }
};
using XmlHolder = std::unique_ptr<IPD_XmlElement, XmlRelease>;

// Takes the bytes by value because the cipher call works in place; the caller's array stays as it
// was. The data length counts bytes and the key length UTF-16 units. A char array passed in is
// converted up to its terminator, which therefore does not end up in the file.
QByteArray Encipher(QByteArray bytes, const QString& key)
{
    PDSDK_ArcFourCryptBlock(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                            reinterpret_cast<const char16_t*>(key.utf16()), static_cast<int>(key.size()));
    return bytes;
}

QString DefaultKey()
{
    return QString::fromUtf16(kDefaultLangFileKey, kDefaultLangFileKeyLength);
}

// A small English file: 33978 translated, 34135 empty, 33912 with escapes, 12345 only here.
const char kEnglishXml[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<Lang>\n"
                           "  <OrvendPDF><Strings>\n"
                           "    <String id=\"33978\" text=\"Encrypted\"/>\n"
                           "    <String id=\"34135\" text=\"\"/>\n"
                           "    <String id=\"33912\" text=\"A\\tB\\nC\"/>\n"
                           "    <String id=\"34073\" text=\"A\\xB\\tC\"/>\n"
                           "    <String id=\"12345\" text=\"Only in the file\"/>\n"
                           "  </Strings></OrvendPDF>\n"
                           "</Lang>\n";

class LangServiceTest : public SettingsFixture {
protected:
    // FreeLanguage drops texts that an earlier test loaded or read ahead. The folder name ends in
    // a slash because paths are formed by plain appending, as in m_dataDir + "lang/en_us".
    void SetUp() override
    {
        SettingsFixture::SetUp();
        FreeLanguage();
        m_previousDataDir = qgetenv("ORVEND_DATA_DIR");
        m_dataDir = QString::fromStdString(orvend::test::MakeScratchDir("data-")) + u'/';
        qputenv("ORVEND_DATA_DIR", m_dataDir.toUtf8());
    }
    // Undoes SetUp in reverse: the language and its stored id are reset while the settings fixture
    // is still set up, and the base class is torn down last.
    void TearDown() override
    {
        FreeLanguage();
        SaveLanguageSetting(0);
        qputenv("ORVEND_DATA_DIR", m_previousDataDir);
        SettingsFixture::TearDown();
    }

    // Code "en_us" gives lang/en_us/lang_en_us.xml below the data folder. Opening for writing
    // truncates, so a second call replaces the earlier file, and the file is closed on return. A
    // failed ASSERT here leaves only this helper, not the calling test.
    void PutLanguageFile(const QString& code, const QByteArray& bytes)
    {
        const QString dir = m_dataDir + QStringLiteral("lang/") + code;
        ASSERT_TRUE(QDir().mkpath(dir));
        QFile file(dir + QStringLiteral("/lang_") + code + QStringLiteral(".xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void PutEnglishFile() { PutLanguageFile(QStringLiteral("en_us"), Encipher(kEnglishXml, DefaultKey())); }
    // Writes the raw text past SaveLanguageSetting, so tests can store values that function would
    // not produce, such as "12x34".
    static void StoreLanguageId(const char* stored)
    {
        CAppSettings().WriteString(kLanSection, QStringLiteral("lang_id"), QString::fromLatin1(stored));
    }
    static QString StoredLanguageId() { return CAppSettings().GetString(kLanSection, QStringLiteral("lang_id")); }

    QString m_dataDir;

private:
    QByteArray m_previousDataDir;
};

TEST_F(LangServiceTest, BuiltInTextsServeWithoutALanguageFile)
{
    EXPECT_EQ(LoadLangString("OrvendPDF", 33978), QStringLiteral("加密"));
    EXPECT_EQ(LoadLangString("OrvendPDF", 57344), QStringLiteral("OrvendPDF"));
    // The built-in table is looked up by id alone, so an unknown section still gets its text.
    EXPECT_EQ(LoadLangString("AnySection", 34171), QStringLiteral("纵向\n横向"));
    EXPECT_EQ(LoadLangString("OrvendPDF", 34446), QStringLiteral("此文件已被移动或删除。\r\n是否要从最近列表中删除？"));
    EXPECT_EQ(LoadLangString("OrvendPDF", 12345), QString());
}

TEST_F(LangServiceTest, TheViewHistoryItemsSayViewNotPicture)
{
    // The page view's menu steps back and forth through the views shown, not through pictures.
    EXPECT_EQ(LoadLangString("OrvendPDF", 32856), QStringLiteral("下一视图"));
    EXPECT_EQ(LoadLangString("OrvendPDF", 32857), QStringLiteral("上一视图"));
}

TEST(LangUnescape, OnlyTabAndLineFeedEscapesAreReplaced)
{
    // The first escape other than tab or line feed ends the replacing, and the rest stays as
    // written. In A\nB\xC\n the first \n becomes a line feed, but the one after \x does not. A
    // doubled backslash counts as such an escape too, which is why the n after it is left alone.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"A\\tB\\nC", "A\tB\nC"}, {"A\\xB\\tC", "A\\xB\\tC"},   {"A\\nB\\xC\\n", "A\nB\\xC\\n"},
        {"end\\", "end\\"},       {"\\n\\n", "\n\n"},           {"", ""},
        {"\\\\n", "\\\\n"},       {"no escapes", "no escapes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnescapeLangText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST_F(LangServiceTest, StoredIdIsReadUpToTheFirstNonDigit)
{
    EXPECT_EQ(GetLanguageSetting(), 0);  // unset
    // "12x34" is read as 12, and text without a leading digit as 0. 99999 does not fit 16 bits and
    // gives 0, not the wrapped value 34463.
    const struct {
        const char* stored;
        uint16_t id;
    } cases[] = {{"10d", 10}, {"7", 7}, {"0d", 0}, {"12x34", 12}, {"abc", 0}, {"", 0}, {"99999d", 0}};
    for (const auto& c : cases) {
        StoreLanguageId(c.stored);
        EXPECT_EQ(GetLanguageSetting(), c.id) << c.stored;
    }
    // Saving adds the "d" suffix and changes the current id at once, without any file being
    // loaded. A failed load, in contrast, can leave the current id at 0 while the stored one
    // stays.
    SaveLanguageSetting(15);
    EXPECT_EQ(StoredLanguageId(), QStringLiteral("15d"));
    EXPECT_EQ(GetCurrentLanguageId(), 15);
}

TEST_F(LangServiceTest, LanguageTableNamesFileAndFolder)
{
    EXPECT_EQ(GetLanguageFileName(10), QStringLiteral("lang_en_us.xml"));
    EXPECT_EQ(GetLanguageFileName(39), QStringLiteral("lang_en_in.xml"));
    // The table's ids run from 1 to 39; 0 and 40 are the first ids outside it on either side.
    EXPECT_EQ(GetLanguageFileName(0), QString());
    EXPECT_EQ(GetLanguageFileName(40), QString());
    EXPECT_EQ(GetLanguageFilePath(10), m_dataDir + QStringLiteral("lang/en_us/lang_en_us.xml"));
    EXPECT_EQ(GetLanguageFilePath(99), QString());
    EXPECT_EQ(GetLanguageFilePath(0), QString());
    for (uint16_t id = 1; id <= 39; ++id) {
        const QString name = GetLanguageFileName(id);
        ASSERT_TRUE(name.startsWith(QStringLiteral("lang_")) && name.endsWith(QStringLiteral(".xml"))) << id;
        // Takes off "lang_" (5 characters) and ".xml" (4): "lang_en_us.xml" has 14 characters, so
        // mid(5, 5) gives "en_us", which must also be the folder's name.
        const QString code = name.mid(5, name.size() - 9);
        EXPECT_EQ(GetLanguageFilePath(id), m_dataDir + QStringLiteral("lang/") + code + u'/' + name) << id;
    }
}

TEST_F(LangServiceTest, StoredEnglishLoadsTheEnglishFile)
{
    PutEnglishFile();
    StoreLanguageId("10d");
    InitLanguage();
    EXPECT_EQ(GetCurrentLanguageId(), 10);
    EXPECT_EQ(StoredLanguageId(), QStringLiteral("10d"));
    EXPECT_EQ(LoadLangString("OrvendPDF", 33978), QStringLiteral("Encrypted"));
    EXPECT_EQ(LoadLangString("orvendpdf", 33978), QStringLiteral("Encrypted"));  // section ignores case
    // This id is not in the built-in table, so the file can add texts and not just translate
    // existing ones.
    EXPECT_EQ(LoadLangString("OrvendPDF", 12345), QStringLiteral("Only in the file"));
}

TEST_F(LangServiceTest, UnknownOrMissingLanguageFallsBack)
{
    // Not in the table and none store 0; a language whose file is missing (no German file) keeps
    // the user's choice for the start that finds the file again.
    const struct {
        const char* stored;
        const char* storedAfter;
    } cases[] = {{"99d", "0d"}, {"0d", "0d"}, {"15d", "15d"}};
    for (const auto& c : cases) {
        FreeLanguage();
        // With an English file in place, the Chinese text expected below shows that the fallback
        // is the built-in table and not another language's file.
        PutEnglishFile();
        StoreLanguageId(c.stored);
        InitLanguage();
        EXPECT_EQ(GetCurrentLanguageId(), 0) << c.stored;
        EXPECT_EQ(StoredLanguageId(), QString::fromLatin1(c.storedAfter)) << c.stored;
        EXPECT_EQ(LoadLangString("OrvendPDF", 33978), QStringLiteral("加密")) << c.stored;
    }
}

TEST_F(LangServiceTest, AFileThatComesBackIsUsedAgain)
{
    StoreLanguageId("10d");
    InitLanguage();  // no English file yet
    ASSERT_EQ(GetCurrentLanguageId(), 0);
    // The setting is not written again: the failed start left "10d" stored, and that lets the next
    // InitLanguage find the file.
    PutEnglishFile();
    InitLanguage();
    EXPECT_EQ(GetCurrentLanguageId(), 10);
    EXPECT_EQ(LoadLangString("OrvendPDF", 33978), QStringLiteral("Encrypted"));
}

TEST_F(LangServiceTest, StartUpTakesTheTextsReadAheadOnceAndOnlyForTheirFile)
{
    // The file read ahead is changed afterwards: what a loading shows tells whether it took the
    // texts read ahead ("Encrypted") or read the file ("Changed").
    const QByteArray changed = QByteArray(kEnglishXml).replace("\"Encrypted\"", "\"Changed\"");
    const QString elsewhere = QString::fromStdString(orvend::test::MakeScratchDir("other-data-")) + u'/';
    // In the second case the folder read ahead holds "Encrypted", but the loading is for
    // m_dataDir, so those texts must not be used. In the third, FreeLanguage discards them before
    // the loading.
    const struct {
        const char* name;
        QString aheadFolder;
        bool freedBetween;
        const char* first;
    } cases[] = {
        {"read ahead in the data folder", m_dataDir, false, "Encrypted"},
        {"read ahead in another folder", elsewhere, false, "Changed"},
        {"let go of before the loading", m_dataDir, true, "Changed"},
    };
    for (const auto& c : cases) {
        // Clears what the previous round left; the English file is then written anew because that
        // round ended with the changed one.
        FreeLanguage();
        StoreLanguageId("10d");
        PutEnglishFile();
        ASSERT_TRUE(QDir().mkpath(elsewhere + QStringLiteral("lang/en_us")));
        // QFile::copy does not overwrite, so without this the copy would fail from the second
        // round on.
        QFile::remove(elsewhere + QStringLiteral("lang/en_us/lang_en_us.xml"));
        ASSERT_TRUE(QFile::copy(m_dataDir + QStringLiteral("lang/en_us/lang_en_us.xml"),
                                elsewhere + QStringLiteral("lang/en_us/lang_en_us.xml")));
        ReadLanguageAhead(c.aheadFolder);
        PutLanguageFile(QStringLiteral("en_us"), Encipher(changed, DefaultKey()));
        if (c.freedBetween)
            FreeLanguage();
        InitLanguage();
        EXPECT_EQ(GetCurrentLanguageId(), 10) << c.name;
        EXPECT_EQ(LoadLangString("OrvendPDF", 33978), QString::fromLatin1(c.first)) << c.name;
        // An id that only the file has shows that the loading got the file's whole set of texts,
        // whichever way it came.
        EXPECT_EQ(LoadLangString("OrvendPDF", 12345), QStringLiteral("Only in the file")) << c.name;
        // Spent by that loading: the next one reads the file.
        FreeLanguage();
        InitLanguage();
        EXPECT_EQ(LoadLangString("OrvendPDF", 33978), QStringLiteral("Changed")) << c.name;
    }
}

TEST_F(LangServiceTest, TheReadAheadFollowsTheLanguageAStartLoads)
{
    // No language stored: the desktop's, as InitLanguage chooses it; stored: that one.
    PutEnglishFile();
    PutLanguageFile(QStringLiteral("de_de"), Encipher(QByteArray(kEnglishXml).replace("Encrypted", "Verschluesselt"),
                                                      DefaultKey()));
    const QByteArray previousLanguage = qgetenv("LANGUAGE");
    // With no id stored, the desktop language decides; de_DE must lead to id 15, whose files use
    // the code de_de.
    qputenv("LANGUAGE", "de_DE");
    CAppSettings().DeleteValue(kLanSection, QStringLiteral("lang_id"));
    ReadLanguageAhead(m_dataDir);
    // A loading that read the file now would show the English text.
    PutLanguageFile(QStringLiteral("de_de"), Encipher(kEnglishXml, DefaultKey()));
    InitLanguage();
    // Put back once InitLanguage has made its choice, as the variable belongs to the whole
    // process. The previous stored id needs no such care because TearDown resets it.
    qputenv("LANGUAGE", previousLanguage);
    EXPECT_EQ(GetCurrentLanguageId(), 15);
    EXPECT_EQ(LoadLangString("OrvendPDF", 33978), QStringLiteral("Verschluesselt"));
}

TEST_F(LangServiceTest, SwitchingToAMissingFileDropsTheEarlierLanguage)
{
    PutEnglishFile();
    LoadLanguage(10);
    ASSERT_EQ(LoadLangString("OrvendPDF", 33978), QStringLiteral("Encrypted"));
    // There is no German file. The failed switch must not leave the English texts in use under the
    // id 0 that is now reported.
    LoadLanguage(15);
    EXPECT_EQ(GetCurrentLanguageId(), 0);
    EXPECT_EQ(LoadLangString("OrvendPDF", 33978), QStringLiteral("加密"));
}

TEST_F(LangServiceTest, EachMissingLevelFallsBackToTheBuiltInText)
{
    PutEnglishFile();
    LoadLanguage(10);
    // An unknown section yields the built-in text, so equality here means that an empty text in
    // the file counts as missing. The next check pins down what that text is.
    EXPECT_EQ(LoadLangString("OrvendPDF", 34135), LoadLangString("Nowhere", 34135));  // empty text
    EXPECT_EQ(LoadLangString("OrvendPDF", 34135),
              QStringLiteral("此文档受保护。请使用权限密码重新打开它后启用打印或编辑。"));
    EXPECT_EQ(LoadLangString("OrvendPDF", 33949), QStringLiteral("合并PDF"));  // id not in file
    EXPECT_EQ(LoadLangString("NoSuchSection", 33978), QStringLiteral("加密"));  // section missing
    EXPECT_EQ(LoadLangString("OrvendPDF", 54321), QString());  // in neither
    EXPECT_EQ(LoadLangString("OrvendPDF", 33912), QStringLiteral("A\tB\nC"));
    EXPECT_EQ(LoadLangString("OrvendPDF", 34073), QStringLiteral("A\\xB\\tC"));

    // The length is the text without its terminator: 3 + 11 + 8 + 12 + 4 = 38 bytes. The section
    // exists but has no "Strings" group.
    XmlHolder noStrings(PDSDK_ParseXmlFromBuf("<L><OrvendPDF><Other/></OrvendPDF></L>", 38));
    ASSERT_TRUE(noStrings);
    EXPECT_EQ(LookupLangText(noStrings.get(), "OrvendPDF", "Strings", QStringLiteral("1")), QString());
    EXPECT_EQ(LookupLangText(nullptr, "OrvendPDF", "Strings", QStringLiteral("1")), QString());
    // The finders accept a null parent and return null, so look-ups can be nested without checking
    // every level.
    EXPECT_EQ(FindXmlChildByTag(nullptr, "x"), nullptr);
    EXPECT_EQ(FindXmlChildById(nullptr, QStringLiteral("1")), nullptr);
}

// The service keeps the file's texts in a table of its own: every look-up it answers is the one
// the parsed file answers, including the cases the file's tree settles by its order.
TEST_F(LangServiceTest, LookUpsFollowTheFileAsParsed)
{
    // The first match settles each level: the first section whose name matches in any case, its
    // first "Strings" group, and the first entry with the id. So ids 2 and 3, which stand in a
    // second group and a later section, are not found. Ids compare as plain decimal text, so "08"
    // is not 8 and " 9" is not 9. The entry's tag does not matter, as Item shows.
    const char xml[] = "<Lang>"
                       "<OrvendPDF><Other><String id=\"1\" text=\"not a text group\"/></Other>"
                       "<Strings>"
                       "<String id=\"7\" text=\"first\"/><String id=\"7\" text=\"second\"/>"
                       "<String id=\"08\" text=\"written with a zero\"/><String id=\" 9\" text=\"spaced\"/>"
                       "<String id=\"x\" text=\"no number\"/><String text=\"no id\"/>"
                       "<String id=\"4294967295\" text=\"largest\"/><String id=\"4294967296\" text=\"too large\"/>"
                       "<Item id=\"5\" text=\"any tag &amp; \\tescaped\"/><String id=\"6\" text=\"\"/>"
                       "</Strings><Strings><String id=\"2\" text=\"second group\"/></Strings></OrvendPDF>"
                       "<orvendpdf><Strings><String id=\"3\" text=\"a later section\"/></Strings></orvendpdf>"
                       "<Empty/><Edt><Strings><String id=\"7\" text=\"other section\"/></Strings></Edt>"
                       "</Lang>";
    PutLanguageFile(QStringLiteral("en_us"), Encipher(xml, DefaultKey()));
    LoadLanguage(10);
    // A separate parse of the same file, so the service's table can be compared with the tree it
    // was made from.
    XmlHolder tree(LoadLanguageXml(GetLanguageFilePath(10)));
    ASSERT_NE(tree, nullptr);
    // Id 0 guards against reading "x" or an absent id as zero. 4294967295 is the largest 32-bit
    // value; the entry one above it must not wrap round to 0 either.
    const struct {
        const char* section;
        unsigned id;
        const char* text;  // what the service answers; null: the built-in text
    } cases[] = {
        {"OrvendPDF", 7, "first"},     {"ORVENDPDF", 7, "first"},  {"Edt", 7, "other section"},
        {"OrvendPDF", 1, nullptr},     {"OrvendPDF", 2, nullptr},  {"OrvendPDF", 3, nullptr},
        {"OrvendPDF", 8, nullptr},     {"OrvendPDF", 9, nullptr},  {"OrvendPDF", 0, nullptr},
        {"OrvendPDF", 4294967295u, "largest"},
        {"OrvendPDF", 5, "any tag & \tescaped"}, {"OrvendPDF", 6, nullptr}, {"Empty", 7, nullptr},
        {"Nowhere", 7, nullptr},
    };
    for (const auto& c : cases) {
        const QString expected = c.text ? QString::fromUtf8(c.text) : CBuiltinStringTable::Instance().Text(c.id);
        EXPECT_EQ(LoadLangString(c.section, c.id), expected) << c.section << " " << c.id;
        const QString fromTree = LookupLangText(tree.get(), c.section, "Strings", QString::number(c.id));
        // LookupLangText reports a missing or empty text as an empty string and knows no built-in
        // table, so the service's fallback is repeated here before comparing.
        EXPECT_EQ(fromTree.isEmpty() ? CBuiltinStringTable::Instance().Text(c.id) : fromTree, expected)
            << c.section << " " << c.id;
    }
}

// English, German and Chinese as shipped: the service answers every text of each file as the
// parsed file does, in both sections.
TEST_F(LangServiceTest, ShippedFilesAnswerEveryTextAsParsed)
{
    // Replaces the scratch folder from SetUp with the built files; TearDown restores the variable.
    qputenv("ORVEND_DATA_DIR", QByteArrayLiteral(ORVEND_BINARY_DIR "/share/orvendpdf/"));
    for (uint16_t language : {10, 15, 6}) {
        LoadLanguage(language);
        ASSERT_EQ(GetCurrentLanguageId(), language);
        XmlHolder tree(LoadLanguageXml(GetLanguageFilePath(language)));
        ASSERT_NE(tree, nullptr) << language;
        int texts = 0;
        for (const char* section : {"OrvendPDF", "OrvPDFEdt"}) {
            IPD_XmlElement* group = FindXmlChildByTag(FindXmlChildByTag(tree.get(), section), "Strings");
            ASSERT_NE(group, nullptr) << language << " " << section;
            for (int i = 0; i < group->CountChildren(); ++i) {
                // Passing the id through a number turns an entry without a numeric id into 0, and
                // the look-up then has to find a text for "0" or the test stops.
                const unsigned id = QByteArray(group->GetChild(i)->GetAttrString("id")).toUInt();
                const QString text = LookupLangText(tree.get(), section, "Strings", QString::number(id));
                ASSERT_FALSE(text.isEmpty()) << language << " " << section << " " << id;
                EXPECT_EQ(LoadLangString(section, id), text) << language << " " << section << " " << id;
                ++texts;
            }
        }
        // Guards against a loop that passes because it had next to nothing to compare.
        EXPECT_GT(texts, 1000) << language;
    }
    // The Chinese file, id 6, was loaded last, and it still names English in English.
    EXPECT_EQ(LoadLangString("OrvendPDF", 62000), QStringLiteral("English"));
}

TEST_F(LangServiceTest, UnreadableFilesGiveNoTree)
{
    const QString path = m_dataDir + QStringLiteral("lang/en_us/lang_en_us.xml");
    EXPECT_EQ(LoadLanguageXml(path), nullptr);  // missing
    PutLanguageFile(QStringLiteral("en_us"), QByteArray());
    EXPECT_EQ(LoadLanguageXml(path), nullptr);  // empty
    PutLanguageFile(QStringLiteral("en_us"), QByteArray(kEnglishXml));
    EXPECT_EQ(LoadLanguageXml(path), nullptr);  // not enciphered: garbage once deciphered
    PutLanguageFile(QStringLiteral("en_us"), Encipher("<Lang><OrvendPDF>", DefaultKey()));
    EXPECT_EQ(LoadLanguageXml(path), nullptr);  // malformed
    PutEnglishFile();
    // The same path now loads, so the null results above came from the contents and not from a
    // wrong path.
    XmlHolder root(LoadLanguageXml(path));
    EXPECT_NE(root, nullptr);
}

TEST_F(LangServiceTest, KeyComesFromTheSettings)
{
    const QString otherKey = QStringLiteral("AnotherKey4567");
    PutLanguageFile(QStringLiteral("en_us"), Encipher(kEnglishXml, otherKey));
    const QString path = GetLanguageFilePath(10);
    EXPECT_EQ(LoadLanguageXml(path), nullptr);
    CAppSettings().WriteString(kLanSection, QStringLiteral("lang_key"), otherKey);
    // Nothing is reinitialised between the two loads: the key is looked up in the settings when a
    // file is loaded.
    XmlHolder root(LoadLanguageXml(path));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(LookupLangText(root.get(), "OrvendPDF", "Strings", QStringLiteral("33978")), QStringLiteral("Encrypted"));
}

TEST_F(LangServiceTest, WorkerThreadsReadTextsWhileTheLanguageChanges)
{
    PutEnglishFile();
    LoadLanguage(10);
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 6; ++t) {
        // The workers just count mismatches, and the test thread judges the sum after the join.
        // Six threads with 2000 rounds of two look-ups make 24000 reads against the reloads below.
        workers.emplace_back([&wrong] {
            for (int i = 0; i < 2000; ++i) {
                const QString text = LoadLangString("OrvendPDF", 33978);
                // Both texts are right: between FreeLanguage and LoadLanguage the built-in one
                // answers. An empty or mixed text would mean that a reader saw a half-changed
                // state.
                if (text != QStringLiteral("Encrypted") && text != QStringLiteral("加密"))
                    ++wrong;
                // This id is not in the file, so its answer must stay the same whether or not a
                // language is loaded.
                if (LoadLangString("OrvendPDF", 33949) != QStringLiteral("合并PDF"))
                    ++wrong;
            }
        });
    }
    // Replacing the tree while workers read must be safe too.
    for (int i = 0; i < 20; ++i) {
        FreeLanguage();
        LoadLanguage(10);
    }
    // Joining first makes the final count complete, and a thread still joinable when the vector is
    // destroyed would end the process.
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(wrong.load(), 0);
}

// The files the build makes from resources/lang: both decipher with the default key, and
// English has a non-empty text for every id of the built-in table.
TEST_F(LangServiceTest, ShippedLanguageFilesCoverTheBuiltInTable)
{
    const QString built = QStringLiteral(ORVEND_BINARY_DIR "/share/orvendpdf/lang/");
    XmlHolder english(LoadLanguageXml(built + QStringLiteral("en_us/lang_en_us.xml")));
    XmlHolder chinese(LoadLanguageXml(built + QStringLiteral("zh_cn/lang_zh_cn.xml")));
    ASSERT_NE(english, nullptr);
    ASSERT_NE(chinese, nullptr);
    const CBuiltinStringTable& table = CBuiltinStringTable::Instance();
    // Without a well-filled table the loop below would check little and still pass.
    ASSERT_GT(table.Size(), 500u);
    for (unsigned id : table.Ids()) {
        const QString key = QString::number(id);
        EXPECT_FALSE(LookupLangText(english.get(), "OrvendPDF", "Strings", key).isEmpty()) << id;
        // The Chinese file repeats the built-in texts (its only escapes are tab and line feed).
        QString builtIn = table.Text(id);
        // Built-in texts break lines with carriage return and line feed, as id 34446 does, while
        // the file's escapes can express just the line feed. Taking out the carriage returns makes
        // the two comparable.
        builtIn.remove(u'\r');
        EXPECT_EQ(LookupLangText(chinese.get(), "OrvendPDF", "Strings", key), builtIn) << id;
    }
    EXPECT_EQ(LookupLangText(english.get(), "OrvPDFEdt", "Strings", QStringLiteral("142")), QStringLiteral("Left"));
}

TEST_F(LangServiceTest, EnglishSpeaksNoChineseButTheNamesOfLanguages)
{
    XmlHolder english(
        LoadLanguageXml(QStringLiteral(ORVEND_BINARY_DIR "/share/orvendpdf/lang/en_us/lang_en_us.xml")));
    ASSERT_NE(english, nullptr);
    const auto hasHan = [](const QString& text) {
        // The range runs from the CJK punctuation through kana to the unified ideographs, so a
        // stray Chinese full stop counts as well as a character.
        for (QChar c : text)
            if (c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF)
                return true;
        return false;
    };
    for (unsigned id : CBuiltinStringTable::Instance().Ids()) {
        const QString text = LookupLangText(english.get(), "OrvendPDF", "Strings", QString::number(id));
        // The bounds are inclusive; these entries are exempt because a language's own name may be
        // written in Chinese characters, as 62007 is below.
        const bool languageName = id >= 62000 && id <= 62020;  // each language named in itself
        EXPECT_FALSE(hasHan(text) && !languageName) << id << " " << text.toStdString();
    }
    // The language menu's names are the same whatever the language.
    EXPECT_EQ(LookupLangText(english.get(), "OrvendPDF", "Strings", QStringLiteral("62007")),
              QStringLiteral("简体中文"));
    EXPECT_EQ(LookupLangText(english.get(), "OrvendPDF", "Strings", QStringLiteral("62000")), QStringLiteral("English"));
}

}  // namespace
