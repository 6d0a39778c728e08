// CEditParaTool: mouse input — choosing what lies under the pointer, placing the caret, selecting
// text, moving a paragraph by its frame, multi-selection, the hand-over to the object handlers
// and new paragraphs in add-text mode.
#include "editing/EditParaTool.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include "contracts/IDocItem.h"
#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "document/view/ViewInputFlags.h"
#include "editing/EditSelItem.h"
#include "editing/ImageObjectHandler.h"
#include "editing/ParagraphCommit.h"
#include "editing/PathObjectHandler.h"
#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/IPD_Matrix.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_PageObject.h"
#include "engine/IPD_Paragraph.h"

namespace {

void SetCursorOf(IPage* page, Qt::CursorShape shape)
{
    IPageView* view = page ? page->GetView() : nullptr;
    if (QWidget* window = view ? view->GetWindow() : nullptr)
        window->setCursor(shape);
}

float PageArea(IPD_Paragraph* para)
{
    float quad[8];
    para->GetQuad(quad);
    return std::fabs((quad[2] - quad[0]) * (quad[7] - quad[1]));
}

float PageArea(IPD_PageObject* object)
{
    FloatRect bounds;
    return object && object->GetBounds(&bounds) == 0 ? std::fabs(bounds.Width() * bounds.Height()) : 0.0f;
}

void InvalidateView(IPage* page)
{
    if (IPageView* view = page ? page->GetView() : nullptr)
        view->Invalidate();
}

}  // namespace

int CEditParaTool::OnLButtonDown(IPage* page, unsigned flags, QPoint* point)
{
    IDocument* document = page ? page->GetDocument() : nullptr;
    if (!document || !point)
        return 0;
    const QPoint pt = *point;
    if (!CheckRights(page))
        return 1;
    // The object being edited takes presses on its grips and body first.
    bool taken = false;
    if (IDocItem* item = SelectedObjectItem(page)) {
        auto* object = static_cast<IPD_PageObject*>(item->GetObject());
        CPageObjectHandler* handler = HandlerFor(object);
        if (handler && handler->HitTest(object, page, pt)) {
            handler->OnLButtonDown(page, object, flags, pt);
            taken = true;
        }
    }
    if (!taken)
        m_imageHandler->CloseImagePane();
    m_buttonDown = true;
    m_startPoint = m_lastPoint = pt;
    m_hoverPara = nullptr;
    CloseTextPane();
    ClearTextHighlight();
    if (taken) {
        if (m_edit.para)
            EndParagraphEdit();
        page->HideCaret();
        ResetEditState();
        return 1;
    }
    const bool hadSelection = document->GetSelectionCount() > 0;
    document->ClearSelection();
    if (flags & ViewInput::kControl) {
        if (m_edit.para)
            EndParagraphEdit();
        ResetEditState();
        if (m_multiPage && m_multiPage != page) {
            m_multiPage->ClearContentSelection();
            InvalidateView(m_multiPage);
        }
        m_multiPage = page;
        AddEditItemAt(page, pt);
        m_buttonDown = false;
        return 1;
    }
    if (CEditSelectionEntry* item = HitEditItem(page, pt)) {
        (void)item;
        m_movingMulti = true;
        m_multiPage = page;
        if (m_edit.para)
            EndParagraphEdit();
        ResetEditState();
        return 1;
    }
    if (page->GetContentSelectionCount() > 0) {
        page->ClearContentSelection();
        InvalidateView(page);
    }
    m_multiPage = page;
    IPD_Paragraph* para = ParagraphAt(page, pt, 2);
    if (m_editMode == 1 && !para)
        return 1;
    IPD_PageObject* object = HitObject(page, pt);
    const bool preferObject = para && object && PageArea(para) > PageArea(object);
    if (preferObject)
        para = nullptr;

    if (RefuseClickInto(page, preferObject ? nullptr : HitParagraphFrame(page, pt).para))
        return 1;

    if (m_edit.para && m_edit.phase == kPhaseText) {
        FrameHit hit = HitParagraphFrame(page, pt);
        if (preferObject)
            hit = FrameHit();
        if (!hit.para || hit.para != m_edit.para) {
            EndParagraphEdit();
            m_edit.phase = 0;
            m_edit.para = nullptr;
            m_edit.page = page;
        }
        if (hit.para) {
            m_edit.phase = kPhaseText;
            m_edit.para = hit.para;
            m_edit.page = page;
            m_edit.handle = hit.handle;
            const QRect box = ParagraphBox(page, hit.para);
            if (hit.frame) {
                m_edit.phase = kPhaseMove;
                m_edit.frameRect = box;
                m_edit.anchor = m_edit.paintedEnd = -1;
                page->HideCaret();
            } else if (hit.handle >= 0) {
                m_edit.phase = kPhaseResize;
                m_edit.frameRect = box;
            } else if (hit.inside) {
                m_edit.frameRect = QRect();
                m_edit.handle = -1;
                PlaceCaretAtPoint(hit.para, page, pt);
            }
            RepaintParagraph(page, hit.para, QRect());
        } else {
            if (!object) {
                m_imageHandler->SetCropMode(nullptr, page);
            } else if (CPageObjectHandler* handler = HandlerFor(object)) {
                handler->OnLButtonDown(page, object, flags, pt);
            }
            page->HideCaret();
            ResetEditState();
            InvalidateView(page);
        }
        UpdateCursor(page, pt);
        return 1;
    }

    m_allSelected = 0;
    FrameHit hit = HitParagraphFrame(page, pt);
    if (preferObject)
        hit = FrameHit();
    if (!hit.para) {
        if (!object) {
            m_imageHandler->SetCropMode(nullptr, page);
        } else if (CPageObjectHandler* handler = HandlerFor(object)) {
            handler->OnLButtonDown(page, object, flags, pt);
        }
        if (hadSelection || object)
            InvalidateView(page);
        return 1;
    }
    m_edit.para = hit.para;
    m_edit.page = page;
    m_edit.phase = kPhaseText;
    m_edit.handle = -1;
    if (hit.inside && !hit.frame && hit.handle < 0) {
        PlaceCaretAtPoint(hit.para, page, pt);
    } else if (hit.frame) {
        m_edit.anchor = m_edit.selEnd = -1;
        page->HideCaret();
    }
    InvalidateView(page);
    return 1;
}

