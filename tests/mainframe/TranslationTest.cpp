// Translating selected text through the three public services' request formats, against a
// stand-in server of our own on 127.0.0.1: first the requests themselves, then what the user does
// in the running program (select, translate, change service and languages, copy, a service down).
#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <thread>

#include "common/MainFrameTestSupport.h"
#include "TranslationStandIn.h"
#include "contracts/CommandIds.h"
#include "contracts/IPage.h"
#include "document/tools/SelTextPane.h"
#include "document/frame/OrvEdt_ShowView.h"
#include "document/view/MainToolPaneWnd.h"
#include "document/view/OrvEdt_RightPanelView.h"
#include "document/tools/SelectTextTool.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"
#include "mainframe/MainFrame.h"
#include "online/TranslateLanguages.h"
#include "online/TranslatePopup.h"
#include "online/Translator.h"
#include "online/TranslatorSettings.h"
#include "mainframe/TitleBar.h"
#include "uikit/UiButton.h"
#include "services/AppSettings.h"
#include "services/LangService.h"

using namespace mainframe_test;

namespace {

// The request blocks; the stand-in answers from this thread's event loop meanwhile.
TranslationResult RunTranslate(const TranslatorSettings& settings, int service, int source, int target,
                               const QString& text)
{
    std::atomic<bool> done{false};
    TranslationResult result;
    std::thread worker([&] {
        result = CTranslator(settings).Translate(service, source, target, text);
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    return result;
}

class TranslatorTest : public testing::Test {
protected:
    void SetUp() override { standIn.Configure(); }
    TranslationResult Run(int service, int source, int target, const QString& text)
    {
        return RunTranslate(TranslatorSettings::Load(), service, source, target, text);
    }
    CTranslationStandIn standIn;
};

TEST_F(TranslatorTest, EachServiceGetsItsOwnRequestAndCodes)
{
    struct Case {
        int service;
        int target;
        const char* path;
        const char* targetParam;
        const char* code;
    };
    const Case cases[] = {
        {translate::kGoogle, 32, "/language/translate/v2", "target", "ja"},
        {translate::kGoogle, 7, "/language/translate/v2", "target", "zh-TW"},
        {translate::kBaidu, 32, "/api/trans/vip/translate", "to", "jp"},
        {translate::kBaidu, 7, "/api/trans/vip/translate", "to", "cht"},
        {translate::kYoudao, 32, "/api", "to", "ja"},
        {translate::kYoudao, 7, "/api", "to", "zh-CHT"},
    };
    const QString text = QStringLiteral("Tom & Jerry + \u00e9t\u00e9 #1");
    for (const Case& c : cases) {
        const TranslationResult result = Run(c.service, translate::kDetectLanguage, c.target, text);
        ASSERT_EQ(result.status, TranslationResult::kOk) << c.path << " " << result.detail.toStdString();
        EXPECT_EQ(standIn.lastPath, QLatin1String(c.path));
        EXPECT_EQ(standIn.lastParams.value(QLatin1String(c.targetParam)), QLatin1String(c.code));
        EXPECT_EQ(result.text, QStringLiteral("[%1] %2").arg(QLatin1String(c.code), text));
    }
    // "Detect" sends no source to Google and "auto" to the others.
    Run(translate::kGoogle, translate::kDetectLanguage, translate::kEnglish, text);
    EXPECT_FALSE(standIn.lastParams.contains(QStringLiteral("source")));
    Run(translate::kYoudao, translate::kDetectLanguage, translate::kEnglish, text);
    EXPECT_EQ(standIn.lastParams.value(QStringLiteral("from")), QStringLiteral("auto"));
}

TEST_F(TranslatorTest, AHundredThousandCharactersAndALongReplyGoThroughWhole)
{
    QString text;
    while (text.size() < 100000)
        text += QStringLiteral("\u4e2d\u6587 paragraph text, ");
    text.truncate(100000);
    standIn.padding = 20000;  // each reply well beyond a few kilobytes
    for (int service : {translate::kBaidu, translate::kYoudao, translate::kGoogle}) {
        const TranslationResult result = Run(service, translate::kEnglish, translate::kSimplifiedChinese, text);
        ASSERT_EQ(result.status, TranslationResult::kOk) << service << " " << result.detail.toStdString();
        EXPECT_TRUE(result.text.contains(text)) << service;
        EXPECT_TRUE(result.text.endsWith(QString(20000, u'.'))) << service;
    }
}

TEST_F(TranslatorTest, ErrorRepliesAndFailedTransfersAreFailures)
{
    CAppSettings().WriteString(QStringLiteral("Online\\Translate"), QStringLiteral("BaiduSecret"), QStringLiteral("wrong"));
    CAppSettings().WriteString(QStringLiteral("Online\\Translate"), QStringLiteral("YoudaoSecret"), QStringLiteral("wrong"));
    CAppSettings().WriteString(QStringLiteral("Online\\Translate"), QStringLiteral("GoogleKey"), QStringLiteral("wrong"));
    for (int service : {translate::kBaidu, translate::kYoudao, translate::kGoogle}) {
        const TranslationResult result = Run(service, 0, 6, QStringLiteral("text"));
        EXPECT_EQ(result.status, TranslationResult::kRefused) << service;
        EXPECT_TRUE(result.text.isEmpty());
    }
    standIn.Configure();
    standIn.close();
    for (int service : {translate::kBaidu, translate::kYoudao, translate::kGoogle})
        EXPECT_EQ(Run(service, 0, 6, QStringLiteral("text")).status, TranslationResult::kUnreachable) << service;
}

TEST_F(TranslatorTest, OnlyHttpsOrThisMachineIsUsed)
{
    struct Case {
        const char* address;
        bool allowed;
    };
    const Case cases[] = {
        {"https://fanyi-api.baidu.com", true},      {"http://127.0.0.1:9", true},
        {"http://fanyi-api.baidu.com", false},      {"http://10.1.2.3", false},
        {"ftp://127.0.0.1", false},                 {"https://user@openapi.youdao.com", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTranslator::IsAllowedAddress(QLatin1String(c.address)), c.allowed) << c.address;
    CAppSettings().WriteString(QStringLiteral("Online\\Translate"), QStringLiteral("BaiduAddress"),
                               QStringLiteral("http://fanyi-api.baidu.com"));
    EXPECT_EQ(Run(translate::kBaidu, 0, 6, QStringLiteral("text")).status, TranslationResult::kBadAddress);
}

TEST_F(TranslatorTest, NoKeyIsSaidBeforeAnythingIsSent)
{
    CAppSettings().WriteString(QStringLiteral("Online\\Translate"), QStringLiteral("YoudaoAppKey"), QString());
    EXPECT_EQ(Run(translate::kYoudao, 0, 6, QStringLiteral("text")).status, TranslationResult::kNoKey);
    EXPECT_EQ(standIn.requests, 0);
}

TEST(TranslatorSignTest, YoudaoSignsShortTextWholeAndLongTextByItsEnds)
{
    EXPECT_EQ(CTranslator::YoudaoSignInput(QStringLiteral("abcdefghijklmnopqrst")), QStringLiteral("abcdefghijklmnopqrst"));
    EXPECT_EQ(CTranslator::YoudaoSignInput(QStringLiteral("abcdefghijklmnopqrstu")),
              QStringLiteral("abcdefghij21lmnopqrstu"));
}

// The running program: the user selects text, clicks "Translate" on the selection card and works
// the translate card with the mouse and the keyboard.
class TranslatePopupTest : public CRunningProgram {
protected:
    void SetUp() override
    {
        CRunningProgram::SetUp();
        standIn = std::make_unique<CTranslationStandIn>();
        standIn->Configure();
        const QString path = ScratchPath(QStringLiteral("translate.pdf"));
        ASSERT_TRUE(WriteTextPdf(path, {{QStringLiteral("Alpha beta gamma delta"), QStringLiteral("Second line")}}));
        OpenWithKeys(path);
        view = ActivePageView();
        ASSERT_NE(view, nullptr);
        ProcessEvents(50);
    }
    void TearDown() override
    {
        standIn.reset();
        CRunningProgram::TearDown();
    }

    QPoint At(float x, float y) const
    {
        QPoint point;
        view->GetPage(0)->PageToDevicePoint(PointF{x, y}, &point);
        return point;
    }

    void Mouse(QEvent::Type type, QPoint point, Qt::MouseButtons buttons)
    {
        QWidget* target = view->viewport();
        QMouseEvent event(type, QPointF(point), QPointF(target->mapToGlobal(point)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        event.setTimestamp(m_clock += 2000);
        QApplication::sendEvent(target, &event);
    }

    // Selects "Alpha beta" by dragging over it and clicks the card's "Translate".
    CTranslatePopup* SelectAndTranslate()
    {
        DragOverAlphaBeta();
        auto* tool = static_cast<CSelectTextTool*>(App()->FindTool("SelectText"));
        CSelTextPane* pane = tool->Pane();
        if (!pane || !pane->isVisible())
            return nullptr;
        QTest::mouseClick(pane, Qt::LeftButton, Qt::NoModifier, pane->LabelRect().center());
        ProcessEvents();
        auto* popup = view->viewport()->findChild<CTranslatePopup*>();
        if (popup)
            WaitFor(popup);
        return popup;
    }

    // Drags over "Alpha beta" with the current tool.
    void DragOverAlphaBeta()
    {
        const QPoint from = At(73, 704);
        const QPoint to = At(125, 704);
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 5; ++i)
            Mouse(QEvent::MouseMove, from + (to - from) * i / 5, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
        ProcessEvents();
    }

    // Selects with "Hand" and chooses the translate-text mode from the drop-down beside the
    // card's "Translate"; answerTips(dialog) runs in the tips when they come.
    void ChooseTranslateModeFromTheCard(std::function<void(QWidget*)> answerTips)
    {
        DragOverAlphaBeta();
        CSelTextPane* pane = static_cast<CSelectTextTool*>(App()->FindTool("SelectText"))->Pane();
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(pane->isVisible());
        AnswerNextMenu(cmd::kToolTranslateSelect);
        if (answerTips)
            AnswerNextModal(answerTips);
        QTest::mouseClick(pane, Qt::LeftButton, Qt::NoModifier, pane->DropDownRect().center());
        ProcessEvents(50);
    }

    bool TranslateModeOn() { return (App()->GetModeFlags() & 1) != 0 && App()->GetCurrentTool() == App()->FindTool("SelectText"); }

    // Until the request ends; the request itself is bounded by its time-out.
    void WaitFor(CTranslatePopup* popup)
    {
        while (popup->IsBusy())
            ProcessEvents(10);
    }

    // Picks an entry of a box with the keyboard, Up or Down as often as needed.
    void Choose(CTranslatePopup* popup, const char* box, int index)
    {
        auto* combo = popup->findChild<QComboBox*>(QLatin1String(box));
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        while (combo->currentIndex() != index) {
            const int before = combo->currentIndex();
            QTest::keyClick(combo, combo->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_NE(combo->currentIndex(), before);
        }
        WaitFor(popup);
    }

    std::unique_ptr<CTranslationStandIn> standIn;
    COrvEdt_PDFView* view = nullptr;
    qint64 m_clock = 1000000;
};

TEST_F(TranslatePopupTest, SelectTranslateThroughEachServiceChangeLanguagesAndCopy)
{
    CTranslatePopup* popup = SelectAndTranslate();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    // A new card: Baidu, detect, Simplified Chinese.
    EXPECT_EQ(popup->Service(), translate::kBaidu);
    EXPECT_EQ(popup->ResultText(), QStringLiteral("[zh] Alpha beta")) << popup->StatusText().toStdString();

    Choose(popup, "TranslateService", 0);  // Google
    EXPECT_EQ(popup->ResultText(), QStringLiteral("[zh-CN] Alpha beta")) << popup->StatusText().toStdString();
    Choose(popup, "TranslateTarget", 29);  // Japanese
    EXPECT_EQ(popup->ResultText(), QStringLiteral("[ja] Alpha beta"));
    Choose(popup, "TranslateService", 2);  // Youdao
    EXPECT_EQ(popup->ResultText(), QStringLiteral("[ja] Alpha beta"));
    EXPECT_TRUE(standIn->allPaths.contains(QStringLiteral("/api")));
    Choose(popup, "TranslateSource", 34);  // English
    // Stepping through the list asks for each language on the way; English was asked for.
    EXPECT_TRUE(std::any_of(standIn->allParams.begin(), standIn->allParams.end(), [](const auto& params) {
        return params.value(QStringLiteral("from")) == QStringLiteral("en");
    }));
    // What is shown at the end is the last choice's translation, without a message.
    EXPECT_EQ(popup->SourceKey(), translate::kEnglish);
    EXPECT_EQ(popup->ResultText(), QStringLiteral("[ja] Alpha beta")) << popup->StatusText().toStdString();
    EXPECT_TRUE(popup->StatusText().isEmpty()) << popup->StatusText().toStdString();
    Choose(popup, "TranslateTarget", 6);  // Traditional Chinese
    EXPECT_EQ(popup->ResultText(), QStringLiteral("[zh-CHT] Alpha beta"));
    // "Detect" is no target: the choice stays.
    auto* target = popup->findChild<QComboBox*>(QStringLiteral("TranslateTarget"));
    QTest::keyClick(target, Qt::Key_Home);
    WaitFor(popup);
    EXPECT_EQ(target->currentIndex(), 6);
    EXPECT_EQ(popup->TargetKey(), 7);

    QApplication::clipboard()->setText(QStringLiteral("before"));
    auto* copy = popup->findChild<QToolButton*>(QStringLiteral("TranslateCopy"));
    ASSERT_NE(copy, nullptr);
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("[zh-CHT] Alpha beta"));

    auto* close = popup->findChild<QToolButton*>(QStringLiteral("TranslateClose"));
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(popup->isVisible());
}

// The card belongs to its place on the page: dropped somewhere, it moves with the page when the
// page is scrolled by the mouse wheel, and comes back with it; zoomed, it stays on its point.
TEST_F(TranslatePopupTest, TheCardMovesWithItsPageWhenThePageIsScrolledOrZoomed)
{
    // Fitted to the width the page is taller than the window and scrolls.
    view->OnZoomFitWidth();
    ProcessEvents();
    CTranslatePopup* popup = SelectAndTranslate();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isVisible());
    // Dragged by its frame to the middle of the pages.
    const QPoint grip(popup->width() / 2, popup->height() - 3);
    const QPoint drop(popup->pos().x(), view->viewport()->height() / 3);
    QTest::mousePress(popup, Qt::LeftButton, Qt::NoModifier, grip);
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + (drop - popup->pos())), popup->mapToGlobal(QPointF(grip + (drop - popup->pos()))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(popup, &move);
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier, grip);
    ASSERT_EQ(popup->pos(), drop);
    const QPoint offset = popup->pos() - At(73, 704);
    QScrollBar* bar = view->verticalScrollBar();
    const int before = bar->value();
    auto wheel = [this](int delta) {
        const QPoint at(view->viewport()->width() / 2, view->viewport()->height() / 2);
        QWheelEvent event(QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
        ProcessEvents();
    };
    wheel(-120);
    ASSERT_GT(bar->value(), before) << "the page did not scroll";
    EXPECT_EQ(popup->pos() - At(73, 704), offset);
    EXPECT_LT(popup->pos().y(), drop.y());
    wheel(120);
    EXPECT_EQ(bar->value(), before);
    EXPECT_EQ(popup->pos(), drop);

    // Zoomed out with Ctrl+Minus: the card stays on the same point of the page.
    PointF onPage;
    view->GetPage(0)->DeviceToPagePoint(drop, &onPage);
    const float zoom = view->PageView().GetZoom();
    view->setFocus();
    Keys(Qt::Key_Minus, Qt::ControlModifier);
    ProcessEvents(20);
    ASSERT_LT(view->PageView().GetZoom(), zoom);
    QPoint expected;
    view->GetPage(0)->PageToDevicePoint(onPage, &expected);
    EXPECT_NE(expected, drop);
    EXPECT_LE((popup->pos() - expected).manhattanLength(), 2) << popup->pos().x() << "," << popup->pos().y();
}

// The owner's, group's and others' permissions of a file (the user's own column left out).
int OwnerGroupOther(const QString& path)
{
    constexpr int kOwnerGroupOther = 0x7077;
    return QFileInfo(path).permissions().toInt() & kOwnerGroupOther;
}

// Without a key the card says so and leads to the dialog where the keys are typed; the settings
// file that keeps them (no keyring runs in the tests) is the user's alone.
TEST_F(TranslatePopupTest, WithoutAKeyTheCardLeadsToWhereTheKeysAreTyped)
{
    CAppSettings().WriteString(QStringLiteral("Online\\Translate"), QStringLiteral("BaiduSecret"), QString());
    CTranslatePopup* popup = SelectAndTranslate();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->ResultText().isEmpty());
    EXPECT_EQ(popup->StatusText(), LangText(65040).replace(QLatin1String("%1"), translate::ServiceName(translate::kBaidu)));
    EXPECT_EQ(standIn->requests, 0);
    auto* keys = popup->findChild<QToolButton*>(QStringLiteral("TranslateKeys"));
    ASSERT_NE(keys, nullptr);
    ASSERT_TRUE(keys->isVisible());
    EXPECT_EQ(keys->text(), LangText(67110));
    AnswerNextModal([](QWidget* dialog) {
        auto* secret = dialog->findChild<QLineEdit*>(QStringLiteral("baiduSecretEdit"));
        ASSERT_NE(secret, nullptr);
        EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
        secret->setFocus();
        QTest::keyClicks(secret, CTranslationStandIn::kBaiduSecret);
        QTest::keyClick(secret, Qt::Key_Return);
    });
    QTest::mouseClick(keys, Qt::LeftButton);
    EXPECT_EQ(m_seenModals, QStringList{QStringLiteral("CTranslationKeysDlg")});
    WaitFor(popup);
    EXPECT_FALSE(popup->ResultText().isEmpty()) << popup->StatusText().toStdString();
    EXPECT_EQ(standIn->requests, 1);
    EXPECT_FALSE(keys->isVisible());
    EXPECT_EQ(OwnerGroupOther(CAppSettings::SettingsFilePath()), (QFileDevice::ReadOwner | QFileDevice::WriteOwner).toInt());
}

// The settings menu has the place where the keys are typed.
TEST_F(TranslatePopupTest, TheSettingsMenuOpensTheKeysDialog)
{
    AnswerNextMenu(cmd::kTranslationKeys);
    AnswerNextModal([](QWidget* dialog) {
        auto* google = dialog->findChild<QLineEdit*>(QStringLiteral("googleKeyEdit"));
        ASSERT_NE(google, nullptr);
        google->setFocus();
        google->selectAll();
        QTest::keyClicks(google, QStringLiteral("typed-google-key"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    });
    CUiButton* settings = Frame()->GetTitleBar()->FindTitleBarElement(cmd::kSettingsMenu);
    Click(Frame()->GetTitleBar(), settings->GetRect().center());
    ProcessEvents();
    EXPECT_EQ(m_seenModals, QStringList{QStringLiteral("CTranslationKeysDlg")});
    EXPECT_EQ(TranslatorSettings::Load().googleKey, QStringLiteral("typed-google-key"));
    EXPECT_EQ(OwnerGroupOther(CAppSettings::SettingsFilePath()), (QFileDevice::ReadOwner | QFileDevice::WriteOwner).toInt());
}

TEST_F(TranslatePopupTest, AServiceThatDoesNotAnswerEndsInAMessageWhileTheWindowWorks)
{
    standIn->Configure(5);
    standIn->silent = true;
    CTranslatePopup* popup = nullptr;
    // The request starts; before it ends the window still takes typing.
    const QPoint from = At(73, 704);
    const QPoint to = At(125, 704);
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    ProcessEvents();
    CSelTextPane* pane = static_cast<CSelectTextTool*>(App()->FindTool("SelectText"))->Pane();
    ASSERT_NE(pane, nullptr);
    QTest::mouseClick(pane, Qt::LeftButton, Qt::NoModifier, pane->LabelRect().center());
    popup = view->viewport()->findChild<CTranslatePopup*>();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->IsBusy());
    // The server gets the request only while this thread's event loop runs: the window is not
    // blocked by the request.
    while (standIn->requests == 0 && popup->IsBusy())
        ProcessEvents(10);
    EXPECT_EQ(standIn->requests, 1);
    ASSERT_TRUE(popup->IsBusy());
    auto* result = popup->findChild<QPlainTextEdit*>(QStringLiteral("TranslateResult"));
    QTest::keyClicks(result, QStringLiteral("typed"));
    EXPECT_EQ(result->toPlainText(), QStringLiteral("typed"));
    EXPECT_TRUE(popup->IsBusy()) << "the answer cannot have come: the server is silent";
    WaitFor(popup);
    EXPECT_EQ(popup->StatusText(), LangText(65042));

    // A server that is down: a message too.
    standIn->close();
    Choose(popup, "TranslateService", 2);
    EXPECT_TRUE(popup->StatusText().startsWith(LangText(65041).section(QStringLiteral("%1"), 0, 0))) << popup->StatusText().toStdString();
    EXPECT_TRUE(popup->ResultText().isEmpty());
}

TEST_F(TranslatePopupTest, TranslateTextModeShowsTheTipsUntilDeclinedAndTranslatesEachSelection)
{
    const QString section = QStringLiteral("Common\\TransMode");
    bool tipsShown = false;
    ChooseTranslateModeFromTheCard([&tipsShown](QWidget* tips) {
        tipsShown = true;
        auto* dontShow = tips->findChild<QCheckBox*>(QStringLiteral("dontShowAgain"));
        ASSERT_NE(dontShow, nullptr);
        EXPECT_FALSE(dontShow->isChecked());
        // Ticked and unticked: written at once each time; ticked at the end.
        QTest::mouseClick(dontShow, Qt::LeftButton, Qt::NoModifier, QPoint(6, dontShow->height() / 2));
        EXPECT_EQ(CAppSettings().GetInt(QStringLiteral("Common\\TransMode"), QStringLiteral("bShowPrompt"), 1), 0);
        QTest::mouseClick(dontShow, Qt::LeftButton, Qt::NoModifier, QPoint(6, dontShow->height() / 2));
        EXPECT_EQ(CAppSettings().GetInt(QStringLiteral("Common\\TransMode"), QStringLiteral("bShowPrompt"), 0), 1);
        QTest::mouseClick(dontShow, Qt::LeftButton, Qt::NoModifier, QPoint(6, dontShow->height() / 2));
        QTest::mouseClick(tips->findChild<QPushButton*>(QStringLiteral("gotItButton")), Qt::LeftButton);
    });
    EXPECT_TRUE(tipsShown);
    EXPECT_TRUE(m_seenModals.contains(QStringLiteral("CTransPromptDlg")));
    EXPECT_EQ(CAppSettings().GetInt(section, QStringLiteral("bShowPrompt"), 1), 0);
    ASSERT_TRUE(TranslateModeOn());

    // In the mode a selection is translated as soon as it is made, in the right panel's
    // translation tab beside the pages.
    auto* container = qobject_cast<COrvEdt_ShowView*>(view->parentWidget());
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->IsRightPanelTab(COrvEdt_RightPanelView::kTranslationPanel), 0);
    const int fullWidth = view->width();
    DragOverAlphaBeta();
    COrvEdt_RightPanelView* panel = container->RightPanel(false);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(container->IsRightPanelTab(COrvEdt_RightPanelView::kTranslationPanel), 1);
    EXPECT_EQ(container->IsRightPanelTab(COrvEdt_RightPanelView::kFindResultsPanel), 0);
    EXPECT_EQ(panel->GetTabTitle(), LangText(34228));
    EXPECT_LT(view->width(), fullWidth);
    EXPECT_LE(view->geometry().right(), panel->geometry().left());
    auto* tab = panel->findChild<CTranslatePopup*>();
    ASSERT_NE(tab, nullptr);
    WaitFor(tab);
    EXPECT_EQ(tab->ResultText(), QStringLiteral("[zh] Alpha beta")) << tab->StatusText().toStdString();
    EXPECT_EQ(view->viewport()->findChild<CTranslatePopup*>(), nullptr) << "no card over the pages";
    // Closed, the pages take the width back.
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("RightPanelClose")), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(container->IsRightPanelTab(COrvEdt_RightPanelView::kTranslationPanel), 0);
    EXPECT_EQ(view->width(), fullWidth);

    // "Hand" ends the mode; switched on again, the declined tips stay away.
    CMainToolPaneWnd* bar = view->GetPageBar();
    Click(bar, bar->ElementRect(cmd::kToolHand).center());
    ProcessEvents();
    EXPECT_EQ(App()->GetModeFlags() & 1, 0);
    const qsizetype modals = m_seenModals.size();
    ChooseTranslateModeFromTheCard(nullptr);
    EXPECT_TRUE(TranslateModeOn());
    EXPECT_EQ(m_seenModals.size(), modals);
}

// Steps a box of the card or the tab down quickly, one key press after another without waiting
// for any answer, as a user holding the arrow key does; the translation shown at the end must be
// the one for the language chosen last, and the status line must be clear.
void StepQuicklyAndExpectTheLastChoice(CTranslatePopup* popup, CTranslationStandIn* standIn, int steps)
{
    auto* target = popup->findChild<QComboBox*>(QStringLiteral("TranslateTarget"));
    ASSERT_NE(target, nullptr);
    target->setFocus();
    const int requestsBefore = standIn->requests;
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(target, Qt::Key_Down);
    const int lastKey = target->currentData().toInt();
    EXPECT_EQ(popup->TargetKey(), lastKey);
    const QString expected = QStringLiteral("[%1] Alpha beta").arg(translate::LanguageCode(popup->Service(), lastKey));
    QElapsedTimer waited;
    waited.start();
    while (popup->IsBusy())
        QTest::qWait(10);
    EXPECT_EQ(popup->ResultText(), expected) << popup->StatusText().toStdString();
    EXPECT_TRUE(popup->StatusText().isEmpty()) << popup->StatusText().toStdString();
    // Well inside the request's time-out: every step's request was answered at once.
    EXPECT_LT(waited.elapsed(), 10000);
    EXPECT_GE(standIn->requests, requestsBefore + 1);
}

TEST_F(TranslatePopupTest, TheRightPanelTabShowsTheLastChosenLanguageAfterQuickSteps)
{
    CAppSettings().WriteInt(QStringLiteral("Common\\TransMode"), QStringLiteral("bShowPrompt"), 0);
    ChooseTranslateModeFromTheCard(nullptr);
    ASSERT_TRUE(TranslateModeOn());
    DragOverAlphaBeta();
    auto* tab = view->parentWidget()->findChild<CTranslatePopup*>(QStringLiteral("TranslatePanelTab"));
    ASSERT_NE(tab, nullptr);
    WaitFor(tab);
    ASSERT_EQ(tab->Service(), translate::kBaidu);
    ASSERT_EQ(tab->ResultText(), QStringLiteral("[zh] Alpha beta")) << tab->StatusText().toStdString();
    // From Simplified Chinese down 24 rows to Japanese: 24 requests after the first.
    StepQuicklyAndExpectTheLastChoice(tab, standIn.get(), 24);
    EXPECT_EQ(tab->TargetKey(), 32);
    // A few more steps from there.
    StepQuicklyAndExpectTheLastChoice(tab, standIn.get(), 3);
}

// A slow service: the requests of the languages passed on the way get no answer. They are
// stopped as soon as a newer choice overtakes them, so the last choice's request neither waits
// behind them for a worker nor shares their time-out.
TEST_F(TranslatePopupTest, OvertakenRequestsOfASlowServiceDoNotHoldTheLastChoiceBack)
{
    CTranslatePopup* popup = SelectAndTranslate();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->ResultText(), QStringLiteral("[zh] Alpha beta")) << popup->StatusText().toStdString();
    // Down 24 rows from Simplified Chinese is Japanese, Baidu's "jp".
    standIn->answerOnlyTo = QStringLiteral("jp");
    StepQuicklyAndExpectTheLastChoice(popup, standIn.get(), 24);
    EXPECT_EQ(popup->TargetKey(), 32);
}

TEST_F(TranslatePopupTest, TheCardShowsTheLastChosenLanguageAfterQuickSteps)
{
    CTranslatePopup* popup = SelectAndTranslate();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->ResultText(), QStringLiteral("[zh] Alpha beta")) << popup->StatusText().toStdString();
    StepQuicklyAndExpectTheLastChoice(popup, standIn.get(), 24);
    Choose(popup, "TranslateService", 2);  // Youdao
    StepQuicklyAndExpectTheLastChoice(popup, standIn.get(), 4);
}

// The translation beside the pages takes at most a third of the tab, until the user drags its edge.
TEST_F(TranslatePopupTest, TheRightPanelTakesAThirdAtMostUntilItsEdgeIsDragged)
{
    // The tips were declined before.
    CAppSettings().WriteInt(QStringLiteral("Common\\TransMode"), QStringLiteral("bShowPrompt"), 0);
    ChooseTranslateModeFromTheCard(nullptr);
    ASSERT_TRUE(TranslateModeOn());
    auto* container = qobject_cast<COrvEdt_ShowView*>(view->parentWidget());
    ASSERT_NE(container, nullptr);
    DragOverAlphaBeta();
    COrvEdt_RightPanelView* panel = container->RightPanel(false);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    WaitFor(panel->findChild<CTranslatePopup*>());
    ProcessEvents();
    const int third = container->width() / 3;
    EXPECT_GT(panel->width(), 0);
    EXPECT_LE(panel->width(), third);
    EXPECT_GE(view->width(), container->width() - third - (container->GetNavPanel() ? container->GetNavPanel()->width() : 0));

    // Its left edge is a grip: dragged left the panel widens past the third, the pages give way;
    // dragged back it narrows. The drag is followed while the button is down. (Each event is
    // placed on the panel where it is at that moment.)
    const int before = panel->width();
    const QPoint grip(COrvEdt_RightPanelView::kGripWidth / 2, panel->height() / 2);
    QTest::mouseMove(panel, grip);
    QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(panel, grip - QPoint(150, 0));
    ProcessEvents();
    EXPECT_EQ(panel->width(), before + 150);
    EXPECT_GT(panel->width(), third);
    EXPECT_EQ(view->geometry().right() + 1, panel->geometry().left());
    QTest::mouseRelease(panel, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(panel, grip);
    QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseRelease(panel, Qt::LeftButton, Qt::NoModifier, grip + QPoint(100, 0));
    ProcessEvents();
    EXPECT_EQ(panel->width(), before + 50);
    EXPECT_EQ(view->geometry().right() + 1, panel->geometry().left());
}

TEST(RightPanel, TabsFollowTheirTypesAndOnlyASelectedTabHasATitle)
{
    COrvEdt_RightPanelView panel(nullptr);
    EXPECT_EQ(panel.GetTabTitle(), QString());
    EXPECT_EQ(panel.IsTabSelected(COrvEdt_RightPanelView::kFindResultsPanel), 0);
    const int types[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
    const int tabs[] = {-1, 0, 1, 2, 3, 4, 5, -1, -1};
    for (size_t i = 0; i < std::size(types); ++i)
        EXPECT_EQ(COrvEdt_RightPanelView::TabFromType(types[i]), tabs[i]) << types[i];
    panel.AddTab(COrvEdt_RightPanelView::kTranslationPanel, new QLabel(&panel));
    panel.AddTab(COrvEdt_RightPanelView::kFindResultsPanel, new QLabel(&panel));
    EXPECT_EQ(panel.IsTabSelected(COrvEdt_RightPanelView::kFindResultsPanel), 1);
    EXPECT_EQ(panel.IsTabSelected(COrvEdt_RightPanelView::kTranslationPanel), 0);
    EXPECT_EQ(panel.GetTabTitle(), LangText(33917));
    panel.SelectTab(COrvEdt_RightPanelView::kTranslationPanel);
    EXPECT_EQ(panel.GetTabTitle(), LangText(34228));
}

}  // namespace
