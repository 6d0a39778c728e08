// Launch-to-first-page stopwatch for any PDF reader on an X display.
//
//   orvend-first-page-watch [--settle-ms N] [--timeout-ms N] [--save FILE.ppm] [--changes] -- COMMAND [ARGS...]
//
// Grabs the whole screen through shared memory (MIT-SHM, about a millisecond for 1600 x 1000
// under Xvfb) in a tight loop, starts COMMAND, and keeps grabbing until the screen has not changed
// for --settle-ms (1500) or --timeout-ms (15000) passed. The first page is then found in the last
// picture: the bounding box of the largest connected area of white pixels (the page's paper;
// text and figures are holes in it, the reader's ground and chrome are not white around it). The
// first page was fully on screen at the first grab from which that area never changed again: the
// figure printed is the time from just before the start of COMMAND to the end of that grab (an
// upper bound; the grab before it, at most one grab interval earlier, still showed something
// else). The program is then ended (SIGTERM, SIGKILL after 3 s) and waited for.
//
// Prints one line: first-page-ms, the page rectangle, the number of grabs, their median interval.
// Exit status 0 on a measurement, 1 when no page was found or the program ended early, 2 for a
// wrong command line or no display. Never a pass/fail test.
#include "XScreenGrabber.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Options {
    int settleMs = 1500;
    int timeoutMs = 15000;
    const char* save = nullptr;
    bool changes = false;
    char** command = nullptr;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--"))
            return i + 1 < argc && (options.command = argv + i + 1);
        if (!std::strcmp(argv[i], "--changes")) {
            options.changes = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        if (!std::strcmp(argv[i], "--settle-ms"))
            options.settleMs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--timeout-ms"))
            options.timeoutMs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--save"))
            options.save = argv[++i];
        else
            return false;
    }
    return false;
}

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    long area = 0;  // white pixels in the component
};

// The largest 4-connected area of white pixels and its bounding box.
Rect LargestWhiteArea(const ScreenGrabber& screen)
{
    const int w = screen.Width(), h = screen.Height();
    std::vector<uint8_t> seen(size_t(w) * h, 0);
    std::vector<int> stack;
    Rect best;
    for (int start = 0; start < w * h; ++start) {
        if (seen[size_t(start)] || screen.Pixel(start % w, start / w) != 0xFFFFFF)
            continue;
        Rect r{start % w, start / w, start % w + 1, start / w + 1, 0};
        stack.assign(1, start);
        seen[size_t(start)] = 1;
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % w, y = at / w;
            ++r.area;
            r.left = std::min(r.left, x);
            r.right = std::max(r.right, x + 1);
            r.top = std::min(r.top, y);
            r.bottom = std::max(r.bottom, y + 1);
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h)
                    continue;
                const int index = n[1] * w + n[0];
                if (!seen[size_t(index)] && screen.Pixel(n[0], n[1]) == 0xFFFFFF) {
                    seen[size_t(index)] = 1;
                    stack.push_back(index);
                }
            }
        }
        if (r.area > best.area)
            best = r;
    }
    return best;
}

// Whether the box holds anything but white: a page with its text, not blank paper.
bool HasInk(const ScreenGrabber& screen, const Rect& box)
{
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (screen.Pixel(x, y) != 0xFFFFFF)
                return true;
    return false;
}

void SavePpm(const ScreenGrabber& screen, const char* path)
{
    FILE* out = std::fopen(path, "wb");
    if (!out)
        return;
    std::fprintf(out, "P6\n%d %d\n255\n", screen.Width(), screen.Height());
    for (int y = 0; y < screen.Height(); ++y)
        for (int x = 0; x < screen.Width(); ++x) {
            const uint32_t p = screen.Pixel(x, y);
            const unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
            std::fwrite(rgb, 1, 3, out);
        }
    std::fclose(out);
}

