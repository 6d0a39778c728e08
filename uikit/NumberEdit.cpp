/*
 * Turns free text into a checked integer or decimal number and back. Typing passes keyPressEvent
 * first, which drops printable characters that no number uses. Whatever still reaches the text,
 * such as a paste, arrives in OnTextChanged, which cuts it at the first refused character and
 * rewrites the edit. The range is applied later, when the focus leaves or when the owner calls a
 * getter or setter. The last accepted number is kept beside the text, so GetInt and the integer
 * focus check can fall back to it.
 */
#include "uikit/NumberEdit.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <algorithm>
#include <climits>
#include <cmath>

#include "services/LangService.h"

namespace {
// Slack for binary fractions: a value that should equal a bound can differ from it in its last
// bits and must still count as inside.
constexpr double kTolerance = 0.000001;
constexpr unsigned kRangeMessageId = 34051;
// "%f" writes six decimals, so 16 characters hold nine digits, the point and the decimals, as in
// "123456789.123456"; longer text loses its last decimals.
constexpr int kMaxDecimalText = 16;

// The copy without the zeros that stand before another digit at the start ("007" → "7", "0.5" stays).
QString WithoutLeadingZeros(const QString& text)
{
    int first = 0;
    // Testing first + 1 keeps the last character, so "000" becomes "0" and not an empty text. Text
    // with a leading minus is returned unchanged.
    while (first + 1 < text.size() && text[first] == u'0' && text[first + 1].isDigit())
        ++first;
    return text.mid(first);
}

// Length of the part a number may hold: digits, one minus sign and, in decimal and free mode,
// one other character (the point).
int AcceptedLength(const QString& text, int mode)
{
    // In integer mode "12.5" gives 2; in decimal mode "12.5.3" gives 4, because the second point
    // ends the accepted part.
    const bool pointAllowed = mode == CNumberEdit::DecimalMode || mode == CNumberEdit::FreeMode;
    bool minusSeen = false;
    bool pointSeen = false;
    int index = 0;
    for (; index < text.size(); ++index) {
        const QChar c = text[index];
        if (c >= u'0' && c <= u'9')
            continue;
        // The minus sign is counted on its own so that negative decimals keep their point.
        if (c == u'-' && !minusSeen) {
            minusSeen = true;
            continue;
        }
        if (pointAllowed && !pointSeen) {
            pointSeen = true;
            continue;
        }
        break;
    }
    return index;
}
}  // namespace

CNumberEdit::CNumberEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &CNumberEdit::OnTextChanged);
}

bool CNumberEdit::SetMode(int mode)
{
    // The text already shown is not checked again; the new mode counts from the next text change
    // or loss of focus.
    m_mode = mode;
    return true;
}

bool CNumberEdit::SetIntRange(int minimum, int maximum)
{
    m_intMinimum = minimum;
    m_intMaximum = maximum;
    // The pair -1, -1 means "no range". The flag is shared with SetFloatRange, so the setter
    // called last decides whether both checks apply.
    m_rangeSet = !(minimum == -1 && maximum == -1);
    return true;
}

bool CNumberEdit::SetFloatRange(double minimum, double maximum)
{
    // The bounds are rounded with the precision in force now, so SetPrecision must come before
    // this call; a later change does not round them again.
    m_floatMinimum = RoundToPrecision(minimum, m_precision);
    m_floatMaximum = RoundToPrecision(maximum, m_precision);
    m_rangeSet = !(minimum == -1 && maximum == -1);
    return true;
}

bool CNumberEdit::InIntRange(int value) const
{
    return !m_rangeSet || (value >= m_intMinimum && value <= m_intMaximum);
}

bool CNumberEdit::InFloatRange(double value) const
{
    return !m_rangeSet || (value >= m_floatMinimum - kTolerance && value <= m_floatMaximum + kTolerance);
}

void CNumberEdit::ShowInt(int value)
{
    setText(QString::number(value));
}

bool CNumberEdit::SetInt(int value)
{
    if (!InIntRange(value))
        return false;
    m_intValue = value;
    ShowInt(value);
    return true;
}

