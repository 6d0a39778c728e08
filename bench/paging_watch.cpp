// Page Down to the new page on the X screen, for any PDF reader.
//
//   orvend-paging-watch [--keys N] [--settle-ms N] [--timeout-ms N] [--region WxH+X+Y] [--changes] [--back]
//
// The reader is already on screen with the keyboard focus (bench/paging_race.sh starts it and
// clicks into the page). For each of N steps (20 by default) the watch grabs the whole screen
// (MIT-SHM), sends one Page Down through the XTest extension as a real key press and release, and
// grabs in a tight loop until the watched region (the whole screen, or --region) has not changed
// for --settle-ms (250) or --timeout-ms (3000) passed. The step's figure is the time from just
// before the key press to the end of the last grab that changed the region: from there on the new
// page stood on screen as the user sees it (an upper bound; the grab before, one grab interval
// earlier, still showed something else). A step that changed nothing (the end of the book) is
// counted apart.
//
// --back times paging back instead: the watch first sends N Page Down keys, each waited for as a
// timed step is but not timed, then times N Page Up keys. The first of them turns back over pages
// the reader has just paged forward through.
//
// Prints one line per step with --changes ("step I ms T last-change WxH+X+Y": the box the last
// change touched), then one summary line:
// "paging-ms median M p95 P max X steps N unchanged U grab-interval-ms G". Exit status 0 on a
// measurement, 1 when no step changed the screen, 2 for a wrong command line, no display or no
// XTest. Never a pass/fail test.
#include "XScreenGrabber.h"

#include <X11/keysym.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Options {
    int keys = 20;
    int settleMs = 250;
    int timeoutMs = 3000;
    int regionW = 0, regionH = 0, regionX = 0, regionY = 0;
    bool changes = false;
    bool back = false;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--changes")) {
            options.changes = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--back")) {
            options.back = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        if (!std::strcmp(argv[i - 1], "--keys"))
            options.keys = std::atoi(value);
        else if (!std::strcmp(argv[i - 1], "--settle-ms"))
            options.settleMs = std::atoi(value);
        else if (!std::strcmp(argv[i - 1], "--timeout-ms"))
            options.timeoutMs = std::atoi(value);
        else if (!std::strcmp(argv[i - 1], "--region")) {
            if (std::sscanf(value, "%dx%d+%d+%d", &options.regionW, &options.regionH, &options.regionX,
                            &options.regionY) != 4)
                return false;
        } else
            return false;
    }
    return options.keys > 0;
}

// XTest's key press, looked up at run time: the extension's library is on every X system, its
// development header is not needed for one function.
using FakeKeyEvent = int (*)(Display*, unsigned int, int, unsigned long);

FakeKeyEvent LoadFakeKeyEvent()
{
    void* library = dlopen("libXtst.so.6", RTLD_NOW);
    return library ? reinterpret_cast<FakeKeyEvent>(dlsym(library, "XTestFakeKeyEvent")) : nullptr;
}

// The cells of the watched region (the whole screen without --region).
std::vector<size_t> RegionCells(const ScreenGrabber& screen, const Options& options)
{
    const int columns = (screen.Width() + kCell - 1) / kCell, rows = (screen.Height() + kCell - 1) / kCell;
    int left = 0, top = 0, right = columns, bottom = rows;
    if (options.regionW > 0) {
        left = options.regionX / kCell;
        top = options.regionY / kCell;
        right = std::min(columns, (options.regionX + options.regionW + kCell - 1) / kCell);
        bottom = std::min(rows, (options.regionY + options.regionH + kCell - 1) / kCell);
    }
    std::vector<size_t> cells;
    for (int row = top; row < bottom; ++row)
        for (int column = left; column < right; ++column)
            cells.push_back(size_t(row) * columns + column);
    return cells;
}

bool Differ(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const std::vector<size_t>& cells)
{
    return std::any_of(cells.begin(), cells.end(), [&](size_t c) { return a[c] != b[c]; });
}

struct StepResult {
    bool changed = false;
    double ms = 0;
    int left = 0, top = 0, right = 0, bottom = 0;  // the cells the last change touched
};

