/*
 * Reverses and repeats edits to page objects by finding the live object again at each step and
 * then removing, inserting, overwriting or moving it. Each step goes through FindPage and, unless
 * it inserts, FindObject; a step that changed something ends in Repaint. The records share an
 * object id, an index and a clone, and steps that insert or find an object bring these up to date
 * for the next one.
 */
#include "document/undo/ContentObjectUndo.h"

#include <cmath>

#include "contracts/IDocItem.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "contracts/PagesChangedNotice.h"
#include "document/items/ContentDocItem.h"
#include "document/undo/PageUndoSupport.h"
#include "engine/IPD_Page.h"

namespace {

// Bounds that cannot be read count as different. Each edge may differ by less than 0.01: left
// edges 10.000 and 10.005 match, 10.000 and 10.020 do not.
bool SameBounds(IPD_PageObject* a, IPD_PageObject* b)
{
    FloatRect ra, rb;
    if (a->GetBounds(&ra) != 0 || b->GetBounds(&rb) != 0)
        return false;
    constexpr float kTolerance = 0.01f;
    return std::fabs(ra.left - rb.left) < kTolerance && std::fabs(ra.right - rb.right) < kTolerance &&
        std::fabs(ra.bottom - rb.bottom) < kTolerance && std::fabs(ra.top - rb.top) < kTolerance;
}

// Returns right after the removal, because RemoveSelection changes the list being walked.
void Deselect(IDocument* document, IPD_PageObject* object)
{
    for (int i = 0; i < document->GetSelectionCount(); ++i) {
        IDocItem* item = document->GetSelection(i);
        if (item && item->GetObject() == object) {
            document->RemoveSelection(item);
            return;
        }
    }
}

}  // namespace

// Id 0 means "none yet"; an object without an id stays at 0 when there is no page to ask for one.
int EnsureContentObjectId(IPD_Page* page, IPD_PageObject* object)
{
    if (!object)
        return 0;
    if (object->GetId() == 0 && page)
        object->SetId(page->NewObjectId());
    return object->GetId();
}

CObjectAddUndo::CObjectAddUndo(IDocument* document, IPage* page, IPD_PageObject* object) : m_document(document)
{
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    if (!engine || !object)
        return;
    m_pageIndex = page->GetIndex();
    m_pageHandle = engine->GetHandle();
    m_objectId = EnsureContentObjectId(engine, object);
    m_objectIndex = engine->IndexOfObject(object);
    // Cloned after the id was given, so that copies put back later carry the same id.
    m_clone.reset(object->Clone());
}

IPage* CObjectAddUndo::FindPage()
{
    if (!m_document || !m_pageHandle)
        return nullptr;
    IPage* page = m_document->GetPage(m_pageIndex);
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    // The index alone proves nothing, since another page may have taken that place; the handle
    // decides.
    if (engine && engine->GetHandle() == m_pageHandle)
        return page;
    // The page moved: its handle finds it.
    page = m_document->FindPageById(m_pageHandle);
    return page && page->GetEnginePage() ? page : nullptr;
}

IPD_PageObject* CObjectAddUndo::FindObject(IPage* page, int index, IPD_PageObject* expected)
{
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    if (!engine)
        return nullptr;
    const int count = engine->CountObjects();
    // A record without an id skips the search, or it would match the first object that has no id
    // either.
    for (int i = 0; m_objectId && i < count; ++i) {
        IPD_PageObject* object = engine->GetObject(i);
        if (object && object->GetId() == m_objectId)
            return object;
    }
    // The page's content was read anew and its ids are gone: the object at the index, when it
    // is the one expected there, takes the id again.
    IPD_PageObject* candidate = engine->GetObject(index);
    // An object that already has an id is a different one, so it is refused. A null expected turns
    // this fallback off, leaving the search by id alone.
    if (!candidate || !expected || candidate->GetId() != 0 || candidate->GetType() != expected->GetType() ||
        !SameBounds(candidate, expected))
        return nullptr;
    if (m_objectId && candidate->SetId(m_objectId) != 0)
        return nullptr;
    return candidate;
}

void CObjectAddUndo::Repaint(IPage* page)
{
    if (IPageView* view = page ? page->GetView() : nullptr) {
        view->RefreshView();
        view->Invalidate();
    }
    if (page && page->GetIndex() >= 0)
        NotifyPagesChanged(PageUndo::Host(m_document), m_document, {page->GetIndex()});
}