void EndProgram(pid_t child)
{
    if (waitpid(child, nullptr, WNOHANG) == child)
        return;
    kill(child, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(child, nullptr, WNOHANG) == child)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

struct GrabRecord {
    Clock::time_point end;
    std::vector<uint32_t> cells;
};

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--settle-ms N] [--timeout-ms N] [--save FILE.ppm] [--changes] -- COMMAND [ARGS...]\n",
                     argv[0]);
        return 2;
    }
    ScreenGrabber screen;
    if (!screen.Open() || !screen.Grab()) {
        std::fprintf(stderr, "no X display with shared-memory images\n");
        return 2;
    }
    const std::vector<uint32_t> baseline = CellHashes(screen);
    std::vector<GrabRecord> grabs;
    grabs.reserve(8192);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(options.command[0], options.command);
        std::perror(options.command[0]);
        _exit(127);
    }
    Clock::time_point lastChange = start;
    bool changed = false, ended = false;
    for (;;) {
        screen.Grab();
        GrabRecord record{Clock::now(), CellHashes(screen)};
        const std::vector<uint32_t>& previous = grabs.empty() ? baseline : grabs.back().cells;
        if (record.cells != previous) {
            lastChange = record.end;
            changed = true;
        }
        grabs.push_back(std::move(record));
        const double now = MsBetween(start, Clock::now());
        if ((changed && MsBetween(lastChange, Clock::now()) >= options.settleMs) || now >= options.timeoutMs)
            break;
        if (waitpid(child, nullptr, WNOHANG) == child) {
            ended = true;
            break;
        }
    }
    if (options.save)
        SavePpm(screen, options.save);
    if (!ended)
        EndProgram(child);
    if (ended) {
        std::fprintf(stderr, "%s ended before its window settled\n", options.command[0]);
        return 1;
    }

    const Rect page = LargestWhiteArea(screen);
    if (page.area < long(screen.Width()) * screen.Height() / 20 || !HasInk(screen, page)) {
        std::fprintf(stderr, "no page found on the screen (largest white area %ld pixels)\n", page.area);
        return 1;
    }
    // The cells of the page's box; the first grab from which none of them changed again.
    const int columns = (screen.Width() + kCell - 1) / kCell;
    std::vector<size_t> pageCells;
    for (int row = (page.top + kCell - 1) / kCell; row < page.bottom / kCell; ++row)
        for (int column = (page.left + kCell - 1) / kCell; column < page.right / kCell; ++column)
            pageCells.push_back(size_t(row) * columns + column);
    const std::vector<uint32_t>& last = grabs.back().cells;
    size_t first = grabs.size() - 1;
    while (first > 0) {
        const std::vector<uint32_t>& earlier = grabs[first - 1].cells;
        const bool same =
            std::all_of(pageCells.begin(), pageCells.end(), [&](size_t c) { return earlier[c] == last[c]; });
        if (!same)
            break;
        --first;
    }
    if (options.changes) {
        // Every grab that changed the page's box: what the reader showed on its way there.
        for (size_t i = 0; i < grabs.size(); ++i) {
            const std::vector<uint32_t>& before = i ? grabs[i - 1].cells : baseline;
            long changedCells = 0;
            Rect box{screen.Width(), screen.Height(), 0, 0, 0};
            for (size_t c : pageCells) {
                if (grabs[i].cells[c] == before[c])
                    continue;
                ++changedCells;
                const int x = int(c % columns) * kCell, y = int(c / columns) * kCell;
                box = Rect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + kCell),
                           std::max(box.bottom, y + kCell), 0};
            }
            if (changedCells)
                std::printf("page box changed at %.1f ms: %ld of %zu cells, within %dx%d+%d+%d\n",
                            MsBetween(start, grabs[i].end), changedCells, pageCells.size(), box.right - box.left,
                            box.bottom - box.top, box.left, box.top);
        }
    }
    std::vector<double> intervals;
    for (size_t i = 1; i < grabs.size(); ++i)
        intervals.push_back(MsBetween(grabs[i - 1].end, grabs[i].end));
    std::sort(intervals.begin(), intervals.end());
    const double medianInterval = intervals.empty() ? 0 : intervals[intervals.size() / 2];
    std::printf("first-page-ms %.1f page %dx%d+%d+%d grabs %zu grab-interval-ms %.2f\n",
                MsBetween(start, grabs[first].end), page.right - page.left, page.bottom - page.top, page.left, page.top,
                grabs.size(), medianInterval);
    return 0;
}
