#include "engine/content/TextObjects.h"

#include "engine/EngineContext.h"
#include "engine/content/GlyphLayout.h"
#include "engine/content/PageObjectImpl.h"
#include "engine/content/PageObjectList.h"

namespace orvend::engine::content {

std::vector<PageGlyph> PageGlyphs(PageObjectList& list)
{
    std::vector<PageGlyph> glyphs;
    const std::vector<PageObjectImpl*>& objects = list.Objects();
    for (size_t i = 0; i < objects.size(); ++i) {
        const ObjectData& data = objects[i]->Data();
        if (data.kind != ObjectKind::Text)
            continue;
        int code = 0;
        LayoutShow(data.text, data.show, [&](const GlyphPlacement& placed) {
            PageGlyph glyph;
            glyph.object = static_cast<int>(i);
            glyph.code = code++;
            glyph.unicode = placed.cid >= 0 ? placed.unicode : 0xFFFD;
            glyph.origin = fz_transform_point_xy(0, 0, fz_concat(placed.trm, data.ctm));
            glyph.box = GlyphBox(data.text, placed, data.ctm);
            glyph.drawn = placed.cid >= 0;
            glyphs.push_back(glyph);
        });
    }
    return glyphs;
}

pdf_font_desc* LoadFont(fz_context* ctx, pdf_document* doc, pdf_obj* font)
{
    pdf_font_desc* desc = nullptr;
    fz_var(desc);
    fz_try(ctx)
    {
        desc = pdf_load_font(ctx, doc, nullptr, font);
    }
    fz_catch(ctx)
    {
        desc = nullptr;
    }
    return desc;
}

bool NewTextData(pdf_document* doc, pdf_obj* font, float size, const fz_matrix& tm, std::vector<TextItem> items,
                 const Colour& fill, ObjectData* out)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !doc || !font || !out)
        return false;
    pdf_font_desc* desc = LoadFont(ctx, doc, font);
    if (!desc)
        return false;
    FontRef loaded(desc);  // kept from here on, so nothing below can lose it
    pdf_drop_font(ctx, desc);
    ObjectData data;
    data.kind = ObjectKind::Text;
    data.clips = NoClips();
    data.marks = NoMarks();
    auto params = std::make_shared<GraphicsParams>();
    params->fill = fill;
    data.params = std::move(params);
    data.text.font = NamedRes{"F1", PdfRef(doc, font)};
    data.text.desc = loaded;
    data.text.size = size;
    data.show.tm = tm;
    data.show.items = std::move(items);
    *out = std::move(data);
    return true;
}

PageObjectImpl* NewTextObject(pdf_document* doc, pdf_obj* font, float size, const fz_matrix& tm,
                              std::vector<TextItem> items, const Colour& fill)
{
    ObjectData data;
    try {
        if (!NewTextData(doc, font, size, tm, std::move(items), fill, &data))
            return nullptr;
        return new PageObjectImpl(std::move(data));
    } catch (...) {
        return nullptr;
    }
}

}  // namespace orvend::engine::content
