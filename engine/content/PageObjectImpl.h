#pragma once
// Internal to the engine: one page object (IPD_PageObject, and IPD_ImageObject for images).
#include "engine/IPD_PageObject.h"
#include "engine/content/ContentState.h"

namespace orvend::engine::content {

class PageObjectList;

class PageObjectImpl final : public IPD_ImageObject {
public:
    // A free object (belonging to whoever made it).
    explicit PageObjectImpl(ObjectData data, int id = 0);
    ~PageObjectImpl() override = default;
    PageObjectImpl(const PageObjectImpl&) = delete;
    PageObjectImpl& operator=(const PageObjectImpl&) = delete;

    // The implementation behind an interface pointer (every IPD_PageObject is one).
    static PageObjectImpl* From(IPD_PageObject* object) { return static_cast<PageObjectImpl*>(object); }

    const ObjectData& Data() const { return m_data; }
    // For the list that owns the object: replaces the drawing without writing anything, and
    // lets the writer make the object's resources the page document's own.
    void SetData(ObjectData data) { m_data = std::move(data); }
    ObjectData& DataForWriting() { return m_data; }

    // The list the object belongs to (null for a free object), and whether it is on the page
    // (false once removed).
    PageObjectList* List() const { return m_list; }
    bool OnPage() const { return m_onPage; }
    void SetOwner(PageObjectList* list, bool onPage)
    {
        m_list = list;
        m_onPage = onPage;
    }
    int Id() const { return m_id; }
    void ForceId(int id) { m_id = id; }

    // For the paragraph commit: the glyph codes of a text object in order (GlyphLayout), and
    // their removal; the glyphs that stay do not move. PD_ERROR for other kinds, a range
    // outside the object, or a page that cannot take the change.
    int CountGlyphCodes();
    int RemoveGlyphCodes(int first, int count);

    void Release() override;
    int GetType() override;
    int IsText() override;
    IPD_ImageObject* IsImage() override;
    int IsPath() override;
    int GetId() override;
    int SetId(int id) override;
    int GetBounds(FloatRect* out) override;
    int Transform(const IPD_Matrix* matrix) override;
    int Translate(float dx, float dy) override;
    int Rotate(float degrees) override;
    IPD_PageObject* Clone() override;
    int CopyFrom(IPD_PageObject* other) override;
    IPD_XmlElement* ExportXml(const char* imagePath) override;

    int SaveToFile(const char* path) override;
    int SetRect(float left, float bottom, float right, float top) override;
    int SetClipRect(float left, float bottom, float right, float top) override;
    int GetPixelWidth() override;
    int GetPixelHeight() override;
    int IsPlainJpeg() override;

    // Applies change to the object's data; on a page the page's content is written at once.
    // When change answers false, or the page cannot take it, nothing changes: PD_ERROR.
    template <typename Change>
    int Modify(Change&& change);

private:
    fz_rect Bounds();
    int ApplyMatrix(const fz_matrix& m);
    bool Commit();
    bool CanChange();
    fz_image* LoadPicture() const;  // a new reference, or null

    ObjectData m_data;
    int m_id = 0;
    PageObjectList* m_list = nullptr;
    bool m_onPage = false;
};

template <typename Change>
int PageObjectImpl::Modify(Change&& change)
{
    if (!CanChange())
        return -1;
    ObjectData before = m_data;
    bool ok = false;
    try {
        ok = change(m_data) && Commit();
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        m_data = std::move(before);
        return -1;
    }
    return 0;
}

}  // namespace orvend::engine::content
