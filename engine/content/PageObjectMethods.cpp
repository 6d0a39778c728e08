// The object methods of IPD_Page, kept here beside the object model rather than in PageImpl.cpp.
#include "engine/PageImpl.h"
#include "engine/content/PageObjectList.h"

namespace orvend::engine {

content::PageObjectList& PageImpl::Objects()
{
    if (!m_objects)
        m_objects = std::make_unique<content::PageObjectList>(this);
    return *m_objects;
}

void PageImpl::ContentChanged()
{
    const bool wasParsed = m_content != nullptr || m_contentStale;
    DropContent();
    TakeOfferedReading();
    ++m_contentVersion;
    m_contentStale = wasParsed;
}

int PageImpl::CountObjects()
{
    return Objects().Count();
}

IPD_PageObject* PageImpl::GetObject(int index)
{
    return Objects().At(index);
}

int PageImpl::IndexOfObject(IPD_PageObject* object)
{
    return Objects().IndexOf(object);
}

int PageImpl::InsertObject(int index, IPD_PageObject* object)
{
    return Objects().Insert(index, object);
}

int PageImpl::RemoveObject(IPD_PageObject* object)
{
    return Objects().Remove(object);
}

int PageImpl::MoveObjectTo(IPD_PageObject* object, int index)
{
    return Objects().MoveTo(object, index);
}

int PageImpl::MoveObjectToBack(IPD_PageObject* object)
{
    return Objects().MoveTo(object, 0);
}

int PageImpl::MoveObjectToFront(IPD_PageObject* object)
{
    return Objects().MoveTo(object, Objects().Count() - 1);
}

IPD_PageObject* PageImpl::AddImageObject(const char* path, float left, float bottom, float width, float height,
                                         float opacity)
{
    return Objects().AddImage(path, fz_rect{left, bottom, left + width, bottom + height}, opacity);
}

IPD_PageObject* PageImpl::ReplaceImage(IPD_PageObject* object, const char* path)
{
    return Objects().ReplaceImage(object, path);
}

IPD_PageObject* PageImpl::FindObjectAt(const PointF& point)
{
    return Objects().FindAt(point);
}

int PageImpl::NewObjectId()
{
    return Objects().NewId();
}

int PageImpl::GetObjectsStatus()
{
    return Objects().Status();
}

}  // namespace orvend::engine
