#pragma once
// Internal to the engine: the OFD converter. It reads OFD.xml, the document it names, the
// document's resources, templates and annotations, and writes each page through OfdPageWriter
// into a new PDF document that MuPDF saves.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
#include <pugixml.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/IPD_OfdConverter.h"

namespace orvend::engine::ofd {

class OfdFonts;
class OfdPackage;
class OfdPageWriter;
class OfdResources;
struct OfdSharedObjects;

// A page's box in millimetres.
struct OfdPageBox {
    double x = 0, y = 0, width = 210, height = 297;  // A4 when nothing says otherwise
};

class OfdConverterImpl final : public IPD_OfdConverter {
public:
    // A document may have at most this many pages.
    static constexpr size_t kMaxPages = 100000;

    void Release() override { delete this; }
    int Convert(const char* ofdPath, const char* pdfPath) override;
    void SetProgress(IPD_OfdProgress* progress) override { m_progress = progress; }
    const char* GetLastError() override { return m_lastError.c_str(); }

private:
    struct Run;
    void ConvertPackage(const std::string& ofdPath, const std::string& pdfPath);
    // OFD.xml and the document it names: resources, templates, annotations; the location of the
    // signature list OFD.xml names.
    static std::string ReadDocument(Run& run);
    void WritePages(Run& run, pdf_document* doc);
    void WritePage(Run& run, pdf_document* doc, const std::string& id, const std::string& location);
    // Draws the page (templates, layers, annotations) from BeginPage on; its box.
    static OfdPageBox DrawPage(Run& run, OfdPageWriter& writer, const std::string& id, const std::string& location);
    static void DrawLayers(OfdPageWriter& writer, const pugi::xml_node& page, const OfdResources& resources);
    // The stamps of the page's seals, drawn over everything else.
    static void DrawSeals(Run& run, pdf_document* doc, OfdPageWriter& writer, const std::string& id);
    // The form XObject of a seal that is an OFD package of its own (its first page); 0 when it
    // cannot be drawn. width and height: the form's size in points.
    static int SealForm(Run& run, pdf_document* doc, const std::string& bytes, double* width, double* height);
    // Throws the reason to stop once the progress says so or the work went over its bound.
    void CheckGoOn(Run& run, int done, int count) const;

    std::string m_lastError;
    IPD_OfdProgress* m_progress = nullptr;
};

}  // namespace orvend::engine::ofd
