#include "security/PlaceSignTool.h"

#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cstdlib>

#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "contracts/IUndoManager.h"
#include "contracts/PagesChangedNotice.h"
#include "document/undo/ContentObjectUndo.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"
#include "document/view/ViewInputFlags.h"
#include "editing/ObjectGrips.h"
#include "engine/IPD_Page.h"
#include "engine/PDSDK.h"
#include "security/SignActionPane.h"
#include "security/SignGrips.h"
#include "security/SignaturePane.h"
#include "security/SignatureStore.h"
#include "services/LangService.h"
#include "uikit/PdfIcon.h"

namespace {

const QColor kSelection(0x00, 0x00, 0xFF);
const QColor kFeedback(0xFF, 0x7D, 0x00);
const QColor kHover(0x80, 0x80, 0xFF);

Qt::CursorShape CursorOf(int part)
{
    using namespace ObjectGrips;
    switch (part) {
    case kTopLeft:
    case kBottomRight: return Qt::SizeFDiagCursor;
    case kTop:
    case kBottom: return Qt::SizeVerCursor;
    case kTopRight:
    case kBottomLeft: return Qt::SizeBDiagCursor;
    case kLeft:
    case kRight: return Qt::SizeHorCursor;
    case kBody: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

// How many quarter turns clockwise the view gives a page's rightward direction, from where that
// direction points on the screen (view pixels, y down).
int QuarterTurns(const QPoint& rightward)
{
    if (std::abs(rightward.x()) >= std::abs(rightward.y()))
        return rightward.x() >= 0 ? 0 : 2;
    return rightward.y() > 0 ? 1 : 3;
}

void DrawFrame(QPainter* painter, const QRect& r, const QColor& colour, Qt::PenStyle style, bool grips)
{
    painter->save();
    painter->setPen(QPen(colour, 1, style));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    if (grips)
        for (const QRect& grip : ObjectGrips::GripRects(r))
            painter->fillRect(grip, colour);
    painter->restore();
}

}  // namespace

CPlaceSignTool::CPlaceSignTool() = default;

CPlaceSignTool::~CPlaceSignTool()
{
    Terminate();
}

void CPlaceSignTool::SetHost(IHost* host)
{
    m_host = host;
    // The newest stored signature is ready for the first click.
    const QString folder = CSignatureStore::Folder();
    const QString newest = folder.isEmpty() ? QString() : CSignatureStore::Slots(folder).value(0);
    if (!newest.isEmpty()) {
        const QString path = newest;
        OnSignatureFileChosen(&path);
    }
}

void CPlaceSignTool::Terminate()
{
    CloseActionPane();
    CloseSignaturePane();
}

bool CPlaceSignTool::IsSignature(IPD_PageObject* object) const
{
    if (!object)
        return false;
    if (!m_signer)
        const_cast<CPlaceSignTool*>(this)->m_signer.reset(PDSDK_CreateSigner());
    return m_signer && m_signer->IsSignature(object);
}

QSize CPlaceSignTool::PlacedSize(float width, float height)
{
    int w = static_cast<int>(width / 2), h = static_cast<int>(height / 2);
    float f = 1.0f;
    if (w > kMaxSide)
        f = std::min(f, float(kMaxSide) / float(w));
    if (h > kMaxSide)
        f = std::min(f, float(kMaxSide) / float(h));
    return QSize(static_cast<int>(float(w) * f), static_cast<int>(float(h) * f));
}

void CPlaceSignTool::OnSignatureFileChosen(const QString* path)
{
    Disarm();
    if (!path || path->isEmpty())
        return;
    EngineRef<IPD_Document> signature(PDSDK_NewDocument());
    const QByteArray name = QFile::encodeName(*path);
    if (!signature || signature->Load(name.constData(), 0) != 0 || signature->CountPages() < 1)
        return;  // nothing to place: a click will not place anything
    EngineRef<IPD_Page> first(signature->GetPage(0));
    if (!first)
        return;
    const QSize size = PlacedSize(first->GetWidth(), first->GetHeight());
    if (size.isEmpty())
        return;
    m_armed = *path;
    m_armedSize = QSizeF(size);
    ClearSelection();
}

void CPlaceSignTool::Disarm()
{
    m_armed.clear();
    m_armedSize = QSizeF();
    m_preview = QImage();
    m_previewRect = QRect();
    m_previewUpright = QSize();
    m_previewTurns = 0;
}

FloatRect CPlaceSignTool::LandingRect(IPage* page, const QPoint& point) const
{
    PointF at;
    page->DeviceToPagePoint(point, &at);
    const float w = float(m_armedSize.width()), h = float(m_armedSize.height());
    return KeptOnPage(page->GetEnginePage(), FloatRect{at.x, at.y - h, at.x + w, at.y});
}

FloatRect CPlaceSignTool::KeptOnPage(IPD_Page* page, FloatRect rect)
{
    if (!page)
        return rect;
    // The visible area: the crop box within the media box. A signature clicked near an edge
    // moves in, whole, as a shape drawn there stays on its page; placed where clicked, the part
    // beyond the edge was saved cut off.
    FloatRect area = page->GetPageBox();
    const FloatRect crop = page->GetCropBox();
    if (crop.Width() > 0 && crop.Height() > 0)
        area = FloatRect{std::max(area.left, crop.left), std::max(area.bottom, crop.bottom),
                         std::min(area.right, crop.right), std::min(area.top, crop.top)};
    const auto shift = [](float low, float high, float areaLow, float areaHigh) {
        // Too large for the area: it starts at the area's start (left, top).
        if (high - low >= areaHigh - areaLow)
            return areaLow - low;
        return low < areaLow ? areaLow - low : high > areaHigh ? areaHigh - high : 0.0f;
    };
    const float dx = shift(rect.left, rect.right, area.left, area.right);
    const float dy = rect.top - rect.bottom >= area.top - area.bottom ? area.top - rect.top
                                                                     : shift(rect.bottom, rect.top, area.bottom, area.top);
    return FloatRect{rect.left + dx, rect.bottom + dy, rect.right + dx, rect.top + dy};
}

void CPlaceSignTool::UpdatePreview(IPage* page, const QPoint& point)
{
    if (m_armed.isEmpty() || !page)
        return;
    // The preview is the signature as the click would leave it: on the view rectangle it will
    // cover, turned as the view shows the page (a turned view or a page with its own rotation
    // turns the signature with it; a 90-degree turn swaps its sides on the screen).
    const FloatRect landing = LandingRect(page, point);
    QRect r;
    page->PageToDeviceRect(landing, &r);
    QPoint topLeft, topRight;
    page->PageToDevicePoint(PointF{landing.left, landing.top}, &topLeft);
    page->PageToDevicePoint(PointF{landing.right, landing.top}, &topRight);
    const int turns = QuarterTurns(topRight - topLeft);
    const QSize upright = (turns % 2 ? r.size().transposed() : r.size()).boundedTo(QSize(2000, 2000));
    if (upright.isEmpty()) {
        m_preview = QImage();
        m_previewRect = QRect();
        return;
    }
    if (m_preview.isNull() || upright != m_previewUpright || turns != m_previewTurns) {
        const QImage image = LoadPdfIcon(m_armed, upright.width(), upright.height());
        m_preview = turns ? image.transformed(QTransform().rotate(90.0 * turns)) : image;
        m_previewUpright = upright;
        m_previewTurns = turns;
    }
    m_previewRect = QRect(r.topLeft(), m_preview.size());
}

int CPlaceSignTool::Activate(int)
{
    if (!m_host)
        return 0;
    if (!m_signPane) {
        IDocument* document = m_host->GetActiveDocument();
        IPage* current = document ? document->GetCurrentPage(nullptr) : nullptr;
        auto* view = current ? CPageViewFacade::ViewOf(current->GetView()) : nullptr;
        // A window of its own, shown under the sign button, that goes with the main window.
        m_signPane = new CSignaturePane(m_host, view ? view->window() : nullptr);
        m_signPane->SetCommand(cmd::kToolPlaceSign);
        m_signPane->SetView(view);
        m_host->SetCommandPopup(cmd::kToolPlaceSign, m_signPane);
    }
    return 1;
}

void CPlaceSignTool::Deactivate(ITool*)
{
    // Another tool takes over: the next visit starts from the pane again.
    Disarm();
    m_hover = {};
    m_feedback = QRect();
    m_part = 0;
    CloseActionPane();
    CloseSignaturePane();
}

void CPlaceSignTool::CloseSignaturePane()
{
    if (!m_signPane)
        return;
    if (m_host)
        m_host->SetCommandPopup(cmd::kToolPlaceSign, nullptr);
    m_signPane->hide();
    m_signPane->deleteLater();
    m_signPane = nullptr;
}

void CPlaceSignTool::CloseActionPane()
{
    if (!m_actionPane)
        return;
    m_actionPane->hide();
    m_actionPane->deleteLater();
    m_actionPane = nullptr;
}

void CPlaceSignTool::DismissPopups(int)
{
    CloseActionPane();
}

CSignaturePane* CPlaceSignTool::SignaturePane() const
{
    return m_signPane.data();
}

CSignActionPane* CPlaceSignTool::ActionPane() const
{
    return m_actionPane.data();
}

CPlaceSignTool::ObjectKey CPlaceSignTool::KeyOf(IPage* page, IPD_PageObject* object) const
{
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    if (!engine || !object)
        return {};
    return {page->GetDocument(), engine->GetHandle(), EnsureContentObjectId(engine, object)};
}

IPD_PageObject* CPlaceSignTool::Resolve(const ObjectKey& key, IPage** pageOut) const
{
    if (pageOut)
        *pageOut = nullptr;
    if (!key.IsSet() || !m_host || !m_host->GetOpenDocuments().contains(key.document))
        return nullptr;
    IPage* page = key.document->FindPageById(key.pageHandle);
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    if (!engine)
        return nullptr;
    for (int i = engine->CountObjects() - 1; i >= 0; --i) {
        IPD_PageObject* object = engine->GetObject(i);
        if (object && object->GetId() == key.objectId) {
            if (!IsSignature(object))
                return nullptr;
            if (pageOut)
                *pageOut = page;
            return object;
        }
    }
    return nullptr;
}

IPD_PageObject* CPlaceSignTool::Selection(IPage** page) const
{
    return Resolve(m_selection, page);
}

IPD_PageObject* CPlaceSignTool::Hover() const
{
    return Resolve(m_hover, nullptr);
}

void CPlaceSignTool::ClearSelection()
{
    m_selection = {};
    m_hover = {};
    m_feedback = QRect();
    m_part = 0;
}

QRect CPlaceSignTool::ViewRect(IPage* page, IPD_PageObject* object) const
{
    FloatRect bounds;
    QRect r;
    if (page && object && object->GetBounds(&bounds) == 0)
        page->PageToDeviceRect(bounds, &r);
    return r;
}

IPD_PageObject* CPlaceSignTool::SignatureAt(IPage* page, const QPoint& point) const
{
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    if (!engine)
        return nullptr;
    for (int i = engine->CountObjects() - 1; i >= 0; --i) {
        IPD_PageObject* object = engine->GetObject(i);
        if (object && object->GetType() == PD_PAGEOBJ_FORM && IsSignature(object) &&
            ViewRect(page, object).contains(point))
            return object;
    }
    return nullptr;
}

QRect CPlaceSignTool::DraggedRect(const QRect& r, const QPoint& point) const
{
    if (m_part == ObjectGrips::kBody)
        return SignGrips::Move(r, m_press, point);
    const bool shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    return SignGrips::Resize(r, m_part, point, shift);
}

void CPlaceSignTool::MarkChanged(IPage* page)
{
    IDocument* document = page->GetDocument();
    page->SetFlags(page->GetFlags() | kPageObjectsChanged);
    document->SetModified(1);
    if (page->GetIndex() >= 0)
        NotifyPagesChanged(m_host, document, {page->GetIndex()});
}

void CPlaceSignTool::Refresh(IPage* page)
{
    if (IPageView* view = page ? page->GetView() : nullptr) {
        view->RefreshView();
        view->Invalidate();
    }
}

void CPlaceSignTool::SetCursorFor(IPage* page, int part)
{
    IPageView* view = page ? page->GetView() : nullptr;
    if (QWidget* window = view ? view->GetWindow() : nullptr)
        window->setCursor(CursorOf(part));
}

bool CPlaceSignTool::Place(IPage* page, const QPoint& point)
{
    IPD_Page* engine = page->GetEnginePage();
    IDocument* document = page->GetDocument();
    const FloatRect landing = LandingRect(page, point);
    EngineRef<IPD_Document> signature(PDSDK_NewDocument());
    const QByteArray name = QFile::encodeName(m_armed);
    if (!m_signer)
        m_signer.reset(PDSDK_CreateSigner());
    if (!document || !m_signer || !signature || signature->Load(name.constData(), 0) != 0)
        return false;
    const int w = int(m_armedSize.width()), h = int(m_armedSize.height());
    IPD_PageObject* placed = m_signer->PlaceSignature(engine, landing.left, landing.bottom, w, h, signature.get());
    if (!placed)
        return false;
    if (IUndoManager* undo = document->GetUndoManager())
        undo->Add(new CObjectAddUndo(document, page, placed));
    MarkChanged(page);
    m_selection = KeyOf(page, placed);
    return true;
}

int CPlaceSignTool::OnLButtonDown(IPage* page, unsigned, QPoint* point)
{
    CloseActionPane();
    if (!page || !point || !page->GetEnginePage())
        return 0;
    m_press = *point;
    if (!m_armed.isEmpty()) {
        const bool placed = Place(page, *point);
        Disarm();
        Refresh(page);
        if (!placed)
            QMessageBox::warning(page->GetView() ? page->GetView()->GetWindow() : nullptr, QString(), LangText(65318));
        return 1;
    }
    IPage* selectionPage = nullptr;
    IPD_PageObject* selected = Selection(&selectionPage);
    if (selected && selectionPage == page) {
        const int part = ObjectGrips::HitPart(ViewRect(page, selected), *point);
        if (part != ObjectGrips::kNone) {
            m_part = part;
            m_feedback = QRect();
            SetCursorFor(page, part);
            return 1;
        }
    }
    IPD_PageObject* hit = SignatureAt(page, *point);
    const ObjectKey key = KeyOf(page, hit);
    if (key.objectId != m_selection.objectId || key.pageHandle != m_selection.pageHandle ||
        key.document != m_selection.document) {
        m_selection = key;
        if (page->GetView())
            page->GetView()->Invalidate();
    }
    m_part = hit ? int(ObjectGrips::kBody) : 0;
    m_feedback = QRect();
    SetCursorFor(page, m_part);
    return hit ? 1 : 0;
}

int CPlaceSignTool::OnMouseMove(IPage* page, unsigned flags, QPoint* point)
{
    if (!page || !point || !page->GetEnginePage())
        return 0;
    IPageView* view = page->GetView();
    if (!m_armed.isEmpty()) {
        const QRect before = m_previewRect;
        UpdatePreview(page, *point);
        const QRect covered = before.united(m_previewRect);
        const QRect dirty = covered.adjusted(-2, -2, 2, 2);
        if (view && !covered.isEmpty())
            view->InvalidateRect(dirty.left(), dirty.top(), dirty.left() + dirty.width(), dirty.top() + dirty.height());
        return 1;
    }
    IPage* selectionPage = nullptr;
    IPD_PageObject* selected = Selection(&selectionPage);
    if (m_part && (flags & ViewInput::kLeftButton)) {
        if (!selected || selectionPage != page)
            return 0;
        m_feedback = DraggedRect(ViewRect(page, selected), *point);
        if (view)
            view->Invalidate();
        return 1;
    }
    IPD_PageObject* hit = SignatureAt(page, *point);
    const ObjectKey key = hit && hit != selected ? KeyOf(page, hit) : ObjectKey{};
    if (key.objectId != m_hover.objectId || key.pageHandle != m_hover.pageHandle) {
        m_hover = key;
        if (view)
            view->Invalidate();
    }
    const int part = selected && selectionPage == page ? ObjectGrips::HitPart(ViewRect(page, selected), *point) : 0;
    SetCursorFor(page, part ? part : (hit ? int(ObjectGrips::kBody) : 0));
    return part || hit ? 1 : 0;
}

void CPlaceSignTool::ApplyRect(IPage* page, IPD_PageObject* object, const QRect& from, const QRect& to)
{
    IDocument* document = page->GetDocument();
    // A rectangle of less than two pixels a side would leave a signature nobody can see or grab.
    if (!document || to == from || to.width() < 2 || to.height() < 2)
        return;
    FloatRect source, target;
    if (object->GetBounds(&source) != 0)
        return;
    page->DeviceToPageRect(to, &target);
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    if (!matrix || matrix->MatchRect(target, source) != 0)
        return;
    auto* record = new CObjectChangeUndo(document, page, object);
    if (object->Transform(matrix.get()) != 0) {
        delete record;
        return;
    }
    record->CaptureAfterState();
    if (IUndoManager* undo = document->GetUndoManager())
        undo->Add(record);
    else
        delete record;
    MarkChanged(page);
}

int CPlaceSignTool::OnLButtonUp(IPage* page, unsigned, QPoint* point)
{
    IPage* selectionPage = nullptr;
    IPD_PageObject* selected = Selection(&selectionPage);
    if (page && point && selected && selectionPage == page && m_part) {
        const QRect from = ViewRect(page, selected);
        const QRect to = DraggedRect(from, *point);
        ApplyRect(page, selected, from, to);
        Refresh(page);
        ShowActionPane(page, *point);
    }
    m_feedback = QRect();
    m_press = QPoint();
    m_part = 0;
    return 1;
}

int CPlaceSignTool::OnLButtonDblClk(IPage*, unsigned, QPoint*)
{
    CloseActionPane();
    return 0;
}

int CPlaceSignTool::OnRButtonDown(IPage*, unsigned, QPoint*)
{
    CloseActionPane();
    return 0;
}

int CPlaceSignTool::OnRButtonUp(IPage* page, unsigned, QPoint* point)
{
    IPage* selectionPage = nullptr;
    IPD_PageObject* selected = Selection(&selectionPage);
    if (!page || !point || !selected || selectionPage != page || !ViewRect(page, selected).contains(*point))
        return 0;
    IPageView* view = page->GetView();
    QMenu menu(view ? view->GetWindow() : nullptr);
    QAction* remove = menu.addAction(LangText(32902));
    remove->setData(cmd::kRemoveSignature);
    QPoint at = *point;
    if (view)
        view->ClientToScreen(&at);
    if (menu.exec(at) == remove)
        RemoveSelectedObject();
    return 1;
}

int CPlaceSignTool::OnKeyDown(unsigned key, unsigned)
{
    if (key != Qt::Key_Delete || !m_host || !m_host->GetActiveDocument() || !Selection())
        return 0;
    RemoveSelectedObject();
    return 1;
}

void CPlaceSignTool::RemoveSelectedObject()
{
    CloseActionPane();
    IPage* page = nullptr;
    IPD_PageObject* selected = Selection(&page);
    if (!selected)
        return;
    IDocument* document = page->GetDocument();
    auto* record = new CObjectDeleteUndo(document, page, selected);
    if (page->GetEnginePage()->RemoveObject(selected) != 0) {
        delete record;
        return;
    }
    if (IUndoManager* undo = document->GetUndoManager())
        undo->Add(record);
    else
        delete record;
    ClearSelection();
    MarkChanged(page);
    Refresh(page);
}

void CPlaceSignTool::ShowActionPane(IPage* page, const QPoint& point)
{
    CloseActionPane();
    IPageView* view = page->GetView();
    QWidget* window = view ? view->GetWindow() : nullptr;
    if (!window)
        return;
    m_actionPane = new CSignActionPane(this, CPageViewFacade::ViewOf(view), window);
    const QSize size = m_actionPane->sizeHint();
    int top = point.y() - size.height() - 20;
    if (top < 0)
        top = point.y() + 20;
    int left = point.x() + 20;
    if (left + size.width() > window->width())
        left = point.x() - 20 - size.width();
    m_actionPane->setGeometry(QRect(QPoint(left, top), size));
    m_actionPane->show();
    m_actionPane->raise();
}

int CPlaceSignTool::DrawOverlay(IPage* page, QPainter* painter)
{
    if (!painter || !page)
        return 1;
    if (!m_armed.isEmpty() && !m_preview.isNull()) {
        painter->drawImage(m_previewRect.topLeft(), m_preview);
        return 1;
    }
    IPage* hoverPage = nullptr;
    if (IPD_PageObject* hover = Resolve(m_hover, &hoverPage); hover && hoverPage == page)
        DrawFrame(painter, ViewRect(page, hover), kHover, Qt::DotLine, false);
    IPage* selectionPage = nullptr;
    IPD_PageObject* selected = Selection(&selectionPage);
    if (!selected || selectionPage != page)
        return 1;
    DrawFrame(painter, ViewRect(page, selected), kSelection, Qt::SolidLine, true);
    if (m_part && !m_feedback.isEmpty())
        DrawFrame(painter, m_feedback, kFeedback, Qt::DotLine, true);
    return 1;
}

void CPlaceSignTool::OnDocumentActivated(IDocument*)
{
    m_hover = {};
}

void CPlaceSignTool::OnDocumentClosing(IDocument* document)
{
    if (m_selection.document == document || m_hover.document == document) {
        CloseActionPane();
        ClearSelection();
    }
}
