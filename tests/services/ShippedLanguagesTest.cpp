// Every language file the build enciphered (share/orvendpdf/lang/<code>/lang_<code>.xml) is read
// the way the program reads it and checked against the built-in table and the English file: it
// parses, names its language as the language table does, has a non-empty text for every id and
// keeps every placeholder of the text it translates. A fault is reported as "language id: what".
#include "services/SettingsFixture.h"

#include "services/BuiltinStringTable.h"
#include "services/LangFileKey.h"
#include "services/LangService.h"
#include "engine/IPD_XmlElement.h"
#include "engine/PDSDK_Crypto.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <iostream>
#include <memory>
#include <utility>

namespace {

struct ReleaseXml {
    void operator()(IPD_XmlElement* element) const
    {
        if (element)
            element->Release();
    }
};
using HeldXml = std::unique_ptr<IPD_XmlElement, ReleaseXml>;

using SectionAndId = std::pair<QString, QString>;
using Texts = QMap<SectionAndId, QString>;

// Every text of a parsed file, by section and id, unescaped as the service hands it out.
Texts TextsOf(IPD_XmlElement* root)
{
    Texts texts;
    for (int s = 0; s < root->CountChildren(); ++s) {
        IPD_XmlElement* section = root->GetChild(s);
        IPD_XmlElement* strings = FindXmlChildByTag(section, "Strings");
        for (int i = 0; strings && i < strings->CountChildren(); ++i) {
            IPD_XmlElement* item = strings->GetChild(i);
            texts.insert({QString::fromUtf8(section->GetTag()), QString::fromUtf8(item->GetAttrString("id"))},
                         UnescapeLangText(QString::fromUtf8(item->GetAttrString("text"))));
        }
    }
    return texts;
}

// The placeholders a text is formatted with: printf conversions (%s %d %ld %u %.2f, and %%) whose
// order matters, and numbered ones (%1 %2) that a translation may reorder.
struct Placeholders {
    QStringList ordered;
    QStringList numbered;
    bool operator==(const Placeholders&) const = default;
};

Placeholders PlaceholdersOf(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("%(?:(\\d+)|%|[-+ #0]*\\d*(?:\\.\\d+)?(?:hh|h|ll|l|I64|z)?[sdiuxXfgcpS])"));
    Placeholders found;
    for (const QRegularExpressionMatch& match : pattern.globalMatch(text)) {
        if (match.hasCaptured(1))
            found.numbered << match.captured(0);
        else
            found.ordered << match.captured(0);
    }
    found.numbered.sort();
    return found;
}

// A sentence a translation kept word for word from English. Names, file kinds and one-word labels
// ("Google", "Word (.docx)", "Poster") are often rightly the same in other languages; a sentence of
// five words or more is not.
bool IsUntranslatedSentence(const QString& text, const QString& english)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    if (text != english)
        return false;
    int words = 0;
    for (auto it = word.globalMatch(english); it.hasNext(); it.next())
        ++words;
    return words >= 5;
}

// The language table's id for a file name ("lang_de_de.xml" -> 15); 0 when it is not listed.
uint16_t LanguageOfFile(const QString& fileName)
{
    for (uint16_t id = 1; id < 100; ++id)
        if (GetLanguageFileName(id) == fileName)
            return id;
    return 0;
}

