/*
 * Turns a text selection into a markup annotation on the page. Make creates the annotation, sets
 * its look and identity, then sends the selected range through CollectLineRects and QuadPoints to
 * get its quads, and last adds the popup note and the undo record. The order matters: the undo
 * record takes the handles of both annotations, so it is built after them. SelectWithHandler is a
 * separate step for the caller.
 */
#include "document/tools/SelectTextMarkup.h"

#include <QString>
#include <QUuid>

#include <algorithm>

#include "services/PdfDate.h"
#include "contracts/IAnnotHandler.h"
#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "contracts/IPage.h"
#include "contracts/IUndoManager.h"
#include "document/undo/AnnotAddUndo.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_TextPage.h"

namespace {

constexpr int kPrintFlag = 4;
// Room of a markup's popup note beside the text, in points.
constexpr float kPopupWidth = 180.0f;
constexpr float kPopupHeight = 120.0f;

QByteArray NewUuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toUtf8();
}

QByteArray UserName()
{
    // LOGNAME stands in when USER is unset or empty; with neither, the name is empty.
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name.toUtf8();
}

// The popup note of a new markup, beside it at the page's right and linked both ways.
IPD_Annot* CreatePopupAnnot(IPD_AnnotList* list, IPD_Annot* parent)
{
    IPD_Annot* popup = list->CreateAnnot(PD_ANNOT_POPUP);
    if (!popup)
        return nullptr;
    const FloatRect r = parent->GetRect();
    // Page y grows upwards: for a markup with right 300 and top 700 the note spans 300 to 480
    // across and 580 to 700 in height.
    popup->SetRect(FloatRect{r.right, r.top - kPopupHeight, r.right + kPopupWidth, r.top});
    popup->SetPopupParent(parent);
    parent->SetPopup(popup);
    return popup;
}

}  // namespace

int CSelectTextMarkup::DefaultColor(int kind)
{
    // Red is the low byte: 0x008000 is green, 0x0000FF red, and the default 0x36EEFF yellow (red
    // FF, green EE, blue 36).
    switch (kind) {
    case PD_ANNOT_UNDERLINE: return 0x008000;
    case PD_ANNOT_SQUIGGLY: return 0x3636EF;
    case PD_ANNOT_STRIKE_OUT: return 0x0000FF;
    default: return 0x36EEFF;
    }
}

std::vector<FloatRect> CSelectTextMarkup::CollectLineRects(IPD_TextPage* textPage, int from, int to)
{
    std::vector<FloatRect> lines;
    // The range is given only here; GetRangeRect then reads by index alone, so this call must come
    // first.
    const int count = textPage ? textPage->CountRangeRects(from, to) : 0;
    bool open = false;
    FloatRect box;
    for (int i = 0; i < count; ++i) {
        FloatRect r;
        if (textPage->GetRangeRect(i, &r) != 0)
            continue;
        if (!open) {
            box = r;
            open = true;
            continue;
        }
        // For a rectangle from 680 to 690 the limit is 695: a box with its bottom at 700 is closed
        // and a new line starts, one at 692 is not.
        const bool below = box.bottom > r.top + (r.top - r.bottom) / 2;
        // Allows an overlap of 2: with the box ending at 300, a piece starting at 298.5 can still
        // join, one starting at 72 begins a new line.
        const bool wrapsLeft = box.right - 2 > r.left;
        if (below || wrapsLeft) {
            lines.push_back(box);
            box = r;
            continue;
        }
        box.left = std::min(box.left, r.left);
        box.bottom = std::min(box.bottom, r.bottom);
        box.right = std::max(box.right, r.right);
        box.top = std::max(box.top, r.top);
    }
    // The last box has no successor to push it out of the loop.
    if (open)
        lines.push_back(box);
    return lines;
}

std::vector<PointF> CSelectTextMarkup::QuadPoints(const std::vector<FloatRect>& lines)
{
    std::vector<PointF> points;
    points.reserve(lines.size() * 4);
    for (const FloatRect& r : lines) {
        // The corners run in a Z, not round the outline; another order would twist the quad.
        points.push_back({r.left, r.top});
        points.push_back({r.right, r.top});
        points.push_back({r.left, r.bottom});
        points.push_back({r.right, r.bottom});
    }
    return points;
}

IPD_Annot* CSelectTextMarkup::Make(IPage* page, int kind)
{
    IPD_TextPage* textPage = page ? page->GetTextPage() : nullptr;
    if (!textPage)
        return nullptr;
    if (!textPage->IsLoaded())
        textPage->Load();
    IPD_AnnotList* list = page->GetAnnotList();
    IPD_Annot* annot = list ? list->CreateAnnot(kind) : nullptr;
    if (!annot)
        return nullptr;

    annot->SetFlags(kPrintFlag);
    annot->SetColor(DefaultColor(kind));
    annot->SetBorderWidth(1);
    annot->SetBorderStyle(0);
    annot->SetOpacity(1.0f);
    annot->SetAuthor(UserName().constData());
    annot->SetName(NewUuidText().constData());
    // One string serves both dates, so that they agree exactly.
    const QByteArray now = CPdfDate().Format().toUtf8();
    annot->SetDate(now.constData(), 0);
    annot->SetDate(now.constData(), 1);

    int from = -1, to = -1;
    page->GetTextSelection(&from, &to);
    if (from >= 0 && to >= 0) {
        const std::vector<PointF> points = QuadPoints(CollectLineRects(textPage, from, to));
        if (!points.empty())
            annot->SetPoints(points.data(), static_cast<int>(points.size()), 0);
    }
    annot->UpdateAppearance();

    IDocument* document = page->GetDocument();
    if (document)
        document->SetModified(1);
    IPD_Annot* popup = CreatePopupAnnot(list, annot);

    // Every new markup can be undone, whether or not it lies on the view's current page.
    IPD_Page* enginePage = page->GetEnginePage();
    // A handle of 0 tells the record that no popup was made.
    if (document && enginePage)
        document->GetUndoManager()->Add(new CAnnotAddUndo(document, page->GetIndex(), enginePage->GetHandle(),
                                                          annot->GetHandle(), popup ? popup->GetHandle() : 0));
    return annot;
}

void CSelectTextMarkup::SelectWithHandler(IHost* host, IPage* page, IPD_Annot* annot)
{
    IAnnotHandler* handler = host ? host->GetAnnotHandlerByType(annot->GetSubtype()) : nullptr;
    if (handler)
        handler->SelectAnnot(page, annot, 1);
}
