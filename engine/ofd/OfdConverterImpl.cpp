#include "engine/ofd/OfdConverterImpl.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "engine/BoundedWork.h"
#include "engine/EngineContext.h"
#include "engine/StoppableFileOutput.h"
#include "engine/content/MuCall.h"
#include "engine/ofd/OfdFonts.h"
#include "engine/ofd/OfdPackage.h"
#include "engine/ofd/OfdPageWriter.h"
#include "engine/ofd/OfdPathData.h"
#include "engine/ofd/OfdResources.h"
#include "engine/ofd/OfdSeals.h"
#include "engine/ofd/OfdXml.h"

namespace orvend::engine::ofd {
namespace {

using content::MuCall;
using content::MuPdfError;

constexpr double kPointsPerMillimetre = 72.0 / 25.4;
// Pages larger than this (5 m) are taken for a damaged box.
constexpr double kMaxPageMillimetres = 5000;

struct Template {
    std::string location;
};

bool ReadBox(const pugi::xml_node& area, OfdPageBox* box)
{
    const std::vector<double> numbers = ParseNumbers(Text(Child(area, "PhysicalBox")));
    if (numbers.size() < 4)
        return false;
    if (!(numbers[2] > 0 && numbers[3] > 0 && numbers[2] <= kMaxPageMillimetres && numbers[3] <= kMaxPageMillimetres))
        throw OfdError(PD_OFD_DAMAGED, "a page box is empty or too large");
    *box = {numbers[0], numbers[1], numbers[2], numbers[3]};
    return true;
}

int LayerRank(const pugi::xml_node& layer)
{
    const std::string type = layer.attribute("Type").value();
    return type == "Background" ? 0 : type == "Foreground" ? 2 : 1;
}

}  // namespace

struct OfdConverterImpl::Run {
    explicit Run(std::unique_ptr<OfdPackage> opened) : holder(std::move(opened)), package(*holder), fonts(package) {}