void CObjectAddUndo::SelectOnly(IPage* page, IPD_PageObject* object, bool clearFirst)
{
    if (clearFirst)
        m_document->ClearSelection();
    CContentDocItem item(object, page);
    m_document->AddSelection(&item);
}

void CObjectAddUndo::RemoveObject()
{
    IPage* page = FindPage();
    IPD_PageObject* object = FindObject(page, m_objectIndex, m_clone.get());
    if (!object)
        return;
    // The selection and the page's spare value may both refer to this object, so they are cleared
    // before it leaves the page.
    Deselect(m_document, object);
    if (page->GetSpareValue2() == reinterpret_cast<long long>(object))
        page->SetSpareValue2(0);
    page->GetEnginePage()->RemoveObject(object);
    Repaint(page);
}

void CObjectAddUndo::InsertClone()
{
    IPage* page = FindPage();
    if (!page || !m_clone)
        return;
    // The kept clone never goes onto the page itself: later steps put it back again.
    IPD_PageObject* copy = m_clone->Clone();
    if (!copy)
        return;
    IPD_Page* engine = page->GetEnginePage();
    // A nonzero result means the page did not take the copy, so it is released here.
    if (engine->InsertObject(m_objectIndex, copy) != 0) {
        copy->Release();
        return;
    }
    // The copy carries the id; an id another object took meanwhile is given up for a new one.
    m_objectId = EnsureContentObjectId(engine, copy);
    m_objectIndex = engine->IndexOfObject(copy);
    SelectOnly(page, copy, true);
    Repaint(page);
}

// Brings the index up to date while ids still exist, since FindObject falls back on it once they
// are gone. With no match the old index stays.
void CObjectAddUndo::Rebind()
{
    IPage* page = FindPage();
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    if (!engine || !m_objectId)
        return;
    for (int i = 0; i < engine->CountObjects(); ++i) {
        IPD_PageObject* object = engine->GetObject(i);
        if (object && object->GetId() == m_objectId) {
            m_objectIndex = i;
            return;
        }
    }
}

void CObjectChangeUndo::SetAfterState(IPD_PageObject* object)
{
    if (!object)
        return;
    IPage* page = FindPage();
    if (IPD_Page* engine = page ? page->GetEnginePage() : nullptr) {
        m_objectId = EnsureContentObjectId(engine, object);
        m_objectIndex = engine->IndexOfObject(object);
    }
    m_after.reset(object->Clone());
}

// Passes no expected state, so only an object found by id is captured.
void CObjectChangeUndo::CaptureAfterState()
{
    if (IPD_PageObject* object = FindObject(FindPage(), m_objectIndex, nullptr))
        SetAfterState(object);
}

// The current argument is the state the object should be in now, used to recognise it when its id
// is gone; state is what gets copied in. A null state changes nothing but still selects and
// repaints.
void CObjectChangeUndo::Restore(IPD_PageObject* state, IPD_PageObject* current)
{
    IPage* page = FindPage();
    IPD_PageObject* object = FindObject(page, m_objectIndex, current);
    if (!object)
        return;
    if (state)
        object->CopyFrom(state);
    SelectOnly(page, object, false);
    Repaint(page);
}

void CObjectOrderUndo::Undo()
{
    IPage* page = FindPage();
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    // Where the move left the object: last for direction 2, else first. With five objects and a
    // remembered index of 1, bringing to front is undone by looking at index 4 and moving back to
    // 1.
    const int current = engine ? (m_direction == 2 ? engine->CountObjects() - 1 : 0) : -1;
    if (IPD_PageObject* object = FindObject(page, current, m_clone.get())) {
        engine->MoveObjectTo(object, m_objectIndex);
        SelectOnly(page, object, false);
    }
    Repaint(page);
}

void CObjectOrderUndo::Redo()
{
    IPage* page = FindPage();
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    // After an undo the object is at its remembered index again, so the fallback looks there.
    if (IPD_PageObject* object = FindObject(page, m_objectIndex, m_clone.get())) {
        if (m_direction == 2)
            engine->MoveObjectToFront(object);
        else
            engine->MoveObjectToBack(object);
        SelectOnly(page, object, false);
    }
    Repaint(page);
}
