// The find bar: the first line of a match, stepping through pages with the options, the buttons
// of exhausted directions, and the keys that run a step.
#include <QLabel>
#include <QFileInfo>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "services/LangService.h"
#include "SelectTextTestSupport.h"
#include "document/view/FindBar.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/ViewPage.h"
#include "uikit/FlatEdit.h"
#include "uikit/ImageButton.h"
#include "uikit/SkinButton.h"

using namespace viewb_test;

namespace {

// A real click: press and release in the middle of the widget.
void Click(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

TEST(FindBarFirstLine, JoinsRectanglesUntilTheMatchWraps)
{
    const FloatRect a{10, 100, 40, 112};
    const FloatRect sameLine{40, 100, 60, 112};
    const FloatRect nextLine{10, 80, 30, 92};
    const FloatRect leftOnSameHeight{5, 100, 20, 112};
    EXPECT_EQ(CFindBar::FirstLineOfMatch({a}), a);
    EXPECT_EQ(CFindBar::FirstLineOfMatch({a, sameLine}), (FloatRect{10, 100, 60, 112}));
    EXPECT_EQ(CFindBar::FirstLineOfMatch({a, nextLine, sameLine}), a);
    EXPECT_EQ(CFindBar::FirstLineOfMatch({a, leftOnSameHeight}), a);
    EXPECT_EQ(CFindBar::FirstLineOfMatch({}), FloatRect{});
}

class FindBarTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_path = ScratchPath(QStringLiteral("find.pdf"));
        ASSERT_TRUE(WriteTextPdf(m_path,
                                 {{{72, 700, QStringLiteral("Nothing to see")}},
                                  {{72, 700, QStringLiteral("Still nothing")}},
                                  {{72, 700, QStringLiteral("needle Needle")}}}));
        m_tab = std::make_unique<COpenTab>(m_path);
        ASSERT_NE(m_tab->PageView(), nullptr);
        m_bar = std::make_unique<CFindBar>(m_tab->PageView(), m_tab->PageView()->viewport());
        m_bar->SetPage(0);
    }
    FloatRect Highlight(int page) const
    {
        FloatRect r;
        m_tab->Page(page)->GetHighlightRect(&r);
        return r;
    }

    QString m_path;
    std::unique_ptr<COpenTab> m_tab;
    std::unique_ptr<CFindBar> m_bar;
};

TEST_F(FindBarTest, NextWalksToTheOnlyPageWithMatchesAndStopsAtTheEnd)
{
    m_bar->Edit()->setText(QStringLiteral("needle"));
    EXPECT_TRUE(m_bar->NextButton()->isEnabled());
    m_bar->OnNext();
    EXPECT_EQ(m_bar->GetPage(), 2);
    const FloatRect first = Highlight(2);
    EXPECT_GT(first.Width(), 0);
    EXPECT_LT(first.left, 100);
    // Without match case the second word matches too.
    m_bar->OnNext();
    EXPECT_GT(Highlight(2).left, first.right);
    m_bar->OnNext();
    EXPECT_FALSE(m_bar->NextButton()->isEnabled());
    EXPECT_EQ(m_bar->GetPage(), 2);
    EXPECT_GT(Highlight(2).Width(), 0) << "the last match stays highlighted";
    // Running out of matches starts the next step anew: Previous takes the page's last match
    // and enables Next again.
    m_bar->OnPrevious();
    EXPECT_TRUE(m_bar->NextButton()->isEnabled());
    EXPECT_GT(Highlight(2).left, first.right);
    m_bar->OnPrevious();
    EXPECT_LT(Highlight(2).left, 100);
}

TEST_F(FindBarTest, MatchCaseFindsOnlyTheExactWordAndRestartsWhenChanged)
{
    m_bar->Edit()->setText(QStringLiteral("Needle"));
    Click(m_bar->MatchCaseBox());
    EXPECT_EQ(m_bar->NeedsRestart(), 1);
    m_bar->OnNext();
    EXPECT_EQ(m_bar->GetPage(), 2);
    EXPECT_GT(Highlight(2).left, 100);
    EXPECT_EQ(m_bar->NeedsRestart(), 0);
    Click(m_bar->MatchCaseBox());
    Click(m_bar->MatchCaseBox());
    EXPECT_EQ(m_bar->NeedsRestart(), 1) << "unchecking and checking again starts anew";
}