    std::unique_ptr<OfdPackage> holder;
    OfdPackage& package;
    OfdFonts fonts;
    OfdSharedObjects shared;
    fz_context* ctx = nullptr;
    BoundedWork work{WorkKind::File};
    std::string docFolder;
    std::shared_ptr<pugi::xml_document> document;
    OfdResources resources;
    OfdPageBox defaultBox;
    std::map<std::string, std::string> templates;  // ID -> location
    std::map<std::string, std::vector<std::string>> annotations;  // page ID -> annotation parts
    std::map<std::string, std::vector<OfdStamp>> stamps;  // page ID -> its seals
    // The XObject of each seal picture drawn (0: not drawable), and a seal form's size in points.
    std::map<const OfdSealPicture*, int> sealObjects;
    std::map<const OfdSealPicture*, std::pair<double, double>> sealForms;
};

int OfdConverterImpl::Convert(const char* ofdPath, const char* pdfPath)
{
    m_lastError.clear();
    if (!ofdPath || !pdfPath) {
        m_lastError = "no path";
        return PD_OFD_CANNOT_OPEN;
    }
    try {
        ConvertPackage(ofdPath, pdfPath);
        return PD_OFD_OK;
    } catch (const OfdError& error) {
        m_lastError = error.what();
        ::unlink(pdfPath);
        return error.Code();
    } catch (const std::exception& error) {
        m_lastError = error.what();
        ::unlink(pdfPath);
        return PD_OFD_WRITE_FAILED;
    }
}

void OfdConverterImpl::ConvertPackage(const std::string& ofdPath, const std::string& pdfPath)
{
    fz_context* ctx = ThreadContext();
    if (!ctx)
        throw OfdError(PD_OFD_ENGINE, "the engine is not loaded");
    Run run(std::make_unique<OfdPackage>(ofdPath));
    run.ctx = ctx;
    run.stamps = ReadStamps(run.package, ReadDocument(run));

    pdf_document* doc = nullptr;
    MuCall(ctx, [&] { doc = pdf_create_document(ctx); });
    try {
        WritePages(run, doc);
        pdf_write_options options = pdf_default_write_options;
        options.do_compress = 1;
        options.do_compress_fonts = 1;
        options.do_garbage = 1;
        int count = 0;
        MuCall(ctx, [&] { count = pdf_count_pages(ctx, doc); });
        // Writing tens of thousands of pages takes a while too: it stops as the pages do.
        const std::function<bool()> stop = [&] {
            try {
                CheckGoOn(run, count, count);
                return false;
            } catch (const OfdError&) {
                return true;
            }
        };
        MuCall(ctx, [&] {
            pdf_dict_put_text_string(ctx, pdf_dict_put_dict(ctx, pdf_trailer(ctx, doc), PDF_NAME(Info), 1),
                                     PDF_NAME(Producer), "OrvendPDF");
            SaveDocumentStoppably(ctx, doc, pdfPath.c_str(), &options, stop);
        });
    } catch (const MuPdfError&) {
        pdf_drop_document(ctx, doc);
        CheckGoOn(run, 0, 0);  // a save cut short by a stop ends as the stop says
        throw OfdError(PD_OFD_WRITE_FAILED, "the PDF could not be written");
    } catch (...) {
        pdf_drop_document(ctx, doc);
        throw;
    }
    pdf_drop_document(ctx, doc);
}

std::string OfdConverterImpl::ReadDocument(Run& run)
{
    if (!run.package.Has("OFD.xml"))
        throw OfdError(PD_OFD_NOT_OFD, "the package has no OFD.xml");
    const std::shared_ptr<pugi::xml_document> entry = LoadXml(run.package, "OFD.xml");
    const pugi::xml_node root = entry->first_child();
    const pugi::xml_node body = Child(root, "DocBody");
    const std::string docRoot = Text(Child(body, "DocRoot"));
    if (LocalName(root) != "OFD" || docRoot.empty())
        throw OfdError(PD_OFD_NOT_OFD, "OFD.xml names no document");
    const std::string docLocation = OfdPackage::Resolve("", docRoot);
    run.docFolder = OfdPackage::FolderOf(docLocation);
    run.document = LoadXml(run.package, docLocation);
    const pugi::xml_node document = run.document->first_child();
    const pugi::xml_node common = Child(document, "CommonData");
    ReadBox(Child(common, "PageArea"), &run.defaultBox);
    for (const char* kind : {"PublicRes", "DocumentRes"}) {
        for (const pugi::xml_node& res : Children(common, kind))
            run.resources.Load(run.package, OfdPackage::Resolve(run.docFolder, Text(res)));
    }
    for (const pugi::xml_node& page : Children(common, "TemplatePage"))
        run.templates[page.attribute("ID").value()] = OfdPackage::Resolve(run.docFolder, page.attribute("BaseLoc").value());
    const std::string annotations = Text(Child(document, "Annotations"));
    if (!annotations.empty()) {
        const std::string location = OfdPackage::Resolve(run.docFolder, annotations);
        const std::shared_ptr<pugi::xml_document> list = LoadOptionalXml(run.package, location);
        for (const pugi::xml_node& page : Children(list ? list->first_child() : pugi::xml_node(), "Page")) {
            for (const pugi::xml_node& file : Children(page, "FileLoc"))
                run.annotations[page.attribute("PageID").value()].push_back(
                    OfdPackage::Resolve(OfdPackage::FolderOf(location), Text(file)));
        }
    }
    return Text(Child(body, "Signatures"));
}

void OfdConverterImpl::WritePages(Run& run, pdf_document* doc)
{
    const std::vector<pugi::xml_node> pages = Children(Child(run.document->first_child(), "Pages"), "Page");
    if (pages.empty())
        throw OfdError(PD_OFD_NO_PAGES, "the document has no page");
    if (pages.size() > kMaxPages)
        throw OfdError(PD_OFD_UNSAFE, "the document claims too many pages");
    const int count = int(pages.size());
    for (int i = 0; i < count; ++i) {
        CheckGoOn(run, i, count);
        WritePage(run, doc, pages[i].attribute("ID").value(),
                  OfdPackage::Resolve(run.docFolder, pages[i].attribute("BaseLoc").value()));
    }
}

void OfdConverterImpl::CheckGoOn(Run& run, int done, int count) const
{
    if (m_progress && !m_progress->OnPage(done, count))
        run.work.Abort();
    if (run.work.OverBound())
        throw OfdError(PD_OFD_UNSAFE, "the package needs more time or memory than one file may take");
    if (run.work.Stopping())
        throw OfdError(PD_OFD_CANCELLED, "cancelled");
}

void OfdConverterImpl::DrawLayers(OfdPageWriter& writer, const pugi::xml_node& page, const OfdResources& resources)
{
    std::vector<pugi::xml_node> layers = Children(Child(page, "Content"), "Layer");
    std::stable_sort(layers.begin(), layers.end(),
                     [](const pugi::xml_node& a, const pugi::xml_node& b) { return LayerRank(a) < LayerRank(b); });
    for (const pugi::xml_node& layer : layers)
        writer.DrawChildren(layer, resources, 0);
}

OfdPageBox OfdConverterImpl::DrawPage(Run& run, OfdPageWriter& writer, const std::string& id, const std::string& location)
{
    const std::shared_ptr<pugi::xml_document> part = LoadXml(run.package, location);
    const pugi::xml_node page = part->first_child();
    const std::string folder = OfdPackage::FolderOf(location);
    OfdResources resources = run.resources;
    for (const pugi::xml_node& res : Children(page, "PageRes"))
        resources.Load(run.package, OfdPackage::Resolve(folder, Text(res)));
    OfdPageBox box = run.defaultBox;
    ReadBox(Child(page, "Area"), &box);
    writer.BeginPage(box.x, box.y, box.width, box.height);
    // Templates are pages of their own; they are drawn once each and never follow templates of
    // their own, so a template cannot lead back to itself.
    std::vector<std::pair<std::shared_ptr<pugi::xml_document>, bool>> templates;
    for (const pugi::xml_node& use : Children(page, "Template")) {
        const auto found = run.templates.find(use.attribute("TemplateID").value());
        if (found == run.templates.end())
            continue;
        std::shared_ptr<pugi::xml_document> tpl = LoadOptionalXml(run.package, found->second);
        if (tpl)
            templates.emplace_back(tpl, use.attribute("ZOrder").value() == std::string("Foreground"));
    }
    for (const auto& [tpl, foreground] : templates) {
        if (!foreground)
            DrawLayers(writer, tpl->first_child(), resources);
    }
    DrawLayers(writer, page, resources);
    for (const auto& [tpl, foreground] : templates) {
        if (foreground)
            DrawLayers(writer, tpl->first_child(), resources);
    }
    for (const std::string& annotLocation : run.annotations[id]) {
        const std::shared_ptr<pugi::xml_document> annots = LoadOptionalXml(run.package, annotLocation);
        for (const pugi::xml_node& annot : Children(annots ? annots->first_child() : pugi::xml_node(), "Annot")) {
            if (BoolAttribute(annot, "Visible", true))
                writer.DrawAppearance(Child(annot, "Appearance"), resources);
        }
    }
    return box;
}

void OfdConverterImpl::WritePage(Run& run, pdf_document* doc, const std::string& id, const std::string& location)
{
    OfdPageWriter writer(run.ctx, doc, run.package, run.fonts, run.shared);
    const OfdPageBox box = DrawPage(run, writer, id, location);
    DrawSeals(run, doc, writer, id);
    pdf_obj* pageResources = writer.MakeResources();
    const std::string& content = writer.Content();
    fz_context* ctx = run.ctx;
    const fz_rect mediabox = fz_make_rect(0, 0, float(box.width * kPointsPerMillimetre), float(box.height * kPointsPerMillimetre));
    MuCall(ctx, [&] {
        fz_buffer* buffer = nullptr;
        pdf_obj* pageObject = nullptr;
        fz_var(buffer);
        fz_var(pageObject);
        fz_try(ctx)
        {
            buffer = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(content.data()), content.size());
            pageObject = pdf_add_page(ctx, doc, mediabox, 0, pageResources, buffer);
            pdf_insert_page(ctx, doc, -1, pageObject);
        }
        fz_always(ctx)
        {
            pdf_drop_obj(ctx, pageObject);
            fz_drop_buffer(ctx, buffer);
            pdf_drop_obj(ctx, pageResources);
        }
        fz_catch(ctx)
        {
            fz_rethrow(ctx);
        }
    });
}

