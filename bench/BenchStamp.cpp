/*
 * Puts one kind of page-design element on a document's pages, or takes it off, then saves the
 * document and prints the timings. StampFile maps the kind's name to an engine constant and loads
 * the document; when stamping, Configure fills in the design once before the loop applies it page
 * by page. A failed load skips the stamping and the save, yet the result line is still printed.
 */
#include "BenchStamp.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "engine/EngineRef.h"
#include "engine/IPD_Font.h"
#include "engine/IPD_PageDesign.h"
#include "engine/PDSDK.h"

namespace {

// The match is exact, so "Watermark" with a capital gives -1, which StampFile rejects before it
// opens the document.
int KindOf(const std::string& name)
{
    if (name == "background")
        return PD_DESIGN_BACKGROUND;
    if (name == "watermark")
        return PD_DESIGN_WATERMARK;
    if (name == "header")
        return PD_DESIGN_HEADER_FOOTER;
    if (name == "bates")
        return PD_DESIGN_BATES;
    return -1;
}

void Configure(IPD_Document* doc, IPD_PageDesign* design, int kind)
{
    PD_FontRequest request;
    request.faceName = "Liberation Sans";
    IPD_Font* font = doc->LoadFont(&request, 0, 1);
    switch (kind) {
    case PD_DESIGN_WATERMARK:
        design->SetFont(kind, font, nullptr, 60, 0, 0);
        design->SetColor(kind, 0x0000C0);
        design->SetSource(kind, PD_SOURCE_TEXT, "ORVEND DRAFT", nullptr, nullptr, 0);
        design->SetAppearance(kind, 1.0f, 45, 0.3f);
        break;
    case PD_DESIGN_BACKGROUND:
        design->SetSource(kind, PD_SOURCE_COLOR, nullptr, nullptr, nullptr, -1);
        design->SetColor(kind, 0xF0F8FF);
        design->SetAppearance(kind, -1.0f, 0, 1.0f);
        break;
    case PD_DESIGN_HEADER_FOOTER:
        design->SetFont(kind, font, nullptr, 10, 0, 0);
        design->SetHeaderTexts(kind, "", "Page <<n>> of <<m>>", "");
        break;
    // Only bates arrives here: KindOf knows no other kind, and StampFile has already turned -1
    // away.
    default:
        design->SetFont(kind, font, nullptr, 10, 0, 0);
        design->SetBatesFormat(6, 1, "ORV", "");
        // The tag repeats the 6, 1 and ORV of the format set above, so change both together.
        design->SetFooterTexts(kind, "", "", "<<Bates Number#6#1#ORV>>");
        break;
    }
}

double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB, so 204800 becomes 200.0. It is the peak of the whole process
    // so far.
    return usage.ru_maxrss / 1024.0;
}

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int StampFile(const std::string& path, const std::string& kindName, const std::string& out, bool remove)
{
    const int kind = KindOf(kindName);
    if (kind < 0) {
        std::fprintf(stderr, "orvend-bench: unknown kind %s (watermark, background, header, bates)\n",
                     kindName.c_str());
        return 2;
    }
    EngineRef<IPD_Document> doc(PDSDK_NewDocument());
    const int status = doc ? doc->Load(path.c_str(), 0) : -1;
    const int pages = status == 0 ? doc->CountPages() : 0;
    IPD_PageDesign* design = status == 0 ? doc->GetPageDesign() : nullptr;
    int done = 0;
    double stampMs = 0, saveMs = 0;
    int saveStatus = -1;
    if (design) {
        if (!remove)
            Configure(doc.get(), design, kind);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < pages; ++i) {
            EngineRef<IPD_Page> page(doc->GetPage(i));
            if (!page)
                continue;
            // The two calls signal success in opposite ways: non-zero from Remove, 0 from Apply. A
            // page where Remove gives 0 is not counted in done, and the result is then 1.
            const bool ok = remove ? design->Remove(page.get(), kind) != 0 : design->Apply(page.get(), i, kind) == 0;
            if (ok && page->UpdateContent() == 0)
                ++done;
        }
        stampMs = MsSince(start);
        const auto saveStart = std::chrono::steady_clock::now();
        EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
        // A creator that cannot be made or attached gives -1, the same value as when no save was
        // tried.
        saveStatus = creator && creator->Attach(doc.get(), 12) == 0 ? creator->Save(out.c_str(), nullptr, nullptr) : -1;
        saveMs = MsSince(saveStart);
    }
    std::printf("%s\t%s%s\t%d\t%d\t%.0f\t%.0f\t%d\t%.1f\n", path.c_str(), remove ? "un-" : "", kindName.c_str(), pages,
                done, stampMs, saveMs, saveStatus, PeakMiB());
    return status == 0 && done == pages && saveStatus == 0 ? 0 : 1;
}
