#pragma once
// An edit for an integer or a decimal number: it filters the keyboard, repairs pasted or typed
// text that holds characters a number cannot have, and checks the allowed range when it loses
// the focus.
#include <QLineEdit>
#include <optional>

class CNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    enum Mode { IntegerMode = 0, DecimalMode = 2, FreeMode = 3 };

    explicit CNumberEdit(QWidget* parent = nullptr);

    bool SetMode(int mode);
    void SetPrecision(int precision) { m_precision = precision; }
    bool SetIntRange(int minimum, int maximum);
    // Both bounds are rounded to the precision first.
    bool SetFloatRange(double minimum, double maximum);
    // False (nothing changes) when a range is set and the value lies outside it.
    bool SetInt(int value);
    // False when a range is set and the value lies outside it (with a tolerance of 0.000001).
    bool SetFloat(double value);
    // The text read as a number; kept when it lies in the range, else the kept value is shown again.
    int GetInt();
    float GetFloat();

    // The keys a number can be typed with: digits, Backspace, "-" and "."; anything with Ctrl held.
    static bool IsAcceptedCharacter(QChar character, bool controlHeld);
    // The repaired text, or no value when the text holds no refused character and stays as typed.
    static std::optional<QString> RepairText(const QString& text, int mode);
    // Half away from zero to `precision` decimals.
    static double RoundToPrecision(double value, int precision);
    // "%f", at most 16 characters, trailing zeros and a trailing point removed when trimZeros.
    static QString FormatDecimal(double value, bool trimZeros);
    // A leading "-", the integer before the first point, the digits after it as a fraction.
    static double ParseDecimal(const QString& text);
    // Leading white space, an optional sign and digits; 0 when there are none.
    static int ParseInt(const QString& text);
    // The range message with the two bounds filled in.
    static QString RangeMessage(int minimum, int maximum);

Q_SIGNALS:
    // The text changed, except for a text that was refused and is being repaired: the owner
    // hears only of the repaired text.
    void numberTextChanged(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void OnTextChanged(const QString& text);
    void CheckDecimalRange();
    void CheckIntegerRange();
    bool InIntRange(int value) const;
    bool InFloatRange(double value) const;
    void ShowInt(int value);

    int m_precision = 2;
    bool m_trimZeros = true;
    int m_mode = IntegerMode;
    bool m_rangeSet = false;
    int m_intMinimum = -1;
    int m_intMaximum = -1;
    int m_intValue = 0;
    double m_floatMinimum = -1;
    double m_floatMaximum = -1;
    double m_floatValue = 0;
    bool m_rewriting = false;
};
