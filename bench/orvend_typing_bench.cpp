// Typing into a long paragraph, measured through the engine as the paragraph editing tool drives
// it: for every key, a new undo item and the insertion of one character (which lays the
// paragraph out anew and writes it into the page's content), the caret line, then the viewer
// brought up to date (the page view's RefreshView) and stepped until the repainted view is
// complete. The tool commits only when the editing ends; that commit (IPD_Paragraph::Commit and
// IPD_Page::UpdateContent) is timed once after the keys. Prints figures; never fails a build.
//
//   orvend-typing-bench FILE [--page N] [--keys K] [--text UTF8] [--width W] [--height H]
//
// --page: the page (from 1; default 2, a body page of the benchmark books); the longest paragraph
// that can be edited is typed into, at its middle. --keys: how many keys (default 100). --text:
// the characters typed, one per key, in turn (default "e"; typing characters the paragraph's
// font lacks makes every key embed its glyph). The viewer shows the page fitted to a window of
// W x H pixels (default 1000 x 800) at 96 dpi.
//
// Output, one line:
//   path page chars lines keys edit-ms paint-ms key-ms commit-ms peak-MiB
// where edit, paint and key (the sum: key press to repainted paragraph) are "median/p95/max".
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchViewerHost.h"
#include "engine/EngineRef.h"
#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/IPD_ParaUndoItem.h"
#include "engine/IPD_Paragraph.h"
#include "engine/IPD_Viewer.h"
#include "engine/PDSDK.h"
#include "engine/UnicodeText.h"
#include "engine/ViewerImpl.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Steps the viewer's timer, as the event loop would, until the composed view is complete.
void UntilComplete(IPD_Viewer* viewer, BenchViewerHost& host)
{
    auto* impl = orvend::engine::ViewerImpl::From(viewer);
    const auto start = Clock::now();
    for (;;) {
        viewer->GetRenderedBitmap(1);
        if (impl->IsViewComplete() || MsSince(start) > 60000)
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        if (host.running)
            viewer->OnTimerStep();
    }
}

std::string Summary(std::vector<double> values)
{
    if (values.empty())
        return "-";
    std::sort(values.begin(), values.end());
    char text[64];
    std::snprintf(text, sizeof text, "%.2f/%.2f/%.2f", values[values.size() / 2],
                  values[std::min(values.size() - 1, values.size() * 95 / 100)], values.back());
    return text;
}

struct Options {
    std::string path;
    int page = 2;
    int keys = 100;
    std::string text = "e";
    int width = 1000, height = 800;
};

bool ParseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--page" && hasValue)
            options.page = std::atoi(argv[++i]);
        else if (arg == "--keys" && hasValue)
            options.keys = std::atoi(argv[++i]);
        else if (arg == "--text" && hasValue)
            options.text = argv[++i];
        else if (arg == "--width" && hasValue)
            options.width = std::atoi(argv[++i]);
        else if (arg == "--height" && hasValue)
            options.height = std::atoi(argv[++i]);
        else if (options.path.empty() && arg.rfind("--", 0) != 0)
            options.path = arg;
        else
            return false;
    }
    return !options.path.empty() && options.page >= 1 && options.keys >= 1 && !options.text.empty() &&
        options.width > 0 && options.height > 0;
}

IPD_Paragraph* LongestEditable(IPD_LogicalStructAnalyser* analyser)
{
    IPD_Paragraph* longest = nullptr;
    for (int i = 0; i < analyser->CountParagraphs(); ++i) {
        IPD_Paragraph* paragraph = analyser->GetParagraph(i);
        if (paragraph->GetEditRefusal() == PD_PARA_EDITABLE &&
            (!longest || paragraph->CountChars() > longest->CountChars()))
            longest = paragraph;
    }
    return longest;
}

