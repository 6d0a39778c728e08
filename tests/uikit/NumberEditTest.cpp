// Number edit: keyboard filter, text repair, rounding, display and range checks.
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "uikit/NumberEdit.h"

namespace {

// Sends only the press, since a line edit inserts the text carried by the press event and needs no
// release.
void Type(QWidget& widget, Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&widget, &press);
}

void LoseFocus(QWidget& widget)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&widget, &out);
}

struct RepairCase {
    const char* text;
    int mode;
    const char* expected;  // nullptr: left as typed
};

class NumberEditRepairTest : public testing::TestWithParam<RepairCase> {};

TEST_P(NumberEditRepairTest, RepairsPastedText)
{
    const RepairCase& c = GetParam();
    // An empty optional means that nothing had to be repaired, which is different from a repaired
    // text that happens to be empty.
    const std::optional<QString> repaired = CNumberEdit::RepairText(QString::fromUtf8(c.text), c.mode);
    if (c.expected == nullptr)
        EXPECT_FALSE(repaired.has_value()) << c.text;
    else
        EXPECT_EQ(repaired.value_or(QStringLiteral("<none>")), QString::fromUtf8(c.expected)) << c.text;
}

// Text is cut at the first character that does not fit: 12a3 gives 12, a second point or a late
// minus ends the number, and integer mode stops at the point. Once a repair happens, leading zeros
// go too, so 007x becomes 7 while 007 alone is left. With no digits at all the result is 0. Free
// mode keeps the comma.
INSTANTIATE_TEST_SUITE_P(Cases, NumberEditRepairTest,
                         testing::Values(RepairCase{"12a3", CNumberEdit::IntegerMode, "12"},
                                         RepairCase{"1.2.3", CNumberEdit::DecimalMode, "1.2"},
                                         RepairCase{"-5-", CNumberEdit::IntegerMode, "-5"},
                                         RepairCase{"007x", CNumberEdit::IntegerMode, "7"},
                                         RepairCase{"007", CNumberEdit::IntegerMode, nullptr},
                                         RepairCase{"0.5", CNumberEdit::DecimalMode, nullptr},
                                         RepairCase{"-0.005", CNumberEdit::DecimalMode, nullptr},
                                         RepairCase{"x", CNumberEdit::IntegerMode, "0"},
                                         RepairCase{"1.5", CNumberEdit::IntegerMode, "1"},
                                         RepairCase{"3,5x", CNumberEdit::FreeMode, "3,5"}));