bool CEditParaTool::RefuseClickInto(IPage* page, IPD_Paragraph* para)
{
    if (!para || para->GetEditRefusal() == PD_PARA_EDITABLE)
        return false;
    // Neither caret nor frame: nothing of the paragraph can be changed. The message box takes
    // the button's release, so no drag follows.
    if (m_edit.para)
        EndParagraphEdit();
    page->HideCaret();
    ResetEditState();
    m_buttonDown = false;
    InvalidateView(page);
    EditRefused(page, para, true);
    return true;
}

int CEditParaTool::OnMouseMove(IPage* page, unsigned flags, QPoint* point)
{
    if (!page || !point || !page->IsVisible())
        return 0;
    const QPoint pt = *point;
    m_curPoint = pt;
    IDocument* document = page->GetDocument();
    IDocItem* selected = SelectedObjectItem(page);
    if (!m_buttonDown && selected) {
        auto* object = static_cast<IPD_PageObject*>(selected->GetObject());
        CPageObjectHandler* handler = HandlerFor(object);
        if (handler && handler->HitTest(object, page, pt)) {
            handler->SetCursor(page, object, flags, pt);
            return 1;
        }
    }
    // The rubber band over empty page space.
    if (m_buttonDown && m_multiPage == page && !m_edit.para && document && document->GetSelectionCount() == 0 &&
        !m_movingMulti) {
        m_rubberBand = QRect(m_startPoint, pt).normalized();
        InvalidateView(page);
        return 1;
    }
    if (page->GetContentSelectionCount() > 0) {
        if (m_movingMulti) {
            m_lastPoint = pt;
            SetCursorOf(page, Qt::SizeAllCursor);
            InvalidateView(page);
        } else {
            SetCursorOf(page, HitEditItem(page, pt) ? Qt::SizeAllCursor : Qt::ArrowCursor);
        }
        return 1;
    }
    UpdateCursor(page, pt);
    if (m_buttonDown && selected && page->GetSpareValue1() > 0) {
        auto* object = static_cast<IPD_PageObject*>(selected->GetObject());
        if (CPageObjectHandler* handler = HandlerFor(object))
            handler->OnDrag(page, object, page->GetSpareValue1(), m_startPoint, m_lastPoint, pt,
                            m_lastPoint == m_startPoint);
        m_lastPoint = pt;
        return 1;
    }
    if ((m_edit.phase == kPhaseMove || m_edit.phase == kPhaseResize) && m_edit.para && m_buttonDown) {
        m_hoverPara = nullptr;
        QRect r = ParagraphBox(page, m_edit.para);
        const QPoint d = pt - m_startPoint;
        if (m_edit.phase == kPhaseMove) {
            r.translate(d);
        } else {
            int left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
            switch (m_edit.handle) {
            case 0:
                left += d.x();
                bottom += d.y();
                break;
            case 1: bottom += d.y(); break;
            case 2:
                right += d.x();
                bottom += d.y();
                break;
            case 3: right += d.x(); break;
            case 4:
                right += d.x();
                top += d.y();
                break;
            case 5: top += d.y(); break;
            case 6:
                left += d.x();
                top += d.y();
                break;
            case 7: left += d.x(); break;
            default: break;
            }
            r = QRect(QPoint(left, top), QPoint(std::max(right, left), std::max(bottom, top)));
        }
        m_edit.frameRect = r;
        InvalidateView(page);
        m_lastPoint = pt;
        return 1;
    }
    if (m_edit.phase == kPhaseText && m_buttonDown && m_edit.para && m_edit.anchor >= 0) {
        // Selecting text by dragging.
        if (ParagraphAt(page, pt, 0) == m_edit.para || ParagraphAt(page, pt, 14) == m_edit.para) {
            PointF at;
            page->DeviceToPagePoint(pt, &at);
            const int position = m_edit.para->PositionAtPoint(&at);
            if (position >= 0 && position != m_edit.selEnd) {
                const QRegion before = SelectionRegion(m_edit.anchor, m_edit.selEnd);
                m_edit.paintedEnd = m_edit.selEnd;
                m_edit.selEnd = position;
                const QRegion after = SelectionRegion(m_edit.anchor, m_edit.selEnd);
                if (IPageView* view = page->GetView())
                    view->InvalidateRgn(before.xored(after));
                UpdateCaret();
            }
        }
        m_lastPoint = pt;
        return 1;
    }
    IPD_Paragraph* hover = ParagraphAt(page, pt, 0);
    if (hover != m_hoverPara) {
        if (m_hoverPara)
            RepaintParagraph(page, m_hoverPara, QRect());
        m_hoverPara = hover;
        if (hover)
            RepaintParagraph(page, hover, QRect());
    }
    if (!hover && !m_buttonDown && m_editMode != 1) {
        IPD_PageObject* object = HitObject(page, pt);
        if (CPageObjectHandler* handler = HandlerFor(object)) {
            handler->SetCursor(page, object, flags, pt);
        } else if (page->GetSpareValue2()) {
            page->SetSpareValue2(0);
            InvalidateView(page);
        }
    }
    m_lastPoint = pt;
    return 1;
}

