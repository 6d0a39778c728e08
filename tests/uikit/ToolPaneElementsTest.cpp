// The tool-pane elements: highlights, tabs, menu buttons, the zoom, page, range and find boxes.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

#include "uikit/FindEdit.h"
#include "uikit/PageNumberEdit.h"
#include "uikit/PageRangeEdit.h"
#include "uikit/UiCommandEvent.h"
#include "uikit/UiEditElement.h"
#include "uikit/UiEditGroup.h"
#include "uikit/UiFindBoxElement.h"
#include "uikit/UiMenuButtonElement.h"
#include "uikit/UiPageBoxElement.h"
#include "uikit/UiPageRangeElement.h"
#include "uikit/UiWindowMessageEvent.h"
#include "uikit/UiZoomBoxElement.h"

namespace {

// Receives what elements send: commands (sent or posted) and private messages.
class Receiver : public QWidget {
public:
    std::vector<int> commands;
    std::vector<std::pair<unsigned, qintptr>> messages;

protected:
    bool event(QEvent* event) override
    {
        // The type is compared before the cast because static_cast checks nothing at run time.
        // Returning true ends the handling here, so QWidget does not see these events.
        if (event->type() == CUiCommandEvent::EventType()) {
            commands.push_back(static_cast<CUiCommandEvent*>(event)->CommandId());
            return true;
        }
        if (event->type() == CUiWindowMessageEvent::EventType()) {
            auto* message = static_cast<CUiWindowMessageEvent*>(event);
            // The page box tests read the second half of this pair as the page number.
            messages.emplace_back(message->Message(), message->WParam());
            return true;
        }
        return QWidget::event(event);
    }
};

// Types one character as the keyboard does.
void Type(QWidget* widget, QChar c)
{
    int key = c.unicode();
    // Qt numbers its letter keys by the capital: 'x' is 0x78 but Key_X is 0x58. Digits and
    // punctuation keep their own code.
    if (c.isLetter())
        key = c.toUpper().unicode();
    // The text matters more than the key here, since a line edit inserts the event's text. This is
    // also how the full-width comma gets in without a key of its own.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
}

void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        Type(widget, c);
}

void PressKey(QWidget* widget, int key)
{
    // Return and Backspace carry the control characters a keyboard would deliver, so a test can
    // notice if one ends up in the text. No release follows, unlike in Type.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                    key == Qt::Key_Return          ? QStringLiteral("\r")
                        : key == Qt::Key_Backspace ? QStringLiteral("\b")
                                                   : QString());
    QApplication::sendEvent(widget, &press);
}

// A menu of three commands for menu id 7.
void RegisterTestMenu()
{
    // The factory belongs to the class and not to one button, so it outlives the test that sets
    // it. Tests that call this put it back to nullptr at their end.
    CUiButton::SetMenuFactory([](int menuId, QWidget* parent) -> QMenu* {
        if (menuId != 7)
            return nullptr;
        auto* menu = new QMenu(parent);
        // The command number is kept in the action's data, which is where AnswerNextMenu looks for
        // it.
        for (int command : {501, 502, 503})
            menu->addAction(QString::number(command))->setData(command);
        return menu;
    });
}

// Answers the next popup menu: records whether command `checked` carried a mark, then picks
// `pick` by keyboard, or dismisses the menu with Esc when pick is 0.
void AnswerNextMenu(int pick, int checkedProbe, bool* probeChecked)
{
    // Call this before the click that opens the menu. The click does not return until the menu
    // closes, so the queued answer has to run inside the menu's own event loop. The pointer is
    // copied, so the flag it points to must still exist then.
    QTimer::singleShot(0, [=] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without a popup the probe keeps its starting value. Callers therefore start it at the
        // opposite of what they expect, and a menu that did not open fails the test.
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            if (action->data().toInt() == checkedProbe && probeChecked)
                *probeChecked = action->isChecked();
            if (action->data().toInt() == pick)
                menu->setActiveAction(action);
        }
        // Return triggers the action made active above. With pick 0 none of the three test
        // commands matches, and Esc closes the menu without a choice.
        QKeyEvent key(QEvent::KeyPress, pick ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(menu, &key);
    });
}

