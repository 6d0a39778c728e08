#pragma once
// The program's ordinary push button: a flat rectangle with slightly rounded corners in one of
// three background colours (normal, hover, disabled) with centred text in one of three text
// colours. While its owner waits for something it can show a turning busy icon left of its text.
#include <QAbstractButton>
#include <QTimer>

#include "uikit/DrawingHelpers.h"

class CSkinButton : public QAbstractButton {
    Q_OBJECT
public:
    // The two colour sets used throughout the program.
    static constexpr ColorRef kPrimaryBkNormal = 0xFF8FC0, kPrimaryBkHover = 0xFFB1D3, kPrimaryBkDisabled = 0xE7E7E7;
    static constexpr ColorRef kPrimaryTextNormal = 0xFAFAFA, kPrimaryTextHover = 0xFAFAFA,
                              kPrimaryTextDisabled = 0xFFFFFF;
    static constexpr ColorRef kSecondaryBkNormal = 0xF7F7F7, kSecondaryBkHover = 0xEAEAEA,
                              kSecondaryBkDisabled = 0xEAEAEA;
    static constexpr ColorRef kSecondaryText = 0x000000;
    static constexpr int kIconSize = 24;

    explicit CSkinButton(QWidget* parent = nullptr);
    CSkinButton(const QString& text, QWidget* parent);

    // Take effect at the next paint.
    void SetBkColors(ColorRef normal, ColorRef hover, ColorRef disabled);
    void SetTextColors(ColorRef normal, ColorRef hover, ColorRef disabled);
    // Full path of the busy icon (a PDF icon; callers join the skin folder and "Loading_Mini.pdf").
    void SetIconPath(const QString& path) { m_iconPath = path; }
    // Shows the busy icon and turns it by 40 degrees every periodMs.
    void StartSpin(int periodMs);
    void StopSpin();

    bool IsHovered() const { return m_hovered; }
    bool IsSpinning() const { return m_spinning; }
    int Angle() const { return m_angle; }
    // One animation step: the icon turns on by 40 degrees (nine steps a turn).
    void AdvanceSpin();

    // Fill and text colours for the current state; the frame is drawn in the normal background
    // colour (disabled: the disabled one) whatever the hover state.
    ColorRef FrameColour() const;
    ColorRef FillColour() const;
    ColorRef TextColour() const;
    // The 24 × 24 busy icon's place: 32 pixels left of where the centred text starts.
    static QRect SpinIconRect(const QSize& itemSize, int textWidth);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_iconPath;
    ColorRef m_bkNormal = 0xFFFFFF;
    ColorRef m_bkHover = 0xFFFFFF;
    ColorRef m_bkDisabled = 0x000000;
    ColorRef m_textNormal = 0xFFFFFF;
    ColorRef m_textHover = 0xFFFFFF;
    ColorRef m_textDisabled = 0x000000;
    int m_angle = 0;
    bool m_spinning = false;
    bool m_hovered = false;
    QTimer m_spinTimer;
};