int CEditParaTool::OnLButtonUp(IPage* page, unsigned flags, QPoint* point)
{
    if (!page || !point)
        return 0;
    const QPoint pt = *point;
    IDocument* document = page->GetDocument();
    const bool wasDown = m_buttonDown;
    IDocItem* selected = SelectedObjectItem(page);
    auto* selectedObject = selected ? static_cast<IPD_PageObject*>(selected->GetObject()) : nullptr;
    // A click on the selected image without moving still ends its drag.
    if (wasDown && pt == m_startPoint && selectedObject && selectedObject->IsImage() && page->GetSpareValue1() > 0 &&
        m_imageHandler->HitTest(selectedObject, page, pt)) {
        m_imageHandler->EndDrag(page, selectedObject, page->GetSpareValue1(), m_startPoint, pt);
        m_imageHandler->OnLButtonUp(page, selectedObject, 0, pt);
        m_buttonDown = false;
        m_multiPage = nullptr;
        return 1;
    }
    if (wasDown && m_multiPage == page && !m_edit.para && document && document->GetSelectionCount() == 0 &&
        !m_movingMulti && m_rubberBand.width() > 10 && m_rubberBand.height() > 10) {
        // Everything wholly inside the band joins the multi-selection.
        if (IPD_LogicalStructAnalyser* analyser = page->GetStructAnalyser())
            for (int i = 0; i < analyser->CountParagraphs(); ++i) {
                IPD_Paragraph* para = analyser->GetParagraph(i);
                if (para && para->GetOrientation() == 0 && m_rubberBand.contains(ParagraphBox(page, para)))
                    page->AddContentSelection(new CEditSelItem(CEditSelItem::kParagraph, para));
            }
        if (IPD_Page* engine = page->GetEnginePage())
            for (int i = 0; i < engine->CountObjects(); ++i) {
                IPD_PageObject* object = engine->GetObject(i);
                if (!object || object->IsText() || !(object->IsImage() || object->IsPath()))
                    continue;
                if (m_rubberBand.contains(CPageObjectHandler::DeviceRect(page, object)))
                    page->AddContentSelection(
                        new CEditSelItem(object->IsImage() ? CEditSelItem::kImage : CEditSelItem::kPath, object));
            }
        m_rubberBand = QRect();
        m_buttonDown = false;
        m_multiPage = nullptr;
        InvalidateView(page);
        return 1;
    }
    m_rubberBand = QRect();
    if (m_movingMulti) {
        PointF from, to;
        page->DeviceToPagePoint(m_startPoint, &from);
        page->DeviceToPagePoint(pt, &to);
        if (pt != m_startPoint) {
            MoveEditItems(page, to.x - from.x, to.y - from.y);
            if (document)
                document->SetModified(1);
        }
        m_movingMulti = false;
        m_buttonDown = false;
        m_multiPage = nullptr;
        if (IPageView* view = page->GetView()) {
            view->RefreshView();
            view->Invalidate();
        }
        return 1;
    }
    m_buttonDown = false;
    m_multiPage = nullptr;
    if (m_editMode == 0 && selectedObject && page->GetSpareValue1() > 0 && wasDown) {
        if (CPageObjectHandler* handler = HandlerFor(selectedObject)) {
            handler->EndDrag(page, selectedObject, page->GetSpareValue1(), m_startPoint, pt);
            handler->OnLButtonUp(page, selectedObject, flags, pt);
        }
        return 1;
    }
    if (m_editMode == 1 && !ParagraphAt(page, pt, 2)) {
        AddParagraphAt(page, pt);
        UpdateCursor(page, pt);
        return 1;
    }
    if (m_edit.page && m_edit.para) {
        if (wasDown)
            ShowTextPane(pt);
        else
            CloseTextPane();
        if (m_edit.phase == kPhaseMove || m_edit.phase == kPhaseResize) {
            if (m_edit.phase == kPhaseMove && pt != m_startPoint) {
                PointF from, to;
                page->DeviceToPagePoint(m_startPoint, &from);
                page->DeviceToPagePoint(pt, &to);
                const QRect before = ParagraphBox(page, m_edit.para).adjusted(-20, -20, 20, 20);
                MoveParagraph(page, m_edit.para, to.x - from.x, to.y - from.y);
                AfterTextEdit(before);
            }
            m_edit.frameRect = QRect();
            m_edit.phase = kPhaseText;
            m_edit.handle = -1;
            InvalidateView(page);
            UpdateCaret();
        }
    }
    UpdateCursor(page, pt);
    return 1;
}