int Run(const Options& options)
{
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document || document->Load(options.path.c_str(), 0) != 0) {
        std::fprintf(stderr, "orvend-typing-bench: cannot open %s\n", options.path.c_str());
        return 1;
    }
    const int pageIndex = options.page - 1;
    if (pageIndex >= document->CountPages()) {
        std::fprintf(stderr, "orvend-typing-bench: %s has no page %d\n", options.path.c_str(), options.page);
        return 1;
    }
    BenchViewerHost host(document.get());
    EngineRef<IPD_Viewer> viewer(PDSDK_NewViewer());
    PD_ViewerOptions viewerOptions;
    viewerOptions.layoutMode = PD_LAYOUT_SINGLE_PAGE;
    viewer->SetHost(&host, 0);
    viewer->SetDeviceOptions(96, 96, &viewerOptions);
    viewer->SetClientSize(options.width, options.height);
    viewer->SetZoom(PD_ZOOM_FIT_WIDTH, 0, -1, -1, 1);
    viewer->GoToPage(pageIndex, 0);
    UntilComplete(viewer.get(), host);

    // As the editing tool finds the page's paragraphs: on the page object the view draws, parsed.
    IPD_Page* page = host.GetPage(pageIndex);
    EngineRef<IPD_LogicalStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
    if (page->Parse() != 0 || !analyser || analyser->Analyse(page) != 0) {
        std::fprintf(stderr, "orvend-typing-bench: page %d cannot be analysed\n", options.page);
        return 1;
    }
    IPD_Paragraph* paragraph = LongestEditable(analyser.get());
    if (!paragraph) {
        std::fprintf(stderr, "orvend-typing-bench: page %d has no paragraph to edit\n", options.page);
        return 1;
    }
    const int chars = paragraph->CountChars(), lines = paragraph->CountLines();
    const std::vector<int> typed = orvend::engine::DecodeUtf8(options.text.c_str());

    std::vector<EngineRef<IPD_ParaUndoItem>> undo;  // the document's undo manager keeps them
    std::vector<double> editMs, paintMs, keyMs;
    int caret = chars / 2;
    for (int key = 0; key < options.keys; ++key) {
        std::string character;
        orvend::engine::AppendUtf8(character, typed[static_cast<size_t>(key) % typed.size()]);
        const auto start = Clock::now();
        undo.emplace_back(PDSDK_CreateParaUndoItem(PD_PARA_CHANGE_INSERT));
        if (paragraph->InsertText(caret, paragraph->GetFontAt(caret), 0, paragraph->GetColorAt(caret),
                                  character.c_str(), 0, 0, -1, undo.back().get()) != 1) {
            std::fprintf(stderr, "orvend-typing-bench: key %d was not taken\n", key + 1);
            return 1;
        }
        caret = paragraph->GetEditPosition();
        PointF top, bottom;
        paragraph->GetCaretLine(caret, &top, &bottom);
        const double edit = MsSince(start);
        const auto paintStart = Clock::now();
        viewer->UpdateLayout();
        UntilComplete(viewer.get(), host);
        paintMs.push_back(MsSince(paintStart));
        editMs.push_back(edit);
        keyMs.push_back(MsSince(start));
    }
    const auto commitStart = Clock::now();
    const int committed = paragraph->Commit() == 0 && page->UpdateContent() == 0;
    const double commitMs = MsSince(commitStart);
    std::printf("%s %d %d %d %d %s %s %s %.2f%s %.1f\n", options.path.c_str(), options.page, chars, lines, options.keys,
                Summary(editMs).c_str(), Summary(paintMs).c_str(), Summary(keyMs).c_str(), commitMs,
                committed ? "" : "(failed)", PeakMiB());
    return committed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: orvend-typing-bench FILE [--page N] [--keys K] [--text UTF8] [--width W] "
                     "[--height H]\n");
        return 2;
    }
    if (PDF_LoadSDK(nullptr) != 0) {
        std::fprintf(stderr, "orvend-typing-bench: the engine did not load\n");
        return 1;
    }
    const int result = Run(options);
    PDF_UnLoadSDK();
    return result;
}