bool CNumberEdit::SetFloat(double value)
{
    if (!InFloatRange(value))
        return false;
    // Rounding also pulls in a value admitted by the tolerance: with a maximum of 1 and two
    // decimals, 1.0000005 is stored as 1.
    m_floatValue = RoundToPrecision(value, m_precision);
    setText(FormatDecimal(m_floatValue, m_trimZeros));
    return true;
}

int CNumberEdit::GetInt()
{
    // Empty text parses as 0, which is accepted if the range allows it. Otherwise the kept value
    // is written back, so this getter can change the text and make numberTextChanged fire.
    const int value = ParseInt(text());
    if (InIntRange(value))
        m_intValue = value;
    else
        ShowInt(m_intValue);
    return m_intValue;
}

float CNumberEdit::GetFloat()
{
    // A value outside the range leaves both the text and the kept number as they are, and the kept
    // number is returned.
    const double value = RoundToPrecision(ParseDecimal(text()), m_precision);
    if (InFloatRange(value))
        m_floatValue = value;
    return float(m_floatValue);
}

bool CNumberEdit::IsAcceptedCharacter(QChar character, bool controlHeld)
{
    if (controlHeld)
        return true;
    return character.isDigit() || character == u'\b' || character == u'-' || character == u'.';
}

std::optional<QString> CNumberEdit::RepairText(const QString& text, int mode)
{
    // Leading zeros are dropped only along with another repair: in integer mode "007" stays as
    // typed, while "007x" becomes "7". Everything after the first refused character goes too, so
    // "12a34" becomes "12". Empty text needs no repair, so the edit can be cleared.
    const QString copy = WithoutLeadingZeros(text);
    const int accepted = AcceptedLength(copy, mode);
    if (accepted >= copy.size())
        return std::nullopt;
    const QString repaired = accepted == 0 ? QStringLiteral("0") : copy.left(accepted);
    return repaired;
}

double CNumberEdit::RoundToPrecision(double value, int precision)
{
    // Rounding works on the magnitude and puts the sign back at the end: 2.346 gives 234.6, plus
    // 0.5 is 235.1, cut to 235, so 2.35; -2.346 gives -2.35.
    const double factor = precision == 2 ? 100.0 : std::pow(10.0, precision);
    // Truncation in double precision: the same result as an integer cast for every value the
    // edit holds, without overflowing for large ones.
    const double magnitude = std::trunc(std::fabs(value) * factor + 0.5) / factor;
    return value < 0 ? -magnitude : magnitude;
}

QString CNumberEdit::FormatDecimal(double value, bool trimZeros)
{
    // 12.5 is written as "12.500000" and trimmed to "12.5"; 3 loses its zeros and then its point.
    // Without the test for a point, a number whose decimals were cut off by the length limit would
    // lose zeros of its integer part.
    QString shown = QString::asprintf("%f", value).left(kMaxDecimalText);
    if (trimZeros && shown.contains(u'.')) {
        while (shown.endsWith(u'0'))
            shown.chop(1);
        if (shown.endsWith(u'.'))
            shown.chop(1);
    }
    return shown;
}

double CNumberEdit::ParseDecimal(const QString& text)
{
    QString body = text.trimmed();
    // The sign is taken off first because an integer part of 0 cannot carry it: "-0.5" is read as
    // 0 plus 0.5 and negated at the end.
    const bool negative = body.startsWith(u'-');
    if (negative)
        body.remove(0, 1);
    const int point = body.indexOf(u'.');
    const double whole = ParseInt(point < 0 ? body : body.left(point));
    double fraction = 0;
    if (point >= 0) {
        // Each digit weighs a tenth of the one before: "12.34" adds 3 × 0.1 and 4 × 0.01 to 12.
        // The first character that is not a digit ends the fraction.
        double scale = 0.1;
        for (int i = point + 1; i < body.size() && body[i].isDigit(); ++i, scale /= 10)
            fraction += body[i].digitValue() * scale;
    }
    const double magnitude = std::fabs(whole) + fraction;
    return negative ? -magnitude : magnitude;
}