TEST(UiEditElement, HoverWinsOverCheckedAndTabsUseTheirOwnBlue)
{
    using E = CUiEditElement;
    // Read the arguments as tab, checked, hovered and two switches that permit highlights. The
    // second line has both checked and hovered set and gives the hover colour; the fourth adds the
    // tab flag, which beats both; the last has both switches off and gives no colour.
    EXPECT_EQ(E::HighlightColor(false, false, true, true, true), E::kHoverColor);
    EXPECT_EQ(E::HighlightColor(false, true, true, true, true), E::kHoverColor);
    EXPECT_EQ(E::HighlightColor(false, true, false, true, true), E::kCheckedColor);
    EXPECT_EQ(E::HighlightColor(true, true, true, true, true), E::kSelectedTabColor);
    EXPECT_EQ(E::HighlightColor(false, true, true, false, false), kNoColor);
}

TEST(UiEditElement, SeparatorPaintsNoHighlight)
{
    QWidget window;
    window.resize(60, 60);
    CUiEditElement element;
    element.Init(QString(), QString(), QRect(10, 10, 40, 40), &window, &window, QString(), 33078);
    // Flags, check mark and hover are all turned on, so the separator setting is the one thing
    // left that can suppress the highlight.
    element.SetEditFlags(1, 1);
    element.SetSeparator(1);
    element.SetChecked(1);
    element.OnMouseEnter();
    QImage image(60, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    element.Paint(painter);
    painter.end();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const QColor c = image.pixelColor(x, y);
            // A highlight is recognised by its blue tint, blue more than 20 above red. A grey
            // separator line has equal channels, a difference of 0, and passes. ASSERT stops at
            // the first bad pixel instead of reporting up to 3600.
            ASSERT_FALSE(c != Qt::white && c.blue() > c.red() + 20) << x << "," << y;
        }
}

TEST(UiEditGroup, StretchExtendsEveryElementToTheRightEdge)
{
    QWidget window;
    CUiEditGroup group(&window, CUiElementGroup::kColumn);
    for (int i = 0; i < 2; ++i) {
        auto* element = new CUiEditElement;
        element->Init(QString(), QString(), QRect(), &window, &window, QString(), i);
        group.Add(element);
    }
    group.SetFixedItemSize(40, 20);
    // Only the second element gets padding, so the two differ and a shared right edge has to come
    // from stretching. The sizes, padding and stretch flag are set before SetPosition places the
    // group.
    group.GetAt(1)->SetPaddingX(30);
    group.SetStretchItems(1);
    group.SetPosition(QPoint(5, 5), 1);
    // Uses x + width, because QRect::right() gives one less for historical reasons.
    const int right = group.GetRect().x() + group.GetRect().width();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(group.GetAt(i)->GetRect().x() + group.GetAt(i)->GetRect().width(), right);
}

TEST(UiMenuButtonElement, RemembersTheChoiceAndForgetsItWhenDismissed)
{
    RegisterTestMenu();
    Receiver target;
    CUiMenuButtonElement button;
    button.Init(QString(), QString(), QRect(0, 0, 30, 30), &target, &target, QString(), 33064);
    button.SetMenuId(7);

    // Starts true so that the false expected below proves the menu opened and was inspected.
    bool marked = true;
    AnswerNextMenu(502, 502, &marked);
    // This button opens its menu on the release, so the press must leave the queued answer
    // waiting.
    button.OnLButtonDown(0);
    EXPECT_TRUE(target.commands.empty()) << "no menu on the press";
    button.OnLButtonUp(0);
    EXPECT_FALSE(marked) << "the first menu has no mark";
    // The choice is posted and not sent, so the target has nothing until its posted events are
    // delivered.
    QApplication::sendPostedEvents(&target);
    EXPECT_EQ(target.commands, std::vector<int>{502});

    marked = false;
    AnswerNextMenu(0, 502, &marked);
    button.OnLButtonDown(0);
    button.OnLButtonUp(0);
    EXPECT_TRUE(marked) << "the item chosen before is checked";
    QApplication::sendPostedEvents(&target);
    EXPECT_EQ(target.commands.size(), 1u) << "dismissing posts nothing";
    // Dismissing resets the remembered command to 0, although 502 was still marked while the menu
    // was open.
    EXPECT_EQ(button.GetLastCommand(), 0u);
    CUiButton::SetMenuFactory(nullptr);
}

TEST(UiZoomBoxElement, SendsTheChoiceToItsWindowNotToTheTarget)
{
    RegisterTestMenu();
    Receiver bar, target;
    CUiZoomBoxElement box;
    // Window and target are separate receivers here, so the test can tell which one got the
    // command.
    box.Init(QString(), QString(), QRect(0, 0, 60, 30), &bar, &target, QString(), 33067);
    box.SetMenuId(7);
    box.SetCheckedCommand(503);
    bool marked = false;
    AnswerNextMenu(501, 503, &marked);
    box.OnLButtonDown(0);
    box.OnLButtonUp(0);
    EXPECT_TRUE(marked);
    // No posted events are delivered first, so the command must have been sent directly, unlike
    // the menu button's.
    EXPECT_EQ(bar.commands, std::vector<int>{501});
    EXPECT_TRUE(target.commands.empty());
    CUiButton::SetMenuFactory(nullptr);
}