void OfdConverterImpl::DrawSeals(Run& run, pdf_document* doc, OfdPageWriter& writer, const std::string& id)
{
    const auto found = run.stamps.find(id);
    if (found == run.stamps.end())
        return;
    for (const OfdStamp& stamp : found->second) {
        const OfdSealPicture* picture = stamp.picture.get();
        auto [object, added] = run.sealObjects.emplace(picture, 0);
        if (added) {
            double width = 0, height = 0;
            object->second = picture->type == "ofd" ? SealForm(run, doc, picture->bytes, &width, &height)
                                                    : AddImageObject(run.ctx, doc, picture->bytes);
            run.sealForms[picture] = {width, height};
        }
        const auto [width, height] = run.sealForms[picture];
        writer.DrawSeal(stamp.boundary, stamp.clip, object->second, width, height);
    }
}

int OfdConverterImpl::SealForm(Run& run, pdf_document* doc, const std::string& bytes, double* width, double* height)
{
    fz_context* ctx = run.ctx;
    try {
        // The seal package's own signatures are not read: a seal never leads to another seal.
        Run seal(std::make_unique<OfdPackage>(OfdPackage::InMemory{bytes}));
        seal.ctx = ctx;
        ReadDocument(seal);
        const std::vector<pugi::xml_node> pages = Children(Child(seal.document->first_child(), "Pages"), "Page");
        if (pages.empty())
            return 0;
        OfdPageWriter writer(ctx, doc, seal.package, seal.fonts, seal.shared);
        const OfdPageBox box = DrawPage(seal, writer, pages[0].attribute("ID").value(),
                                        OfdPackage::Resolve(seal.docFolder, pages[0].attribute("BaseLoc").value()));
        *width = box.width * kPointsPerMillimetre;
        *height = box.height * kPointsPerMillimetre;
        pdf_obj* resources = writer.MakeResources();
        const std::string& content = writer.Content();
        int object = 0;
        MuCall(ctx, [&] {
            fz_buffer* buffer = nullptr;
            pdf_obj* form = nullptr;
            fz_var(buffer);
            fz_var(form);
            fz_try(ctx)
            {
                buffer = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(content.data()),
                                                        content.size());
                form = pdf_new_xobject(ctx, doc, fz_make_rect(0, 0, float(*width), float(*height)), fz_identity,
                                       resources, buffer);
                object = pdf_to_num(ctx, form);
            }
            fz_always(ctx)
            {
                pdf_drop_obj(ctx, form);
                fz_drop_buffer(ctx, buffer);
                pdf_drop_obj(ctx, resources);
            }
            fz_catch(ctx)
            {
                fz_rethrow(ctx);
            }
        });
        return object;
    } catch (const OfdError& error) {
        // A seal too large or hostile stops the conversion as any part would; any other fault
        // only leaves the seal out.
        if (error.Code() == PD_OFD_UNSAFE)
            throw;
        return 0;
    } catch (const MuPdfError&) {
        return 0;
    }
}

}  // namespace orvend::engine::ofd

IPD_OfdConverter* PDSDK_NewOfdConverter()
{
    if (!orvend::engine::ThreadContext())
        return nullptr;
    return new orvend::engine::ofd::OfdConverterImpl;
}