int CEditParaTool::OnLButtonDblClk(IPage* page, unsigned, QPoint* point)
{
    if (!page || !point)
        return 1;
    const FrameHit hit = HitParagraphFrame(page, *point);
    // The press of this double click told why a refused paragraph cannot be edited.
    if (hit.para && hit.inside && hit.para->GetEditRefusal() == PD_PARA_EDITABLE) {
        // A double click inside a paragraph keeps it in text editing: the handle the hit test
        // found (none inside the box) is a handle, not a phase.
        if (m_edit.para != hit.para)
            EndParagraphEdit();
        m_edit.para = hit.para;
        m_edit.page = page;
        m_edit.phase = kPhaseText;
        m_edit.handle = -1;
        PlaceCaretAtPoint(hit.para, page, *point);
        SelectWordAtPoint(hit.para, page, *point);
        InvalidateView(page);
    }
    return 1;
}

void CEditParaTool::SelectWordAtPoint(IPD_Paragraph* para, IPage* page, const QPoint& point)
{
    PointF at;
    page->DeviceToPagePoint(point, &at);
    int first = 0, end = 0;
    // Over a space or a punctuation mark the double click leaves the caret it placed.
    if (para->GetWordRange(para->IndexAtPoint(&at), &first, &end) == 0)
        return;
    m_edit.anchor = first;
    m_edit.selEnd = end;
    UpdateCaret();
}

