// Pop-ups on an X11 desktop without a compositing manager. These tests need a real X server:
// ctest runs them through tests/scripts/run-under-xvfb.sh (Xvfb and openbox, nothing that
// composes); on any other platform they skip.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

#include "uikit/PopupListDlg.h"
#include "uikit/WindowTranslucency.h"

namespace {

class X11Desktop : public testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (tests/scripts/run-under-xvfb.sh)";
        m_x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        ASSERT_NE(m_x11, nullptr);
    }

    xcb_connection_t* Connection() const { return m_x11->connection(); }

    // What the screen shows in rect, read back from the X server.
    static QImage ScreenShot(const QRect& rect)
    {
        return QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
    }

private:
    QNativeInterface::QX11Application* m_x11 = nullptr;
};

// A window of this process owning the compositing manager's selection of screen 0, as a
// compositing manager announces itself; giving the window up ends the claim.
class CompositorClaim {
public:
    explicit CompositorClaim(xcb_connection_t* connection) : m_connection(connection)
    {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
        m_window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        static const char kName[] = "_NET_WM_CM_S0";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
        xcb_set_selection_owner(connection, m_window, atom->atom, XCB_CURRENT_TIME);
        std::free(atom);
        xcb_flush(connection);
    }
    ~CompositorClaim()
    {
        xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
};

TEST_F(X11Desktop, TranslucencyFollowsTheCompositingManagersSelection)
{
    EXPECT_FALSE(CanShowTranslucentWindows()) << "openbox composes nothing";
    {
        CompositorClaim claim(Connection());
        EXPECT_TRUE(CanShowTranslucentWindows());
    }
    EXPECT_FALSE(CanShowTranslucentWindows()) << "the claim ended with its window";
}

TEST_F(X11Desktop, ADropDownListWithoutACompositorIsOpaqueToItsCorners)
{
    // A light backdrop under the list: a black corner would be the list's own.
    QWidget backdrop(nullptr, Qt::FramelessWindowHint);
    backdrop.setAutoFillBackground(true);
    QPalette palette = backdrop.palette();
    palette.setColor(QPalette::Window, QColor(40, 200, 120));
    backdrop.setPalette(palette);
    backdrop.setGeometry(0, 0, 600, 600);
    backdrop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));

    CPopupListDlg list;
    list.AddItem(QStringLiteral("Solid"));
    list.AddItem(QStringLiteral("Dashed"));
    list.SetAnchor(QPoint(120, 120));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_FALSE(list.IsTranslucent());
    list.repaint();
    QGuiApplication::sync();

    const QRect frame = list.geometry();
    const QImage shot = ScreenShot(frame);
    ASSERT_FALSE(shot.isNull());
    const QColor frameGrey(0xCC, 0xCC, 0xCC), face(0xF0, 0xF0, 0xF0);
    for (const QPoint corner : {QPoint(0, 0), QPoint(frame.width() - 1, 0), QPoint(0, frame.height() - 1),
                                QPoint(frame.width() - 1, frame.height() - 1)})
        EXPECT_EQ(shot.pixelColor(corner).name().toStdString(), frameGrey.name().toStdString())
            << corner.x() << "," << corner.y();
    EXPECT_EQ(shot.pixelColor(2, 2).name().toStdString(), face.name().toStdString())
        << "the face reaches into the corner";
    list.hide();
}

}  // namespace