TEST(UiZoomBoxElement, MeasuresTheWidestZoomBeforeTheFirstText)
{
    QWidget bar;
    CUiZoomBoxElement box;
    box.Init(QString(), QString(), QRect(), &bar, &bar, QString(), 33067);
    int cx = 0, cy = 0, widest = 0;
    // Must come before the first SetText: an element without text measures room for the widest
    // zoom. The result equals the width of "6400%" below, so the box need not grow when the text
    // changes.
    box.Measure(&widest, &cy, 1);
    box.SetText(QStringLiteral("5%"));
    box.Measure(&cx, &cy, 1);
    EXPECT_GT(widest, cx);
    box.SetText(QStringLiteral("6400%"));
    box.Measure(&cx, &cy, 1);
    EXPECT_EQ(cx, widest);
}

class PageBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        window.resize(300, 60);
        box.Init(QString(), QString(), QRect(), &window, &target, QString(), 33070);
        int cx = 0, cy = 0;
        // The box is measured first and then given a rectangle of just that size.
        box.Measure(&cx, &cy, 1);
        box.SetRect(QRect(10, 10, cx, cy));
        box.SetPageNumbers(3, 10);
        edit = box.GetEdit();
        ASSERT_NE(edit, nullptr);
        // Empties the page shown at the start; otherwise typing 7 after a 3 would read as 37. The
        // tests also rely on the set-up having sent no page.
        edit->clear();
    }
    std::vector<qintptr> PagesSent() const
    {
        std::vector<qintptr> pages;
        // Page requests are recognised by the element's own id, 33070, used as the message number.
        for (const auto& [message, page] : target.messages)
            if (message == 33070)
                pages.push_back(page);
        return pages;
    }

    // Members are destroyed in reverse order, so the box goes while the windows it was given still
    // exist.
    Receiver window, target;
    CUiPageBoxElement box;
    CPageNumberEdit* edit = nullptr;
};

TEST_F(PageBoxTest, ALetterChangesNothingAndADigitGoesThereAtOnce)
{
    Type(edit, u'x');
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(PagesSent().empty());
    Type(edit, u'7');
    // Fatal on purpose, since back() on an empty vector is undefined.
    ASSERT_FALSE(PagesSent().empty());
    EXPECT_EQ(PagesSent().back(), 7);
    EXPECT_EQ(edit->text(), QStringLiteral("7"));
}

TEST_F(PageBoxTest, TwoThenFiveGoesToTwoThenToTheLastPage)
{
    Type(edit, u'2');
    EXPECT_EQ(PagesSent().front(), 2);
    Type(edit, u'5');
    // The digits make 25, above the 10 pages, so the request is cut to 10 and the edit is
    // rewritten to match.
    EXPECT_EQ(PagesSent().back(), 10);
    EXPECT_EQ(edit->text(), QStringLiteral("10"));
    EXPECT_EQ(box.GetCurrentPage(), 10);
}

TEST_F(PageBoxTest, DeletingTheLastDigitSendsNothing)
{
    Type(edit, u'4');
    // Typing 4 has already sent a page, so the count is compared before and after the deletion.
    const size_t sent = PagesSent().size();
    PressKey(edit, Qt::Key_Backspace);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(PagesSent().size(), sent);
}

TEST(PageNumberEdit, LeadingNumber)
{
    // Reading stops at the first character that is not a digit, so ".5" has no number in front and
    // gives 0. Fourteen nines are capped at 999999999, which still fits an int.
    EXPECT_EQ(CPageNumberEdit::LeadingNumber(QStringLiteral("12.5")), 12);
    EXPECT_EQ(CPageNumberEdit::LeadingNumber(QStringLiteral(".5")), 0);
    EXPECT_EQ(CPageNumberEdit::LeadingNumber(QStringLiteral("99999999999999")), 999999999);
}

