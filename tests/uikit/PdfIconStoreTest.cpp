#include "uikit/PdfIconStore.h"

#include "TestIconFiles.h"
#include "common/TestEnvironment.h"
#include "uikit/PdfIcon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using orvend::test::IconPageColor;
using orvend::test::IsColour;

// Every test starts with a cache folder of its own, so the entries it sees are its own.
class PdfIconStoreTest : public testing::Test {
protected:
    static void SetUpTestSuite() { orvend::test::LoadEngineOnce(); }

    void SetUp() override
    {
        m_dir = QString::fromStdString(orvend::test::MakeScratchDir("picture-store")) + "/";
        m_oldCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", (m_dir + "cache").toUtf8());
    }
    void TearDown() override { qputenv("XDG_CACHE_HOME", m_oldCache); }

    QString Icon(int pages, const QString& name = "icon.pdf")
    {
        EXPECT_TRUE(orvend::test::WriteIconPdf(m_dir + name, pages));
        return m_dir + name;
    }

    QStringList Entries() const { return QDir(CPdfIconStore::Folder()).entryList(QDir::Files, QDir::Name); }

    QString OnlyEntry() const
    {
        const QStringList entries = Entries();
        EXPECT_EQ(entries.size(), 1) << entries.join(' ').toStdString();
        return entries.isEmpty() ? QString() : CPdfIconStore::Folder() + "/" + entries.front();
    }

    QString m_dir;
    QByteArray m_oldCache;
};

// The last pixel of an entry is the bottom-right pixel of its last page: painting it black shows
// whether a later load read the entry or rendered the file.
void BlackenLastPixel(const QString& entry)
{
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(file.size() - 4));
    const quint32 black = 0xFF000000;
    file.write(reinterpret_cast<const char*>(&black), 4);
}

TEST_F(PdfIconStoreTest, APictureRenderedOnceIsReadFromTheStoreAfterwards)
{
    const QString path = Icon(3);
    const std::optional<QList<QImage>> rendered = LoadPdfIconPages(path, 20, 20, 4);
    ASSERT_TRUE(rendered.has_value());
    ASSERT_EQ(rendered->size(), 3);
    const QString entry = OnlyEntry();
    ASSERT_FALSE(entry.isEmpty());

    // Read back unchanged: the same pages, pixel for pixel.
    EXPECT_EQ(LoadPdfIconPages(path, 20, 20, 4), rendered);
    BlackenLastPixel(entry);
    const std::optional<QList<QImage>> stored = LoadPdfIconPages(path, 20, 20, 4);
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->size(), 3);
    EXPECT_EQ(stored->at(2).pixel(19, 19), qRgb(0, 0, 0));
    EXPECT_TRUE(IsColour(stored->at(2), IconPageColor(2)));

    // Another size or another page is another entry.
    EXPECT_TRUE(IsColour(LoadPdfIconBitmap(path, 1, 20, 20), IconPageColor(1)));
    EXPECT_TRUE(IsColour(LoadPdfIconBitmap(path, 1, 16, 16), IconPageColor(1)));
    EXPECT_EQ(Entries().size(), 3);
}

TEST_F(PdfIconStoreTest, AChangedPictureFileIsRenderedAnew)
{
    const QString path = Icon(3);
    ASSERT_EQ(LoadPdfIconPages(path, 20, 20, 4)->size(), 3);
    ASSERT_TRUE(IsColour(LoadPdfIconBitmap(path, 0, 20, 20), IconPageColor(0)));

    // Same name, same page size: only the file's identity tells the entries are stale.
    ASSERT_TRUE(orvend::test::WriteIconPdf(path, 2));
    EXPECT_EQ(LoadPdfIconPages(path, 20, 20, 4)->size(), 2);
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(Icon(1, "other.pdf"), path));
    EXPECT_EQ(LoadPdfIconPages(path, 20, 20, 4)->size(), 1);
    EXPECT_TRUE(LoadPdfIconBitmap(path, 1, 20, 20).isNull());
}

TEST_F(PdfIconStoreTest, ADamagedEntryIsAMissAndIsWrittenAgain)
{
    const QString path = Icon(2);
    ASSERT_TRUE(LoadPdfIconPages(path, 20, 20, 4).has_value());
    const QString entry = OnlyEntry();
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();

    const QByteArray damaged[] = {
        whole.left(whole.size() / 2),  // cut short
        whole + "more",  // longer than what was written
        QByteArray(whole).replace(0, 4, "XXXX"),  // not an entry
        QByteArray(),  // empty
    };
    for (const QByteArray& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const std::optional<QList<QImage>> pages = LoadPdfIconPages(path, 20, 20, 4);
        ASSERT_TRUE(pages.has_value());
        ASSERT_EQ(pages->size(), 2);
        EXPECT_TRUE(IsColour(pages->at(1), IconPageColor(1)));
        EXPECT_EQ(QFileInfo(entry).size(), whole.size());
    }
}

TEST_F(PdfIconStoreTest, AStoreThatCannotBeWrittenCostsOnlyTheRendering)
{
    // A plain file where the folder should be: nothing can be stored (root ignores modes).
    const QString folder = CPdfIconStore::Folder();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = Icon(2);
    for (int round = 0; round < 2; ++round) {
        const std::optional<QList<QImage>> pages = LoadPdfIconPages(path, 20, 20, 4);
        ASSERT_TRUE(pages.has_value());
        ASSERT_EQ(pages->size(), 2);
        EXPECT_TRUE(IsColour(pages->at(0), IconPageColor(0)));
    }
    EXPECT_TRUE(QFileInfo(folder).isFile());
}

TEST_F(PdfIconStoreTest, MissingOrUnreadableFilesAreNeverStored)
{
    EXPECT_FALSE(LoadPdfIconPages(m_dir + "missing.pdf", 20, 20, 4).has_value());
    QFile junk(m_dir + "junk.pdf");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a PDF at all");
    junk.close();
    EXPECT_FALSE(LoadPdfIconPages(junk.fileName(), 20, 20, 4).has_value());
    EXPECT_TRUE(LoadPdfIconBitmap(Icon(1), 5, 20, 20).isNull());
    EXPECT_TRUE(Entries().isEmpty());
}

}  // namespace
