// The interface in English: with a document open, the panes, their menus, the find bar, the
// context menus and the dialogs a user meets show no Chinese (or other CJK) text, except the
// language menu's own names of languages ("简体中文" reads the same in every language). And the
// English texts fit the controls that hold them.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>

#include "common/MainFrameTestSupport.h"
#include "app/prompts/OrvEdt_LinkSettingDlg.h"
#include "app/prompts/OrvEdt_TrustLanchFileDlg.h"
#include "app/prompts/OrvEdt_TrustWebSiteDlg.h"
#include "contracts/CommandIds.h"
#include "document/prompts/BlankPageSettingDlg.h"
#include "document/view/OrvEdt_PDFView.h"
#include "mainframe/AboutDlg.h"
#include "mainframe/MainFrame.h"
#include "mainframe/RestartDlg.h"
#include "mainframe/TitleBar.h"
#include "navigation/AdvancedSearchDlg.h"
#include "navigation/NavIconButton.h"
#include "navigation/NavPaneTitleBar.h"
#include "navigation/OrvEdt_NavPanelView.h"
#include "security/PasswordPromptDlg.h"
#include "services/LangService.h"
#include "uikit/SkinButton.h"
#include "uikit/UiButton.h"

using namespace mainframe_test;

namespace {

bool IsCjk(char16_t c)
{
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xFF00 && c <= 0xFFEF);
}

bool HasCjk(const QString& text)
{
    for (QChar c : text)
        if (IsCjk(c.unicode()))
            return true;
    return false;
}

// The names of the languages in the language menu: each in its own language.
QStringList LanguageNames()
{
    QStringList names;
    for (unsigned id = 62000; id <= 62020; ++id)
        names << LangText(id);
    return names;
}

void AddActionTexts(const QList<QAction*>& actions, const QString& where, QStringList* texts)
{
    for (QAction* action : actions) {
        *texts << where + QStringLiteral(" item: ") + action->text() << where + QStringLiteral(" tip: ") + action->toolTip();
        if (QMenu* menu = action->menu())
            AddActionTexts(menu->actions(), where + QStringLiteral(" > ") + action->text(), texts);
    }
}

// Every text the widget and its children show or tell (titles, labels, buttons, tips, boxes,
// place-holders, menus), each named by the class that shows it.
QStringList TextsUnder(QWidget* root)
{
    QStringList texts;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        const QString where = QString::fromLatin1(widget->metaObject()->className());
        texts << where + QStringLiteral(" title: ") + widget->windowTitle()
              << where + QStringLiteral(" tip: ") + widget->toolTip();
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << where + QStringLiteral(": ") + label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << where + QStringLiteral(": ") + button->text();
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            texts << where + QStringLiteral(" place-holder: ") + edit->placeholderText();
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            texts << where + QStringLiteral(": ") + group->title();
        if (auto* box = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < box->count(); ++i)
                texts << where + QStringLiteral(" item: ") + box->itemText(i);
        if (auto* menu = qobject_cast<QMenu*>(widget))
            texts << where + QStringLiteral(": ") + menu->title();
        AddActionTexts(widget->actions(), where, &texts);
    }
    return texts;
}

QStringList CjkTexts(const QStringList& texts)
{
    static const QStringList allowed = LanguageNames();
    QStringList found;
    for (const QString& text : texts) {
        const QString shown = text.mid(text.indexOf(QStringLiteral(": ")) + 2);
        if (HasCjk(text) && !allowed.contains(shown))
            found << text;
    }
    return found;
}