// The box of the cells that differ, in pixels.
void ChangedBox(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const std::vector<size_t>& cells,
                int columns, StepResult& result)
{
    result.left = result.top = 1 << 30;
    result.right = result.bottom = 0;
    for (size_t c : cells) {
        if (a[c] == b[c])
            continue;
        const int x = int(c % size_t(columns)) * kCell, y = int(c / size_t(columns)) * kCell;
        result.left = std::min(result.left, x);
        result.top = std::min(result.top, y);
        result.right = std::max(result.right, x + kCell);
        result.bottom = std::max(result.bottom, y + kCell);
    }
}

// One key: the time from the press to the last grab that changed the region.
StepResult Step(ScreenGrabber& screen, FakeKeyEvent fakeKey, unsigned int keycode, const Options& options,
                const std::vector<size_t>& cells, std::vector<double>& intervals)
{
    screen.Grab();
    std::vector<uint32_t> previous = CellHashes(screen);
    const Clock::time_point start = Clock::now();
    fakeKey(screen.XDisplay(), keycode, True, CurrentTime);
    fakeKey(screen.XDisplay(), keycode, False, CurrentTime);
    XFlush(screen.XDisplay());
    StepResult result;
    Clock::time_point lastChange = start, lastGrab = start;
    for (;;) {
        screen.Grab();
        const Clock::time_point end = Clock::now();
        intervals.push_back(MsBetween(lastGrab, end));
        lastGrab = end;
        std::vector<uint32_t> cellsNow = CellHashes(screen);
        if (Differ(cellsNow, previous, cells)) {
            if (options.changes)
                ChangedBox(cellsNow, previous, cells, (screen.Width() + kCell - 1) / kCell, result);
            lastChange = end;
            result.changed = true;
            previous.swap(cellsNow);
        }
        if (MsBetween(lastChange, end) >= options.settleMs && (result.changed || MsBetween(start, end) >= options.settleMs))
            break;
        if (MsBetween(start, end) >= options.timeoutMs)
            break;
    }
    result.ms = MsBetween(start, lastChange);
    return result;
}

double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--keys N] [--settle-ms N] [--timeout-ms N] [--region WxH+X+Y] [--changes] [--back]\n",
                     argv[0]);
        return 2;
    }
    ScreenGrabber screen;
    if (!screen.Open() || !screen.Grab()) {
        std::fprintf(stderr, "no X display with shared-memory images\n");
        return 2;
    }
    const FakeKeyEvent fakeKey = LoadFakeKeyEvent();
    if (!fakeKey) {
        std::fprintf(stderr, "no XTest (libXtst.so.6)\n");
        return 2;
    }
    const unsigned int pageDown = XKeysymToKeycode(screen.XDisplay(), XK_Next);
    const std::vector<size_t> cells = RegionCells(screen, options);
    std::vector<double> times, intervals;
    int unchanged = 0;
    if (options.back) {
        for (int i = 0; i < options.keys; ++i)
            Step(screen, fakeKey, pageDown, options, cells, intervals);
        intervals.clear();
    }
    const unsigned int keycode = options.back ? XKeysymToKeycode(screen.XDisplay(), XK_Prior) : pageDown;
    for (int i = 0; i < options.keys; ++i) {
        const StepResult step = Step(screen, fakeKey, keycode, options, cells, intervals);
        if (!step.changed) {
            ++unchanged;
            continue;
        }
        times.push_back(step.ms);
        if (options.changes)
            std::printf("step %d ms %.1f last-change %dx%d+%d+%d\n", i + 1, step.ms, step.right - step.left,
                        step.bottom - step.top, step.left, step.top);
    }
    if (times.empty()) {
        std::fprintf(stderr, "no key changed the screen\n");
        return 1;
    }
    std::printf("paging-ms median %.1f p95 %.1f max %.1f steps %zu unchanged %d grab-interval-ms %.2f\n",
                Percentile(times, 0.5), Percentile(times, 0.95), Percentile(times, 1.0), times.size(), unchanged,
                Percentile(intervals, 0.5));
    return 0;
}