TEST_F(FindBarTest, PreviousFromTheFirstPageDisablesPrevious)
{
    m_bar->Edit()->setText(QStringLiteral("needle"));
    m_bar->OnPrevious();
    EXPECT_FALSE(m_bar->PreviousButton()->isEnabled());
    EXPECT_EQ(m_bar->GetPage(), 0);
}

TEST_F(FindBarTest, EnterOnACheckBoxRunsNext)
{
    m_bar->Edit()->setText(QStringLiteral("needle"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(m_bar->WholeWordsBox(), &enter);
    EXPECT_EQ(m_bar->GetPage(), 2);
}

TEST_F(FindBarTest, FirstNextAfterMovingTheBarToAPageSearchesFromItsTop)
{
    m_bar->Edit()->setText(QStringLiteral("needle"));
    m_bar->OnNext();
    m_bar->OnNext();
    ASSERT_GT(Highlight(2).left, 100);
    // Shown again on page 2: the search starts anew at the top of that page.
    m_bar->SetPage(1);
    m_bar->SetPage(2);
    m_bar->OnNext();
    EXPECT_LT(Highlight(2).left, 100);
}

TEST_F(FindBarTest, EmptyTextDisablesBothButtons)
{
    m_bar->Edit()->setText(QStringLiteral("x"));
    m_bar->Edit()->setText(QString());
    EXPECT_FALSE(m_bar->NextButton()->isEnabled());
    EXPECT_FALSE(m_bar->PreviousButton()->isEnabled());
}

}  // namespace

TEST_F(FindBarTest, OptionLabelsFitTheirHalvesWhateverFontTheViewCarries)
{
    // The bar keeps its template's font rather than the one of the view it floats over, so
    // the option labels stay inside their half of the bar.
    QWidget view;
    QFont large = view.font();
    large.setPixelSize(22);
    view.setFont(large);
    CFindBar bar(m_tab->PageView(), &view);

    const QFontMetrics metrics(bar.font());
    for (CImageButton* box : {bar.MatchCaseBox(), bar.WholeWordsBox()})
        EXPECT_LE(metrics.horizontalAdvance(box->text()), CRadioButton::TextRect(box->rect()).width())
            << box->text().toStdString();
}

// The count stands beside the title where both fit, and in a row of its own under it where a long
// title and the widest count would run into each other: in every language the program ships, the
// title's text, the widest count and the controls under them never overlap.
TEST_F(FindBarTest, TheCountNeverRunsIntoTheTitleInAnyLanguage)
{
    const uint16_t previous = GetCurrentLanguageId();
    int languages = 0;
    for (uint16_t id = 1; id < 64; ++id) {
        if (!QFileInfo::exists(GetLanguageFilePath(id)))
            continue;
        ++languages;
        LoadLanguage(id);
        CFindBar bar(m_tab->PageView(), m_tab->PageView()->viewport());
        const QLabel* title = bar.findChildren<QLabel*>().value(0);
        const QLabel* count = bar.findChildren<QLabel*>().value(1);
        ASSERT_TRUE(title && count);
        const QRect titleText(title->geometry().topLeft(),
                              QSize(QFontMetrics(title->font()).horizontalAdvance(title->text()), title->height()));
        const QString widest = LoadLangString("OrvendPDF", 63203).replace(QStringLiteral("%d"), QStringLiteral("9999"));
        const QString name = GetLanguageName(id);
        EXPECT_LE(QFontMetrics(count->font()).horizontalAdvance(widest), count->width()) << name.toStdString();
        // The count is right-aligned: its text covers the right part of its rectangle.
        const QRect countText = count->geometry().adjusted(count->width() - QFontMetrics(count->font()).horizontalAdvance(widest), 0, 0, 0);
        EXPECT_FALSE(titleText.intersects(countText)) << name.toStdString();
        EXPECT_LE(count->geometry().bottom(), bar.MatchCaseBox()->geometry().top()) << name.toStdString();
    }
    LoadLanguage(previous);
    EXPECT_GT(languages, 1);
}