// The faults of the language file at path, each "code id: what". reference holds the texts it
// translates (the English file's; for English itself the built-in ones).
QStringList LanguageFileProblems(const QString& path, const Texts& reference)
{
    const QString fileName = QFileInfo(path).fileName();
    const QString code = fileName.mid(5, fileName.size() - 9);
    QStringList problems;
    const auto fault = [&](const QString& id, const QString& what) { problems << code + u' ' + id + QStringLiteral(": ") + what; };
    HeldXml root(LoadLanguageXml(path));
    if (!root) {
        fault(QStringLiteral("-"), QStringLiteral("does not decipher to XML that parses"));
        return problems;
    }
    const uint16_t language = LanguageOfFile(fileName);
    if (language == 0)
        fault(QStringLiteral("-"), QStringLiteral("the file name is not in the language table"));
    if (root->GetAttrInt("id") != language || QString::fromUtf8(root->GetAttrString("name")) != GetLanguageName(language))
        fault(QStringLiteral("root"),
              QStringLiteral("names id %1 \"%2\", the language table %3 \"%4\"")
                  .arg(QString::fromUtf8(root->GetAttrString("id")), QString::fromUtf8(root->GetAttrString("name")))
                  .arg(language)
                  .arg(GetLanguageName(language)));
    const Texts texts = TextsOf(root.get());
    const bool translates = !code.startsWith(QLatin1String("en_"));
    for (auto it = reference.begin(); it != reference.end(); ++it) {
        const QString id = it.key().first == QLatin1String("OrvendPDF") ? it.key().second
                                                                          : it.key().first + u'/' + it.key().second;
        const auto found = texts.find(it.key());
        if (found == texts.end()) {
            fault(id, QStringLiteral("missing"));
        } else if (found->trimmed().isEmpty() && !it->trimmed().isEmpty()) {
            fault(id, QStringLiteral("empty text"));
        } else if (translates && IsUntranslatedSentence(*found, *it)) {
            fault(id, QStringLiteral("left in English (\"%1\")").arg(*found));
        } else if (PlaceholdersOf(*found) != PlaceholdersOf(*it)) {
            const Placeholders want = PlaceholdersOf(*it), have = PlaceholdersOf(*found);
            fault(id, QStringLiteral("placeholders %1 instead of %2 (\"%3\")")
                          .arg((have.ordered + have.numbered).join(u' '), (want.ordered + want.numbered).join(u' '), *found));
        }
    }
    return problems;
}

const QString kBuiltLanguages = QStringLiteral(ORVEND_BINARY_DIR "/share/orvendpdf/lang/");
const char kLanguageSection[] = "OrvendPDF";

// The built-in table's texts, the reference of the English file.
Texts BuiltInTexts()
{
    Texts texts;
    const CBuiltinStringTable& table = CBuiltinStringTable::Instance();
    for (unsigned id : table.Ids())
        texts.insert({QString::fromLatin1(kLanguageSection), QString::number(id)}, table.Text(id));
    return texts;
}

// What every other language translates: every text of the English file, and every built-in id
// (with the built-in text where the English file lacks it, which its own check reports).
Texts EnglishTexts(const QString& path)
{
    Texts texts = BuiltInTexts();
    HeldXml english(LoadLanguageXml(path));
    if (english) {
        const Texts own = TextsOf(english.get());
        for (auto it = own.begin(); it != own.end(); ++it)
            texts.insert(it.key(), it.value());
    }
    return texts;
}