TEST(PageRangeEdit, RefusesLeadingAndDoubledSeparatorsAndTakesTheFullWidthComma)
{
    // A result of 0 means the character is refused. After "1-" a second dash is refused but a
    // comma is taken, and 0xFF0C, the full-width comma, becomes a plain one unless it would come
    // first.
    struct Case {
        const char16_t* text;
        char16_t typed;
        char16_t result;
    } cases[] = {
        {u"", u'-', 0},     {u"", u',', 0},      {u"1-", u'-', 0},     {u"1,", u',', 0},
        {u"1", u'-', u'-'}, {u"1-", u',', u','}, {u"1", 0xFF0C, u','}, {u"", 0xFF0C, 0},
        {u"1", u'a', 0},    {u"1", u'.', u'.'},  {u"", u'3', u'3'},
    };
    for (const Case& c : cases) {
        const QChar result = CPageRangeEdit::Filter(QString::fromUtf16(c.text), QChar(c.typed));
        EXPECT_EQ(result.unicode(), c.result) << QString::fromUtf16(c.text).toStdString() << " + " << int(c.typed);
    }
}

TEST(PageRangeEdit, TypedFullWidthCommaArrivesAsComma)
{
    Receiver window;
    CUiPageRangeElement range;
    range.Init(QString(), QString(), QRect(), &window, &window, QString(), 33058);
    CPageRangeEdit* edit = range.GetEdit();
    ASSERT_NE(edit, nullptr);
    TypeText(edit, QStringLiteral("1-3"));
    Type(edit, QChar(0xFF0C));
    // The first comma was stored as a plain one, so this second one counts as doubled and is
    // dropped.
    Type(edit, QChar(0xFF0C));
    Type(edit, u'5');
    EXPECT_EQ(edit->text(), QStringLiteral("1-3,5"));
}

TEST(UiPageRangeElement, ReadsAndShowsRanges)
{
    // The leading dash is dropped and the trailing one becomes the closing comma.
    EXPECT_EQ(CUiPageRangeElement::NormaliseRange(QStringLiteral("-1-3-")), QStringLiteral("1-3,"));
    EXPECT_EQ(CUiPageRangeElement::NormaliseRange(QStringLiteral("2,4,")), QStringLiteral("2,4,"));
    EXPECT_EQ(CUiPageRangeElement::NormaliseRange(QString()), QString());
    // Showing removes a closing comma but leaves a leading one, as the next line checks.
    EXPECT_EQ(CUiPageRangeElement::ShownRange(QStringLiteral("1-3,5,")), QStringLiteral("1-3,5"));
    EXPECT_EQ(CUiPageRangeElement::ShownRange(QStringLiteral(",5")), QStringLiteral(",5"));

    Receiver window;
    CUiPageRangeElement range;
    range.Init(QString(), QString(), QRect(), &window, &window, QString(), 33058);
    range.SetRangeText(QStringLiteral("2-4,"));
    EXPECT_EQ(range.GetEdit()->text(), QStringLiteral("2-4"));
    // Filled beforehand so that an empty result proves GetRangeText wrote to it.
    QString read = QStringLiteral("unchanged");
    range.GetEdit()->clear();
    range.GetRangeText(&read);
    EXPECT_EQ(read, QString());
    EXPECT_FALSE(range.GetEdit()->isVisible()) << "the range box starts hidden with its sub-pane";
}

TEST(UiFindBoxElement, EnterSendsTheSearchOnceAndStoresTheText)
{
    Receiver window, target;
    window.show();
    CUiFindBoxElement box;
    box.Init(QString(), QString(), QRect(), &window, &target, QString(), 33088);
    CUiEditElement clear;
    clear.Init(QString(), QString(), QRect(), &window, &target, QString(), 33089);
    // Hidden at first, so its visibility below must come from typing.
    clear.SetVisible(0);
    box.SetClearButton(&clear);
    CFindEdit* edit = box.GetEditWindow();
    ASSERT_NE(edit, nullptr);
    TypeText(edit, QStringLiteral("word"));
    EXPECT_TRUE(clear.IsVisible()) << "the clear button shows while there is text";
    // The key event carries "\r" as its text, which the edit must treat as a command and not
    // insert.
    PressKey(edit, Qt::Key_Return);
    EXPECT_EQ(target.commands, std::vector<int>{33088});
    QString text;
    box.GetText(&text);
    EXPECT_EQ(text, QStringLiteral("word"));
    EXPECT_EQ(edit->text(), QStringLiteral("word")) << "no line break";
    // No key is pressed here, so the clear button has to follow the text itself and not the
    // typing.
    edit->clear();
    EXPECT_FALSE(clear.IsVisible());
    box.SetText(QStringLiteral("shown"), true);
    EXPECT_EQ(edit->text(), QStringLiteral("shown"));
}

}  // namespace
