#pragma once
// A circular busy/progress indicator: a fixed background picture, a turning picture on top and
// a centred text (a percentage). The animation steps on the UI thread through a timer: each
// step turns the picture by 5 degrees and renders it anew; nothing paints from another thread.
#include <QBasicTimer>
#include <QFont>
#include <QImage>
#include <QWidget>

#include <optional>

#include "uikit/DrawingHelpers.h"

class CSpinnerStatic : public QWidget {
    Q_OBJECT
public:
    // Milliseconds between two animation steps.
    static constexpr int kStepInterval = 30;

    explicit CSpinnerStatic(QWidget* parent = nullptr);
    ~CSpinnerStatic() override;

    // Keeps the PDF whose page 0 turns; a file that does not load keeps nothing.
    void LoadSpinDocument(const QString& path);
    // Renders page 0 of the PDF at its natural size on the screen as the fixed background.
    void LoadBackground(const QString& path);
    // Replaces the text; the next animation step shows it.
    void SetText(const QString& text);
    QString GetText() const { return m_text; }
    void StartSpin();
    void StopSpin();
    bool IsSpinning() const { return m_timer.isActive(); }
    void SetTextColor(ColorRef colour);
    void SetFont(const QFont* font);

    int Angle() const { return m_angle; }
    bool HasSpinDocument() const { return !m_spinPath.isEmpty(); }
    const QImage& Background() const { return m_background; }
    const QImage& TurnedPicture() const { return m_turned; }
    // Advances the animation by one step (what the timer does).
    void Step();

    // The angle after a step.
    static int NextAngle(int angle) { return (angle + 5) % 360; }
    // Pixel size of a page of widthPt x heightPt points at the given resolution.
    static QSize NaturalSize(float widthPt, float heightPt, double dpiX, double dpiY);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    std::optional<QSize> PageNaturalSize(const QString& path) const;
    void RenderTurnedPicture();

    QString m_spinPath;
    QSize m_spinSize;
    int m_angle = 0;
    QString m_text = QStringLiteral("0%");
    std::optional<QFont> m_font;
    ColorRef m_textColour = 0;
    QImage m_background;
    QImage m_turned;
    QBasicTimer m_timer;
};