void ExpectNoCjk(const QStringList& texts)
{
    const QStringList found = CjkTexts(texts);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

class EnglishInterface : public CRunningProgram {
protected:
    void SetUp() override
    {
        LoadLanguage(10);
        ASSERT_EQ(GetCurrentLanguageId(), 10) << "the English language file is installed by the build";
        CRunningProgram::SetUp();
        m_path = ScratchPath(QStringLiteral("english.pdf"));
        ASSERT_TRUE(WriteTextPdf(m_path, {{QStringLiteral("Hello world")}, {QStringLiteral("Second page")}}));
        OpenWithKeys(m_path);
        ASSERT_NE(ActivePageView(), nullptr);
    }
    void TearDown() override
    {
        CRunningProgram::TearDown();
        FreeLanguage();
        SaveLanguageSetting(0);
    }

    // The texts of the next menu that opens (submenus included); the menu is then closed.
    void RecordNextMenu(QStringList* texts)
    {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, texts] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            timer->stop();
            timer->deleteLater();
            *texts << TextsUnder(menu);
            menu->close();
        });
        timer->start();
    }

    // The texts of the next modal window; it is then closed as by Esc.
    void RecordNextModal(QStringList* texts)
    {
        AnswerNextModal([texts](QWidget* modal) {
            *texts << TextsUnder(modal);
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
    }

    COrvEdt_NavPanelView* NavPanel() const
    {
        const auto panels = Frame()->findChildren<COrvEdt_NavPanelView*>();
        return panels.isEmpty() ? nullptr : panels.front();
    }

    QPoint BlankPagePoint() const
    {
        // Right of the single line of text, well inside the first page.
        const QRect viewport = ActivePageView()->viewport()->rect();
        return QPoint(viewport.center().x(), viewport.top() + viewport.height() / 3);
    }

    QString m_path;
};

TEST_F(EnglishInterface, TheNavigationPanesAndTheirMenusSpeakEnglish)
{
    COrvEdt_NavPanelView* panel = NavPanel();
    ASSERT_NE(panel, nullptr);
    for (unsigned pane : {COrvEdt_NavPanelView::kThumbnails, COrvEdt_NavPanelView::kBookmarks,
                          COrvEdt_NavPanelView::kComments, COrvEdt_NavPanelView::kAttachments,
                          COrvEdt_NavPanelView::kSearch, COrvEdt_NavPanelView::kLayers}) {
        CNavIconButton* button = panel->Button(pane);
        ASSERT_NE(button, nullptr) << pane;
        Click(button, button->rect().center());
        ProcessEvents();
        ASSERT_NE(panel->Pane(pane), nullptr) << pane;
    }
    // The search pane's search-and-replace page.
    CNavPaneTitleBar* search = panel->Header(COrvEdt_NavPanelView::kSearch);
    ASSERT_NE(search, nullptr);
    if (CNavIconButton* replace = search->FindButton(cmd::kSearchReplace)) {
        Click(replace, replace->rect().center());
        ProcessEvents();
    }
    ExpectNoCjk(TextsUnder(Frame()));
}

TEST_F(EnglishInterface, TheAdvancedSearchAndThePageDialogsSpeakEnglish)
{
    COrvEdt_NavPanelView* panel = NavPanel();
    ASSERT_NE(panel, nullptr);
    panel->ShowPaneById(COrvEdt_NavPanelView::kSearch);
    ProcessEvents();
    CNavIconButton* advanced = panel->Header(COrvEdt_NavPanelView::kSearch)->FindButton(cmd::kSearchAdvanced);
    ASSERT_NE(advanced, nullptr);
    Click(advanced, advanced->rect().center());
    ProcessEvents();
    auto* dialog = Frame()->findChild<CAdvancedSearchDlg*>();
    ASSERT_NE(dialog, nullptr) << "the advanced search opened";
    QStringList texts = TextsUnder(dialog);
    dialog->close();

    // The thumbnails' "…" menu, and the insert-pages dialog it leads to.
    panel->ShowPaneById(COrvEdt_NavPanelView::kThumbnails);
    ProcessEvents();
    CNavIconButton* options = panel->Header(COrvEdt_NavPanelView::kThumbnails)->FindButton(cmd::kNavPaneOptions);
    ASSERT_NE(options, nullptr);
    const qsizetype before = texts.size();
    AnswerNextMenu(cmd::kThumbInsertBlank);
    RecordNextModal(&texts);
    Click(options, options->rect().center());
    ProcessEvents();
    EXPECT_GT(texts.size(), before) << "the insert-blank-pages dialog opened";
    ExpectNoCjk(texts);
}

TEST_F(EnglishInterface, TheFindBarAndTheContextMenusSpeakEnglish)
{
    Keys(Qt::Key_F, Qt::ControlModifier);
    QStringList texts = TextsUnder(Frame());

    // The page view's menu (with its comment tools) on a blank spot of the page.
    QStringList menu;
    RecordNextMenu(&menu);
    Click(ActivePageView()->viewport(), BlankPagePoint(), Qt::RightButton);
    ProcessEvents();
    ASSERT_FALSE(menu.isEmpty()) << "the page view's menu opened";
    EXPECT_TRUE(menu.contains(QStringLiteral("QMenu item: Next View"))) << menu.join(u'\n').toStdString();
    texts << menu;

    // Edit All's menu on the same spot.
    ClickTab(cmd::kTabEdit);
    ClickToolPane(cmd::kToolEditPara);
    menu.clear();
    RecordNextMenu(&menu);
    Click(ActivePageView()->viewport(), BlankPagePoint(), Qt::RightButton);
    ProcessEvents();
    ASSERT_FALSE(menu.isEmpty()) << "Edit All's menu opened";
    texts << menu;
    ExpectNoCjk(texts);
}

// Runs the dialog modally and returns its texts; the dialog is closed at once.
template <typename Dialog>
QStringList TextsOfModal(Dialog& dialog)
{
    QStringList texts;
    QTimer::singleShot(0, &dialog, [&dialog, &texts] {
        texts = TextsUnder(&dialog);
        dialog.reject();
    });
    dialog.DoModal();
    return texts;
}

TEST_F(EnglishInterface, TheLinkAndBlankDocumentDialogsAndTheLinkWarningsSpeakEnglish)
{
    QStringList texts;
    COrvEdt_LinkSettingDlg link(Frame());
    texts << TextsOfModal(link);
    COrvEdt_TrustWebSiteDlg web(Frame());
    web.m_address = QStringLiteral("https://example.org/");
    texts << TextsOfModal(web);
    COrvEdt_TrustLanchFileDlg file(Frame());
    file.m_path = QStringLiteral("/tmp/report.txt");
    texts << TextsOfModal(file);
    CBlankPageSettingDlg blank(Frame());
    texts << TextsOfModal(blank);
    CPasswordPromptDlg password(Frame());
    const QStringList passwordTexts = TextsOfModal(password);
    texts << passwordTexts;
    ASSERT_GT(texts.size(), 20);
    ExpectNoCjk(texts);
    // The password prompt's confirming button says OK, not the list separator.
    EXPECT_TRUE(passwordTexts.contains(QStringLiteral("CSkinButton: OK"))) << passwordTexts.join(u'|').toStdString();
}

TEST_F(EnglishInterface, TheLanguageMenuNamesEachLanguageInItself)
{
    QStringList menu;
    RecordNextMenu(&menu);
    CUiButton* settings = Frame()->GetTitleBar()->FindTitleBarElement(cmd::kSettingsMenu);
    ASSERT_NE(settings, nullptr);
    Click(Frame()->GetTitleBar(), settings->GetRect().center());
    ProcessEvents();
    const QString joined = menu.join(u'\n');
    EXPECT_TRUE(joined.contains(QStringLiteral("item: English\n"))) << joined.toStdString();
    EXPECT_TRUE(joined.contains(QStringLiteral("item: 简体中文\n"))) << joined.toStdString();
    EXPECT_FALSE(joined.contains(QStringLiteral("英语"))) << joined.toStdString();
}

// ---------------------------------------------------------------- texts that fit

// The rectangle the label's text takes when wrapped (or not) to the label's width.
QRect TextRect(const QLabel* label)
{
    const QFontMetrics metrics(label->font());
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine);
    return metrics.boundingRect(QRect(QPoint(0, 0), QSize(label->contentsRect().width(), 1 << 16)), flags,
                                label->text());
}