TEST(NumberEditTest, KeyboardLetsOnlyNumberCharactersThrough)
{
    CNumberEdit edit;
    Type(edit, Qt::Key_1, QStringLiteral("1"));
    Type(edit, Qt::Key_2, QStringLiteral("2"));
    Type(edit, Qt::Key_A, QStringLiteral("a"));
    Type(edit, Qt::Key_Minus, QStringLiteral("-"));
    // The filter judges each character by itself, not its place, so a minus after the digits gets
    // through.
    EXPECT_EQ(edit.text(), QStringLiteral("12-"));
    // Backspace arrives as a control character in the event's text, so the filter must let it pass
    // or editing would be impossible.
    Type(edit, Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
    // The letter v depends on the flag alone: accepted when it is true, refused when it is false.
    EXPECT_TRUE(CNumberEdit::IsAcceptedCharacter(u'v', true));
    EXPECT_FALSE(CNumberEdit::IsAcceptedCharacter(u'v', false));
}

TEST(NumberEditTest, RepairedTextReachesTheOwnerOnlyOnce)
{
    CNumberEdit edit;
    QStringList changes;
    // The owner must not see the raw 12a3: one assignment leads to one notice, already carrying
    // the repaired text.
    QObject::connect(&edit, &CNumberEdit::numberTextChanged, [&changes](const QString& text) { changes << text; });
    edit.setText(QStringLiteral("12a3"));  // as pasted
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
    EXPECT_EQ(changes, QStringList{QStringLiteral("12")});
    edit.setText(QStringLiteral("007"));  // as typed: no refused character, stays
    EXPECT_EQ(edit.text(), QStringLiteral("007"));
}

TEST(NumberEditTest, RoundsHalfAwayFromZero)
{
    EXPECT_DOUBLE_EQ(CNumberEdit::RoundToPrecision(3.14159, 2), 3.14);
    // Half a hundredth below zero moves away from zero, to -0.01, where rounding half up would
    // give 0.
    EXPECT_DOUBLE_EQ(CNumberEdit::RoundToPrecision(-0.005, 2), -0.01);
    EXPECT_DOUBLE_EQ(CNumberEdit::RoundToPrecision(2.5, 0), 3.0);
    EXPECT_DOUBLE_EQ(CNumberEdit::RoundToPrecision(1.23456, 3), 1.235);
    // Far beyond 32-bit integers the value stays finite and close.
    EXPECT_NEAR(CNumberEdit::RoundToPrecision(1e9, 2), 1e9, 1e-3);
}

TEST(NumberEditTest, ShowsDecimalsWithoutTrailingZeros)
{
    EXPECT_EQ(CNumberEdit::FormatDecimal(2.5, true), QStringLiteral("2.5"));
    EXPECT_EQ(CNumberEdit::FormatDecimal(3.0, true), QStringLiteral("3"));
    // The flag strips trailing zeros and, when nothing follows it, the point; without it six
    // decimals remain.
    EXPECT_EQ(CNumberEdit::FormatDecimal(3.0, false), QStringLiteral("3.000000"));
    EXPECT_DOUBLE_EQ(CNumberEdit::ParseDecimal(QStringLiteral("-12.25")), -12.25);
    EXPECT_DOUBLE_EQ(CNumberEdit::ParseDecimal(QStringLiteral("7")), 7.0);
    // Parsing skips leading blanks and stops at the first character that is not a digit.
    EXPECT_EQ(CNumberEdit::ParseInt(QStringLiteral("  -42x")), -42);
}

TEST(NumberEditTest, SettersRefuseValuesOutsideTheRange)
{
    CNumberEdit edit;
    EXPECT_TRUE(edit.SetInt(5));
    EXPECT_EQ(edit.text(), QStringLiteral("5"));
    edit.SetIntRange(1, 100);
    EXPECT_FALSE(edit.SetInt(101));
    // A refused value leaves the shown text untouched.
    EXPECT_EQ(edit.text(), QStringLiteral("5"));

    CNumberEdit decimal;
    decimal.SetMode(CNumberEdit::DecimalMode);
    EXPECT_TRUE(decimal.SetFloat(2.0));
    EXPECT_EQ(decimal.text(), QStringLiteral("2"));
    decimal.SetFloatRange(-10, 10);
    // The bounds are not compared exactly: 0.0000005 above the limit still passes, 0.01 above it
    // does not.
    EXPECT_TRUE(decimal.SetFloat(10.0000005));
    EXPECT_FALSE(decimal.SetFloat(10.01));
}

struct DecimalLeaveCase {
    const char* typed;
    const char* shown;
};

class NumberEditDecimalLeaveTest : public testing::TestWithParam<DecimalLeaveCase> {};

TEST_P(NumberEditDecimalLeaveTest, LeavingClampsAndRounds)
{
    CNumberEdit edit;
    edit.SetMode(CNumberEdit::DecimalMode);
    edit.SetFloatRange(-10, 10);
    edit.setText(QString::fromUtf8(GetParam().typed));
    LoseFocus(edit);
    EXPECT_EQ(edit.text(), QString::fromUtf8(GetParam().shown));
}

// Decimals are corrected silently on leaving. 12.345 and -11 are pulled to the nearest bound,
// while values inside the range are rounded to two places.
INSTANTIATE_TEST_SUITE_P(Cases, NumberEditDecimalLeaveTest,
                         testing::Values(DecimalLeaveCase{"12.345", "10"}, DecimalLeaveCase{"3.14159", "3.14"},
                                         DecimalLeaveCase{"-0.005", "-0.01"}, DecimalLeaveCase{"-11", "-10"}));

TEST(NumberEditTest, LeavingWithAnIntegerOutsideTheRangeWarnsAndRestores)
{
    QWidget window;
    auto* edit = new CNumberEdit(&window);
    edit->SetIntRange(1, 100);
    edit->SetInt(42);
    edit->setText(QStringLiteral("0"));
    QString message;
    // The warning is modal, so LoseFocus does not return until the box is closed. The timer is
    // therefore set beforehand; it fires inside the box's own event loop, copies the text and
    // accepts. Set after LoseFocus, it would never run and the test would hang.
    QTimer::singleShot(0, [&message] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            message = box->text();
            box->accept();
        }
    });
    LoseFocus(*edit);
    EXPECT_TRUE(message.contains(QStringLiteral("1")) && message.contains(QStringLiteral("100")))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("%d")));
    // Unlike decimals, an integer is not clamped to 1; the last accepted value, 42, comes back.
    EXPECT_EQ(edit->text(), QStringLiteral("42"));
    EXPECT_EQ(edit->GetInt(), 42);
}

// Until a range is set there are no bounds, so leaving the field neither warns nor changes the
// value.
TEST(NumberEditTest, WithoutARangeNoValueIsRefused)
{
    CNumberEdit edit;
    edit.setText(QStringLiteral("-123456"));
    LoseFocus(edit);
    EXPECT_EQ(edit.text(), QStringLiteral("-123456"));
    EXPECT_EQ(edit.GetInt(), -123456);
}

TEST(NumberEditTest, RangeMessageFillsBothBounds)
{
    // The digit 7 does not occur in 100, so the positions found below prove that the lower bound
    // comes first.
    const QString message = CNumberEdit::RangeMessage(7, 100);
    EXPECT_FALSE(message.contains(QStringLiteral("%d")));
    EXPECT_LT(message.indexOf(QStringLiteral("7")), message.indexOf(QStringLiteral("100")));
}

}  // namespace