int CNumberEdit::ParseInt(const QString& text)
{
    int index = 0;
    while (index < text.size() && text[index].isSpace())
        ++index;
    bool negative = false;
    if (index < text.size() && (text[index] == u'-' || text[index] == u'+'))
        negative = text[index++] == u'-';
    long long value = 0;
    for (; index < text.size() && text[index] >= u'0' && text[index] <= u'9'; ++index) {
        // Capping after each digit keeps the product far from overflow however long the text is.
        // The cap is one above the largest int so that -2147483648 can still be reached; a
        // positive value is clamped to 2147483647 at the end.
        value = value * 10 + text[index].digitValue();
        if (value > 2147483648LL)
            value = 2147483648LL;
    }
    value = negative ? -value : value;
    return int(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

QString CNumberEdit::RangeMessage(int minimum, int maximum)
{
    QString message = LoadLangString("OrvendPDF", kRangeMessageId);
    // Each pass fills the first "%d" still left, so the minimum goes into the first and the
    // maximum into the second. A message with fewer placeholders is returned with what could be
    // filled.
    for (int bound : {minimum, maximum}) {
        const int at = message.indexOf(QStringLiteral("%d"));
        if (at < 0)
            break;
        message.replace(at, 2, QString::number(bound));
    }
    return message;
}

void CNumberEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool controlHeld = event->modifiers() & Qt::ControlModifier;
    // Keys without a character (arrows, Delete, Home …) are not typing and always pass.
    if (typed.size() == 1 && typed[0].isPrint() && !IsAcceptedCharacter(typed[0], controlHeld)) {
        // Accepting the event without calling the base class swallows the key: nothing is inserted
        // and the parent does not receive it.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CNumberEdit::OnTextChanged(const QString& text)
{
    // The setText call below re-enters this slot before it returns. The inner call lands here,
    // lowers the flag and announces the repaired text; the outer call then returns silently, so
    // the owner gets one signal.
    if (m_rewriting) {
        m_rewriting = false;
        Q_EMIT numberTextChanged(text);
        return;
    }
    const std::optional<QString> repaired = RepairText(text, m_mode);
    // The flag may be raised only if setText really changes the text. Equal text emits no
    // textChanged, and the flag would stay up and let the next bad text through.
    if (repaired && *repaired != text) {
        m_rewriting = true;
        setText(*repaired);
        return;
    }
    Q_EMIT numberTextChanged(text);
}

void CNumberEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Free mode has no check here, so its text stays as typed.
    if (m_mode == DecimalMode)
        CheckDecimalRange();
    else if (m_mode == IntegerMode)
        CheckIntegerRange();
}

void CNumberEdit::CheckDecimalRange()
{
    double value = RoundToPrecision(ParseDecimal(text()), m_precision);
    if (m_rangeSet) {
        // Decimals are clamped without a message: with a range of 0 to 1, "3.7" becomes 1.
        // SetFloat then accepts the clamped value and rewrites the text in its normal form.
        if (value > m_floatMaximum + kTolerance)
            value = m_floatMaximum;
        else if (value < m_floatMinimum)
            value = m_floatMinimum;
    }
    m_floatValue = value;
    SetFloat(value);
}

void CNumberEdit::CheckIntegerRange()
{
    const int value = ParseInt(text());
    if (InIntRange(value)) {
        m_intValue = value;
        ShowInt(value);
        return;
    }
    // The selection is read before the message and the rewrite, because setText drops it.
    // selectionStart returns -1 when nothing is selected.
    const int keptSelectionStart = selectionStart();
    const int keptSelectionLength = selectedText().size();
    QMessageBox::critical(window(), QCoreApplication::applicationName(), RangeMessage(m_intMinimum, m_intMaximum));
    ShowInt(m_intValue);
    // The focus had already moved on; taking it back lets the user correct the number at once.
    setFocus(Qt::OtherFocusReason);
    if (keptSelectionStart >= 0)
        setSelection(keptSelectionStart, keptSelectionLength);
}