int CEditParaTool::OnRButtonDown(IPage* page, unsigned flags, QPoint* point)
{
    if (!page || !point)
        return 0;
    const QPoint pt = *point;
    IDocument* document = page->GetDocument();
    CloseTextPane();
    m_buttonDown = false;
    m_movingMulti = false;
    m_rubberBand = QRect();
    m_hoverPara = nullptr;
    if (IDocItem* item = SelectedObjectItem(page)) {
        auto* object = static_cast<IPD_PageObject*>(item->GetObject());
        CPageObjectHandler* handler = HandlerFor(object);
        if (handler && handler->HitTest(object, page, pt)) {
            handler->OnRButtonDown(page, object, flags, pt);
            return 1;
        }
    }
    const bool hadSelection = document && document->GetSelectionCount() > 0;
    if (document)
        document->ClearSelection();
    IPD_PageObject* object = HitObject(page, pt);
    if (!object) {
        m_imageHandler->SetCropMode(nullptr, page);
        if (hadSelection)
            InvalidateView(page);
    } else if (!HitEditItem(page, pt)) {
        if (CPageObjectHandler* handler = HandlerFor(object))
            handler->OnRButtonDown(page, object, flags, pt);
    }
    IPD_Paragraph* para = ParagraphAt(page, pt, 2);
    if (para != m_edit.para) {
        ClearTextHighlight();
        if (m_edit.para)
            EndParagraphEdit();
        if (para) {
            m_edit.para = para;
            m_edit.page = page;
            m_edit.phase = kPhaseText;
        } else {
            m_edit.para = nullptr;
        }
    }
    if (page->GetContentSelectionCount() > 0 && !HitEditItem(page, pt)) {
        page->ClearContentSelection();
        m_allSelected = 0;
    }
    InvalidateView(page);
    return 1;
}

int CEditParaTool::OnMouseWheel(IPage* page, unsigned flags, short delta, QPoint* point)
{
    CloseTextPane();
    m_hoverPara = nullptr;
    if (!page || !point)
        return 0;
    if (m_buttonDown && m_multiPage == page && !m_rubberBand.isEmpty()) {
        m_startPoint.ry() += delta;
        m_rubberBand = QRect(m_startPoint, *point).normalized();
        InvalidateView(page);
        return 1;
    }
    if (IDocItem* item = SelectedObjectItem(page)) {
        auto* object = static_cast<IPD_PageObject*>(item->GetObject());
        if (object && object->IsImage())
            m_imageHandler->OnMouseWheel(page, object, flags, delta, *point);
    }
    return 0;
}

void CEditParaTool::UpdateCursor(IPage* page, const QPoint& point)
{
    if (!page)
        return;
    if (m_editMode == 1) {
        SetCursorOf(page, ParagraphAt(page, point, 2) ? Qt::IBeamCursor : Qt::CrossCursor);
        return;
    }
    if (m_edit.phase == kPhaseMove || m_edit.phase == kPhaseResize)
        return;
    if (m_edit.phase == kPhaseText && m_edit.para && m_edit.para->GetOrientation() == 0) {
        const QRect box = ParagraphBox(page, m_edit.para);
        if (box.adjusted(-14, -14, 14, 14).contains(point)) {
            const FrameHit hit = HitParagraphFrame(page, point);
            static const Qt::CursorShape kHandleCursors[8] = {
                Qt::SizeBDiagCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor, Qt::SizeHorCursor,
                Qt::SizeBDiagCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor, Qt::SizeHorCursor};
            if (hit.para == m_edit.para && hit.handle >= 0)
                SetCursorOf(page, kHandleCursors[hit.handle]);
            else if (hit.para == m_edit.para && hit.frame)
                SetCursorOf(page, Qt::SizeAllCursor);
            else
                SetCursorOf(page, box.contains(point) ? Qt::IBeamCursor : Qt::ArrowCursor);
            return;
        }
    }
    SetCursorOf(page, ParagraphAt(page, point, 0) ? Qt::IBeamCursor : Qt::ArrowCursor);
}
