#include <gtest/gtest.h>

#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>

#include "common/ResidentPages.h"
#include "uikit/BackBufferWarmUp.h"

namespace {

class CGreen : public QWidget {
public:
    std::function<void()> onPaint;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (onPaint)
            onPaint();
        QPainter(this).fillRect(rect(), Qt::green);
    }
};

const QImage* BackBufferOf(QWidget* window)
{
    return dynamic_cast<const QImage*>(window->backingStore()->paintDevice());
}

}  // namespace

TEST(BackBufferWarmUp, TheBufferIsMadeAtTheWindowsSizeInMemoryBeforeTheFirstPaintWhichKeepsIt)
{
    CGreen window;
    window.resize(900, 700);
    window.show();
    ASSERT_FALSE(window.windowHandle()->isExposed());  // the expose is still queued

    CBackBufferWarmUp warmUp;
    warmUp.Start(&window);
    warmUp.Join();
    EXPECT_EQ(window.backingStore()->size(), QSize(900, 700));
    const QImage* buffer = BackBufferOf(&window);
    ASSERT_NE(buffer, nullptr);
    const uchar* bits = buffer->constBits();
    size_t pages = 0;
    EXPECT_EQ(ResidentPages(buffer->constBits(), size_t(buffer->sizeInBytes()), &pages), pages);

    // The first paint uses that buffer and shows the window's own pixels.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    EXPECT_EQ(BackBufferOf(&window)->constBits(), bits);
    EXPECT_EQ(window.grab().toImage().pixelColor(450, 350), QColor(Qt::green));
}

TEST(BackBufferWarmUp, AWindowAlreadyOnScreenOrNotShownIsLeftAlone)
{
    QWidget hidden;
    hidden.resize(300, 200);
    CBackBufferWarmUp warmUp;
    warmUp.Start(&hidden);  // no window handle yet: nothing to make
    EXPECT_EQ(hidden.windowHandle(), nullptr);

    CGreen shown;
    shown.resize(300, 200);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    const QImage* before = BackBufferOf(&shown);
    ASSERT_NE(before, nullptr);
    const uchar* bits = before->constBits();
    warmUp.Start(&shown);
    warmUp.Join();
    EXPECT_EQ(BackBufferOf(&shown)->constBits(), bits);
}

// The first paint into a buffer it keeps does not wait for the mapping thread, which is joined
// right after it; a window whose size changed before its first expose has its buffer made again,
// and the thread is joined before that.
TEST(BackBufferWarmUp, TheFirstPaintWaitsForTheMappingOnlyWhenTheBufferIsMadeAgain)
{
    const struct {
        const char* name;
        QSize resizedTo;
        bool mappingDuringPaint;
    } cases[] = {{"kept", QSize(), true}, {"resized first", QSize(1000, 760), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGreen window;
        window.resize(900, 700);
        window.show();
        ASSERT_FALSE(window.windowHandle()->isExposed());
        CBackBufferWarmUp warmUp;
        warmUp.Start(&window);
        ASSERT_TRUE(warmUp.IsMapping());
        if (c.resizedTo.isValid())
            window.resize(c.resizedTo);
        int paints = 0;
        bool mappingAtFirstPaint = false;
        window.onPaint = [&] {
            if (paints++ == 0)
                mappingAtFirstPaint = warmUp.IsMapping();
        };
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return paints > 0 && !warmUp.IsMapping(); }));
        EXPECT_EQ(mappingAtFirstPaint, c.mappingDuringPaint);
        EXPECT_EQ(window.grab().toImage().pixelColor(450, 350), QColor(Qt::green));
    }
}