QStringList BuiltLanguageFiles()
{
    QStringList files;
    QDirIterator it(kBuiltLanguages, {QStringLiteral("lang_*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

QByteArray EncipherText(QByteArray bytes)
{
    PDSDK_ArcFourCryptBlock(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                            kDefaultLangFileKey, kDefaultLangFileKeyLength);
    return bytes;
}

class ShippedLanguages : public SettingsFixture {};

TEST_F(ShippedLanguages, EveryBuiltFileIsCompleteAndKeepsThePlaceholders)
{
    const QStringList files = BuiltLanguageFiles();
    ASSERT_TRUE(files.contains(kBuiltLanguages + QStringLiteral("en_us/lang_en_us.xml"))) << files.join(u' ').toStdString();
    ASSERT_TRUE(files.contains(kBuiltLanguages + QStringLiteral("zh_cn/lang_zh_cn.xml"))) << files.join(u' ').toStdString();
    const QString englishPath = kBuiltLanguages + QStringLiteral("en_us/lang_en_us.xml");
    const Texts english = EnglishTexts(englishPath);
    QStringList problems;
    for (const QString& file : files) {
        // The language file's folder is named by its code, as the program looks for it.
        const QString fileName = QFileInfo(file).fileName();
        if (QFileInfo(file).dir().dirName() != fileName.mid(5, fileName.size() - 9))
            problems << file + QStringLiteral(": the folder is not named by the file's code");
        problems << LanguageFileProblems(file, file == englishPath ? BuiltInTexts() : english);
    }
    std::cout << "Checked " << files.size() << " language files\n";
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " faults:\n" << problems.join(u'\n').toStdString();
}

// The check itself: a file with one fault of each kind is reported fault by fault.
TEST_F(ShippedLanguages, TheCheckNamesEachFault)
{
    const Texts reference = {
        {{QStringLiteral("OrvendPDF"), QStringLiteral("1")}, QStringLiteral("Page %d of %d")},
        {{QStringLiteral("OrvendPDF"), QStringLiteral("2")}, QStringLiteral("Open %s in %s")},
        {{QStringLiteral("OrvendPDF"), QStringLiteral("3")}, QStringLiteral("Move %1 to %2")},
        {{QStringLiteral("OrvendPDF"), QStringLiteral("4")}, QStringLiteral("Close")},
        {{QStringLiteral("OrvendPDF"), QStringLiteral("5")}, QStringLiteral("Print %ld copies?")},
        {{QStringLiteral("OrvPDFEdt"), QStringLiteral("6")}, QStringLiteral("Left")},
        {{QStringLiteral("OrvendPDF"), QStringLiteral("7")}, QStringLiteral("Saved")},
        {{QStringLiteral("OrvendPDF"), QStringLiteral("8")}, QStringLiteral("The file could not be written.")},
        {{QStringLiteral("OrvendPDF"), QStringLiteral("9")}, QStringLiteral("Google")},
    };
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<OrvendPDFLanguage id=\"15\" name=\"Deutsch\">\n"
                           " <OrvendPDF><Strings>\n"
                           "  <String id=\"1\" text=\"Seite %d von %d\"/>\n"   // fine
                           "  <String id=\"2\" text=\"%s: %d\"/>\n"            // a conversion changed
                           "  <String id=\"3\" text=\"%2 nach %1\"/>\n"        // numbered ones may move
                           "  <String id=\"4\" text=\"  \"/>\n"                // empty
                           "  <String id=\"5\" text=\"%d Kopien drucken?\"/>\n"  // %ld became %d
                           "  <String id=\"8\" text=\"The file could not be written.\"/>\n"  // English
                           "  <String id=\"9\" text=\"Google\"/>\n"  // a name: fine
                           " </Strings></OrvendPDF>\n"
                           "</OrvendPDFLanguage>\n";  // 6 (another section) and 7 missing
    const QString dir = QString::fromStdString(orvend::test::MakeScratchDir("lang-")) + QStringLiteral("/de_de/");
    ASSERT_TRUE(QDir().mkpath(dir));
    QFile file(dir + QStringLiteral("lang_de_de.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(EncipherText(xml));
    file.close();
    QStringList problems = LanguageFileProblems(file.fileName(), reference);
    for (QString& problem : problems)
        problem = problem.section(u':', 0, 0);  // "code id"
    problems.sort();
    EXPECT_EQ(problems, (QStringList{QStringLiteral("de_de 2"), QStringLiteral("de_de 4"), QStringLiteral("de_de 5"),
                                     QStringLiteral("de_de 7"), QStringLiteral("de_de 8"), QStringLiteral("de_de OrvPDFEdt/6"),
                                     QStringLiteral("de_de root")}));

    // A file that does not decipher to XML is one fault, not a crash.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml);  // not enciphered
    file.close();
    EXPECT_EQ(LanguageFileProblems(file.fileName(), reference).size(), 1);
}

}  // namespace
