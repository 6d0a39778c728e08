#include "tests/security/SignatureTestSupport.h"

#include "common/NavTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "contracts/CommandIds.h"
#include "contracts/IPage.h"
#include "document/frame/ChildFrame.h"
#include "document/frame/OrvEdt_ShowView.h"
#include "document/frame/OrvendPDFView.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_PageObject.h"
#include "navigation/NavIconButton.h"
#include "navigation/NavPageThumbnView.h"
#include "navigation/OrvEdt_NavPanelView.h"
#include "security/PlaceSignTool.h"
#include "security/SignSlotButton.h"
#include "security/SignatureModule.h"
#include "security/SignaturePane.h"
#include "security/SignatureStore.h"

namespace security_test {

CPlaceSignTool* CSignatureProgram::Tool() const
{
    return static_cast<CSignatureModule*>(App()->FindModule("Signature"))->Tool();
}

IPage* CSignatureProgram::Page0() const
{
    return ActiveDocument()->GetPage(0);
}

QWidget* CSignatureProgram::Viewport() const
{
    return ActivePageView()->viewport();
}

QPoint CSignatureProgram::At(float x, float y) const
{
    QPoint point;
    Page0()->PageToDevicePoint(PointF{x, y}, &point);
    return point;
}

QList<IPD_PageObject*> CSignatureProgram::Signatures() const
{
    QList<IPD_PageObject*> found;
    IPD_Page* page = Page0()->GetEnginePage();
    for (int i = 0; page && i < page->CountObjects(); ++i)
        if (Tool()->IsSignature(page->GetObject(i)))
            found << page->GetObject(i);
    return found;
}

FloatRect CSignatureProgram::Bounds(IPD_PageObject* object)
{
    FloatRect box;
    EXPECT_EQ(object->GetBounds(&box), 0);
    return box;
}

QRect CSignatureProgram::ViewRectOf(IPD_PageObject* object) const
{
    QRect r;
    Page0()->PageToDeviceRect(Bounds(object), &r);
    return r;
}

void CSignatureProgram::Move(QPoint point, bool leftDown, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent move(QEvent::MouseMove, point, Viewport()->mapToGlobal(point), Qt::NoButton,
                     leftDown ? Qt::LeftButton : Qt::NoButton, modifiers);
    QApplication::sendEvent(Viewport(), &move);
    ProcessEvents();
}

void CSignatureProgram::ClickAt(QPoint point)
{
    QTest::qWait(10);
    Move(point, false);
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, point);
    ProcessEvents(10);
}

void CSignatureProgram::Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers)
{
    QTest::qWait(10);
    QTest::mousePress(Viewport(), Qt::LeftButton, modifiers, from);
    for (int i = 1; i <= 4; ++i)
        Move(from + (to - from) * i / 4, true, modifiers);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, modifiers, to);
    ProcessEvents(10);
}

QString CSignatureProgram::StoreSignature(const QImage& picture)
{
    QString error;
    const QString stored = CSignatureStore::StorePicture(picture, &error);
    EXPECT_FALSE(stored.isEmpty()) << error.toStdString();
    return stored;
}

void CSignatureProgram::ChooseSignTool()
{
    ClickTab(cmd::kTabProtect);
    ClickToolPane(cmd::kToolPlaceSign);
    ASSERT_STREQ(App()->GetCurrentTool()->GetName(), "PlaceSign");
}

void CSignatureProgram::ArmWithNewest()
{
    CSignaturePane* pane = Tool()->SignaturePane();
    ASSERT_TRUE(pane);
    // The sign button's click shows the pane under it; a pane closed since is shown again.
    ProcessEvents(20);
    if (!pane->isVisible())
        pane->show();
    ProcessEvents();
    ClickWidget(pane->Slot(0));
    ASSERT_EQ(Tool()->ArmedPath(), CSignatureStore::SlotPath(CSignatureStore::Folder(), 1));
}

COrvEdt_NavPageThumbnView* CSignatureProgram::ShowThumbnails()
{
    return navtest::ShowThumbnailStrip(ActiveChild());
}

}  // namespace security_test
