#include "BenchParagraphs.h"

#include <cstdio>
#include <map>

#include "engine/EngineRef.h"
#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/IPD_Paragraph.h"
#include "engine/PDSDK.h"

namespace {

const char* RefusalName(int refusal)
{
    switch (refusal) {
    case PD_PARA_READ_ONLY: return "read-only";
    case PD_PARA_ROTATED: return "rotated";
    case PD_PARA_VERTICAL: return "vertical";
    case PD_PARA_TYPE3: return "type3";
    case PD_PARA_FORM_XOBJECT: return "form";
    case PD_PARA_UNKNOWN_FONT: return "font";
    case PD_PARA_CLIP_TEXT: return "clip";
    case PD_PARA_RIGHT_TO_LEFT: return "rtl";
    case PD_PARA_PAGE_LOCKED: return "locked";
    default: return "other";
    }
}

// Each page read as the paragraph editor reads it: its own analyser over the page.
bool CountFile(const std::string& path)
{
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    const int status = document ? document->Load(path.c_str(), 0) : -1;
    const int pages = status == 0 ? document->CountPages() : 0;
    int paragraphs = 0, editable = 0;
    std::map<int, int> refused;
    for (int i = 0; i < pages; ++i) {
        EngineRef<IPD_Page> page(document->GetPage(i));
        EngineRef<IPD_LogicalStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
        if (!page || !analyser || analyser->Analyse(page.get()) != 0)
            continue;
        for (int k = 0; k < analyser->CountParagraphs(); ++k) {
            const int refusal = analyser->GetParagraph(k)->GetEditRefusal();
            ++paragraphs;
            if (refusal == PD_PARA_EDITABLE)
                ++editable;
            else
                ++refused[refusal];
        }
    }
    std::printf("%s %d %d %d %d", path.c_str(), status, pages, paragraphs, editable);
    for (const auto& [refusal, count] : refused)
        std::printf(" %s:%d", RefusalName(refusal), count);
    std::printf("\n");
    return status == 0;
}

}  // namespace

int CountParagraphRefusals(const std::vector<std::string>& paths)
{
    bool all = true;
    for (const std::string& path : paths)
        all = CountFile(path) && all;
    return all ? 0 : 1;
}
