#include "engine/ParsedObjectCache.h"

#include "engine/UnsavedChanges.h"

#include <algorithm>
#include <new>
#include <vector>

namespace orvend::engine {
namespace {

// The document is its file as read, so that whatever is dropped can be read again unchanged.
bool IsItsFile(fz_context* ctx, pdf_document* doc)
{
    if (!doc->file || doc->repair_attempted || doc->repair_in_progress || doc->save_in_progress ||
        doc->local_xref_nesting > 0)
        return false;
    return !HasUnsavedChanges(ctx, doc);
}

// Entries of the table per page done with between two sweeps.
constexpr int kEntriesPerPage = 4096;
// Sweeps between two that also drop what was read out of compressed object streams.
constexpr int kSweepsPerObjectStreamSweep = 8;

// Notes that the object is dropped now; whether it was dropped by an earlier sweep already, and so
// was read again since: then it is one that pages share (a font's encoding, a resources
// dictionary every page names), and it stays for the handle's life instead of being parsed again
// for every page. An object read for one page only goes at the first sweep, as before.
// The vector is sized to the table before the sweep (no allocation inside MuPDF's try).
bool WasDroppedBefore(std::vector<bool>& dropped, int number)
{
    if (number < 0 || static_cast<size_t>(number) >= dropped.size())
        return false;
    if (dropped[number])
        return true;
    dropped[number] = true;
    return false;
}

bool KeepsFont(const ParsedObjectCache::Pace* pace)
{
    return pace && pace->keepFonts && pace->fontsKept < ParsedObjectCache::kKeptFonts;
}

// One pass over the table. The page tree's nodes parsed so far are marked as kept: MuPDF finds a
// page by walking the tree and reading the type of every kid before it, so in a flat tree (one
// /Kids array for the whole book, as MuPDF and many simple producers write) finding page n parses
// the dictionaries of all pages before it, and dropping them would have every page read again
// parse them again (5 to 8 ms a page near the end of a book of 2,000 pages instead of 0.3 ms, and
// a loop over the pages quadratic). So are font dictionaries when the pace keeps them. Every
// other entry not marked whose one reference is the table's own and whose stream was not
// replaced in memory is dropped (as pdf_clear_xref_to_mark does), those read out of an object
// stream only when objectStreams says so.
void Sweep(fz_context* ctx, pdf_document* doc, bool objectStreams, ParsedObjectCache::Pace* pace,
           std::vector<bool>* dropped)
{
    for (int section = 0; section < doc->num_xref_sections; ++section)
        for (pdf_xref_subsec* sub = doc->xref_sections[section].subsec; sub; sub = sub->next)
            for (int at = 0; at < sub->len; ++at) {
                pdf_xref_entry& entry = sub->table[at];
                const int number = sub->start + at;
                if (!entry.obj || entry.marked)
                    continue;
                if (pdf_is_dict(ctx, entry.obj)) {
                    pdf_obj* type = pdf_dict_get(ctx, entry.obj, PDF_NAME(Type));
                    if (pdf_name_eq(ctx, type, PDF_NAME(Page)) || pdf_name_eq(ctx, type, PDF_NAME(Pages))) {
                        entry.marked = 1;
                        continue;
                    }
                    if (KeepsFont(pace) && pdf_name_eq(ctx, type, PDF_NAME(Font))) {
                        entry.marked = 1;
                        ++pace->fontsKept;
                        continue;
                    }
                }
                if (entry.stm_buf || pdf_obj_refs(ctx, entry.obj) != 1 || (entry.type == 'o' && !objectStreams))
                    continue;
                if (dropped && WasDroppedBefore(*dropped, number)) {
                    entry.marked = 1;
                    continue;
                }
                pdf_drop_obj(ctx, entry.obj);
                entry.obj = nullptr;
            }
}

// Whether the pace says to sweep now, and whether to drop what object streams held too.
bool SweepDue(fz_context* ctx, pdf_document* doc, ParsedObjectCache::Pace* pace, bool* objectStreams)
{
    *objectStreams = true;
    if (!pace)
        return true;
    const int pagesPerSweep = 1 + pdf_xref_len(ctx, doc) / kEntriesPerPage;
    if (++pace->pagesSinceSweep < pagesPerSweep)
        return false;
    pace->pagesSinceSweep = 0;
    *objectStreams = ++pace->sweepsSinceObjectStreams >= kSweepsPerObjectStreamSweep;
    if (*objectStreams)
        pace->sweepsSinceObjectStreams = 0;
    return true;
}

// The object numbers of the pages open on the handle, sorted; false when they could not be listed.
bool OpenPageNumbers(fz_context* ctx, pdf_document* doc, std::vector<int>* numbers)
{
    bool listed = true;
    fz_lock(ctx, FZ_LOCK_ALLOC);
    try {
        for (fz_page* page = doc->super.open; page; page = page->next)
            numbers->push_back(pdf_to_num(ctx, reinterpret_cast<pdf_page*>(page)->obj));
    } catch (const std::bad_alloc&) {
        listed = false;
    }
    fz_unlock(ctx, FZ_LOCK_ALLOC);
    std::sort(numbers->begin(), numbers->end());
    return listed;
}

bool DropsClosedPage(fz_context* ctx, pdf_xref_entry& entry, int number, const std::vector<int>& open)
{
    if (!entry.obj || entry.stm_buf || pdf_obj_refs(ctx, entry.obj) != 1 || !pdf_is_dict(ctx, entry.obj) ||
        !pdf_name_eq(ctx, pdf_dict_get(ctx, entry.obj, PDF_NAME(Type)), PDF_NAME(Page)) ||
        std::binary_search(open.begin(), open.end(), number))
        return false;
    pdf_drop_obj(ctx, entry.obj);
    entry.obj = nullptr;
    entry.marked = 0;
    return true;
}

}  // namespace

bool ParsedObjectCache::DropClosedPages(fz_context* ctx, pdf_document* doc)
{
    if (!ctx || !doc || !IsItsFile(ctx, doc))
        return false;
    std::vector<int> open;
    if (!OpenPageNumbers(ctx, doc, &open))
        return false;
    volatile bool dropped = false;  // set inside fz_try, read after its longjmp
    fz_try(ctx)
    {
        for (int section = 0; section < doc->num_xref_sections; ++section)
            for (pdf_xref_subsec* sub = doc->xref_sections[section].subsec; sub; sub = sub->next)
                for (int at = 0; at < sub->len; ++at)
                    dropped = DropsClosedPage(ctx, sub->table[at], sub->start + at, open) || dropped;
    }
    fz_catch(ctx)
    {
        return false;
    }
    return dropped;
}

void ParsedObjectCache::KeepParsedSoFar(fz_context* ctx, pdf_document* doc)
{
    if (ctx && doc)
        pdf_mark_xref(ctx, doc);
}

bool ParsedObjectCache::DropUnheld(fz_context* ctx, pdf_document* doc, Pace* pace)
{
    if (!ctx || !doc || !IsItsFile(ctx, doc))
        return false;
    bool objectStreams = true;
    if (!SweepDue(ctx, doc, pace, &objectStreams))
        return false;
    std::vector<bool>* dropped = pace ? &pace->dropped : nullptr;
    if (dropped) {
        try {
            dropped->resize(std::max(dropped->size(), static_cast<size_t>(std::max(pdf_xref_len(ctx, doc), 0))));
        } catch (const std::bad_alloc&) {
            dropped = nullptr;  // swept as without a pace
        }
    }
    fz_try(ctx)
    {
        Sweep(ctx, doc, objectStreams, pace, dropped);
    }
    fz_catch(ctx)
    {
        return false;
    }
    return true;
}

size_t ParsedObjectCache::Count(pdf_document* doc)
{
    size_t count = 0;
    for (int section = 0; doc && section < doc->num_xref_sections; ++section)
        for (const pdf_xref_subsec* sub = doc->xref_sections[section].subsec; sub; sub = sub->next)
            for (int entry = 0; entry < sub->len; ++entry)
                if (sub->table[entry].obj)
                    ++count;
    return count;
}

}  // namespace orvend::engine