QStringList Overflows(const QLabel* label, const QWidget* dialog)
{
    QStringList found;
    const QRect text = TextRect(label);
    if (text.width() > label->contentsRect().width() || text.height() > label->contentsRect().height())
        found << QStringLiteral("%1 needs %2x%3 in %4x%5")
                     .arg(label->text())
                     .arg(text.width())
                     .arg(text.height())
                     .arg(label->contentsRect().width())
                     .arg(label->contentsRect().height());
    if (!dialog->rect().contains(label->geometry()))
        found << label->text() + QStringLiteral(" lies outside the dialog");
    return found;
}

QStringList Overflows(const CSkinButton* button, const QWidget* dialog)
{
    QStringList found;
    const int text = QFontMetrics(button->font()).horizontalAdvance(button->text());
    if (text + 8 > button->width())
        found << QStringLiteral("%1 needs %2 in %3").arg(button->text()).arg(text + 8).arg(button->width());
    if (!dialog->rect().contains(button->geometry()))
        found << button->text() + QStringLiteral(" lies outside the dialog");
    return found;
}

// The dialogs of the settings menu, opened as a user opens them, in the program's own font.
TEST_F(EnglishInterface, TheRestartDialogsTextsFitTheirControls)
{
    QStringList overflows;
    bool seen = false;
    AnswerNextMenu(cmd::kLanguageFirst);  // English
    AnswerNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<CRestartDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(dialog->RestartNowButton()->text(), QStringLiteral("Restart Now"));
        overflows << Overflows(dialog->Message(), dialog) << Overflows(dialog->RestartNowButton(), dialog)
                  << Overflows(dialog->RestartLaterButton(), dialog);
        EXPECT_FALSE(dialog->RestartNowButton()->geometry().intersects(dialog->RestartLaterButton()->geometry()));
        EXPECT_FALSE(dialog->Message()->geometry().intersects(dialog->RestartNowButton()->geometry()));
        EXPECT_GE(dialog->width(), 441) << "never below the template";
        dialog->RestartLaterButton()->click();
    });
    CUiButton* settings = Frame()->GetTitleBar()->FindTitleBarElement(cmd::kSettingsMenu);
    Click(Frame()->GetTitleBar(), settings->GetRect().center());
    ProcessEvents();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(overflows.isEmpty()) << overflows.join(u'\n').toStdString();
}

TEST_F(EnglishInterface, TheAboutNoticeFitsItsPlace)
{
    QStringList overflows;
    bool seen = false;
    AnswerNextMenu(cmd::kAbout);
    AnswerNextModal([&](QWidget* modal) {
        auto* about = qobject_cast<CAboutDlg*>(modal);
        ASSERT_NE(about, nullptr);
        seen = true;
        EXPECT_TRUE(about->NoticeLabel()->text().startsWith(QStringLiteral("Copyright")));
        overflows << Overflows(about->NoticeLabel(), about);
        about->reject();
    });
    CUiButton* settings = Frame()->GetTitleBar()->FindTitleBarElement(cmd::kSettingsMenu);
    Click(Frame()->GetTitleBar(), settings->GetRect().center());
    ProcessEvents();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(overflows.isEmpty()) << overflows.join(u'\n').toStdString();
}

}  // namespace
