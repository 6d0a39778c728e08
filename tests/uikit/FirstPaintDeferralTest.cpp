#include <gtest/gtest.h>

#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "uikit/FirstPaintDeferral.h"

namespace {

// A widget that fills itself with one colour, all its pixels (opaque) or over its parent.
class CFilled : public QWidget {
public:
    CFilled(QWidget* parent, const QRect& place, const QColor& colour, bool opaque) : QWidget(parent), m_colour(colour)
    {
        setGeometry(place);
        setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    }
    int Paints() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++m_paints;
        QPainter(this).fillRect(rect(), m_colour);
    }

private:
    QColor m_colour;
    int m_paints = 0;
};

// The colour the window shows at a point, as the window system has it.
QColor OnScreen(QWidget* window, const QPoint& at)
{
    return window->screen()->grabWindow(window->winId(), at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
}

}  // namespace

TEST(FirstPaintDeferral, TheMarkedChromeShowsItsGroundUntilReleasedThenItsOwnPixels)
{
    const QColor ground(40, 60, 200);
    QWidget window;
    window.resize(300, 200);
    auto* page = new CFilled(&window, QRect(150, 0, 150, 200), Qt::white, true);
    auto* chrome = new CFilled(&window, QRect(0, 0, 150, 200), Qt::red, true);
    auto* button = new CFilled(chrome, QRect(10, 10, 40, 40), Qt::green, false);
    auto* strip = new CFilled(chrome, QRect(10, 100, 40, 40), Qt::yellow, true);
    CFirstPaintDeferral::PaintAfterFirstPage(chrome, ground);
    CFirstPaintDeferral deferral(&window);
    deferral.Arm();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    // The first paint: the page in full, the chrome and all within it as the ground, in place.
    EXPECT_GE(page->Paints(), 1);
    EXPECT_EQ(chrome->Paints() + button->Paints() + strip->Paints(), 0);
    EXPECT_EQ(OnScreen(&window, QPoint(200, 100)), QColor(Qt::white));
    for (const QPoint& at : {QPoint(100, 50), QPoint(20, 20), QPoint(20, 110)})
        EXPECT_EQ(OnScreen(&window, at), ground) << at.x() << "," << at.y();

    deferral.Release();
    EXPECT_FALSE(deferral.IsHolding());
    QTRY_VERIFY(chrome->Paints() > 0 && button->Paints() > 0 && strip->Paints() > 0);
    EXPECT_EQ(OnScreen(&window, QPoint(100, 50)), QColor(Qt::red));
    EXPECT_EQ(OnScreen(&window, QPoint(20, 20)), QColor(Qt::green));
    EXPECT_EQ(OnScreen(&window, QPoint(20, 110)), QColor(Qt::yellow));
    EXPECT_EQ(OnScreen(&window, QPoint(200, 100)), QColor(Qt::white));

    // Released once for good: a later paint of the chrome is its own.
    const int before = chrome->Paints();
    deferral.Arm();
    chrome->repaint();
    EXPECT_GT(chrome->Paints(), before);
}

TEST(FirstPaintDeferral, OnlyTheWindowItWasMadeForIsHeldBack)
{
    QWidget window;
    QWidget other;
    for (QWidget* w : {&window, &other})
        w->resize(100, 100);
    auto* elsewhere = new CFilled(&other, QRect(0, 0, 100, 100), Qt::red, true);
    CFirstPaintDeferral::PaintAfterFirstPage(elsewhere, Qt::blue);
    CFirstPaintDeferral deferral(&window);
    deferral.Arm();
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QTRY_VERIFY(elsewhere->Paints() > 0);
    EXPECT_EQ(OnScreen(&other, QPoint(50, 50)), QColor(Qt::red));
}
