/*
 * Shows a small floating card of four buttons beside an annotation: copy, delete, note and
 * properties. SetAnnot stores the annotation and lays out the buttons; showing the card starts the
 * rules that hide it again, and hiding stops them. Each button first hides the card, then fetches
 * the annotation afresh through m_ref and does nothing if it is gone. Copying an item and deleting
 * go through m_operation, notes through m_openNote, and properties through one of three panes made
 * on first use.
 */
#include "annotations/panes/AnnotActionPane.h"

#include <QPainter>

#include "annotations/panes/AnnotColorPane.h"
#include "annotations/panes/AnnotLinePane.h"
#include "annotations/panes/AnnotShapePane.h"
#include "annotations/panes/PaneCard.h"
#include "annotations/panes/PaneHideRules.h"
#include "services/LangService.h"
#include "contracts/IAnnotOperation.h"
#include "contracts/IDocItem.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_TextPage.h"
#include "uikit/IconTextButton.h"
#include "uikit/SkinImageCache.h"

namespace {

constexpr int kIconSide = 24;
constexpr int kButtonSide = 32;
constexpr int kButtonGap = 4;
constexpr int kPadding = 8;
constexpr int kSeparatorWidth = 9;
// How far from a markup's end a character may lie and still be the one it marks (page units).
constexpr float kMarkupTolerance = 20.0f;

// The three bytes of each grey are equal, so the order of red and blue does not matter here.
constexpr ColorRef kButtonNormal = 0xF0F0F0;
constexpr ColorRef kButtonHover = 0xDCDCDC;

const QColor kCardGrey(0xEB, 0xEB, 0xEB);
const QColor kBodyGrey(240, 240, 240);
const QColor kBodyOutline(228, 228, 228);
const QColor kSeparatorGrey(0xE8, 0xE8, 0xE8);

// A range test, so it depends on the numeric order of the constants: each kind numbered from
// highlight to caret counts as markup.
bool IsMarkup(int kind)
{
    return kind >= PD_ANNOT_HIGHLIGHT && kind <= PD_ANNOT_CARET;
}

// The document's selected item of the annotation, searched from the first or from the last.
IDocItem* SelectedItemOf(IDocument* document, IPD_Annot* annot, bool fromLast)
{
    // Without a document the count is 0 and the result is null, so callers need not check the
    // document first.
    const int count = document ? document->GetSelectionCount() : 0;
    for (int n = 0; n < count; ++n) {
        // With three items selected, fromLast visits 2, 1, 0 instead of 0, 1, 2.
        IDocItem* item = document->GetSelection(fromLast ? count - 1 - n : n);
        if (item && item->GetTypeName() == QLatin1String("Annot") && item->GetObject() == annot)
            return item;
    }
    return nullptr;
}

}  // namespace

CAnnotActionPane::CAnnotActionPane(const CAnnotServices& services, QWidget* viewWindow)
    : QWidget(viewWindow), m_services(services)
{
    setMouseTracking(true);
    m_rules = new CPaneHideRules(this);
    m_rules->SetHideOverToolPane(true);
    // The rules ask this while the card is up, so it can go away once the annotation no longer
    // exists.
    m_rules->SetSubjectAlive([this] { return m_ref.Annot() != nullptr; });
    hide();
}

CAnnotActionPane::~CAnnotActionPane()
{
    // The panes are children of the view window, not of this one, so they must be deleted here.
    // Should the view have destroyed one already, its QPointer is null and the delete does
    // nothing.
    for (auto& pane : m_panes)
        delete pane.data();
}

void CAnnotActionPane::SetAnnot(IPage* page, IPD_Annot* annot)
{
    // The reference must be set first: both the view given to the rules and the icons chosen in
    // Build come from it.
    m_ref = CAnnotRef(page, annot);
    m_rules->SetView(m_ref.View(), false);
    Build();
}

// The result picks the property pane: 1 colour, 2 line, 3 shape. 0 means the kind has none, and
// the properties button then only hides the card.
int CAnnotActionPane::PaneKindOf(int annotKind)
{
    switch (annotKind) {
    case PD_ANNOT_TEXT:
    case PD_ANNOT_HIGHLIGHT:
    case PD_ANNOT_UNDERLINE:
    case PD_ANNOT_STRIKE_OUT:
    case PD_ANNOT_CARET: return 1;
    case PD_ANNOT_LINE:
    case PD_ANNOT_POLYLINE:
    case PD_ANNOT_INK: return 2;
    case PD_ANNOT_SQUARE:
    case PD_ANNOT_CIRCLE:
    case PD_ANNOT_POLYGON: return 3;
    default: return 0;
    }
}

QString CAnnotActionPane::IconPathFor(int button, bool markup) const
{
    switch (button) {
    case kCopy: return SkinPath(QStringLiteral("AnnotEdit\\AnnotPane_Copy.pdf"));
    case kDelete: return SkinPath(QStringLiteral("AnnotEdit\\AnnotPane_Delete.pdf"));
    case kNote: return SkinPath(QStringLiteral("AnnotEdit\\AnnotPane_Popup.pdf"));
    default:
        return SkinPath(markup ? QStringLiteral("AnnotEdit\\AnnotPane_Color.pdf")
                               : QStringLiteral("AnnotEdit\\AnnotPane_Property.pdf"));
    }
}

// Runs again for each SetAnnot. Buttons are created and connected once, or a click would act
// several times; icons, tooltips and positions are renewed each time.
void CAnnotActionPane::Build()
{
    IPD_Annot* annot = m_ref.Annot();
    const bool markup = annot && IsMarkup(annot->GetSubtype());
    // Tooltip string ids (section "OrvendPDF"): copy text / copy, delete, add note, properties.
    const unsigned tips[kButtonCount] = {markup ? 34280u : 34281u, 34282u, 34283u, 34284u};
    int x = PaneCard::kShadow + kPadding;
    const int y = PaneCard::kShadow + kPadding;
    for (int i = 0; i < kButtonCount; ++i) {
        if (!m_buttons[i]) {
            m_buttons[i] = new CIconTextButton(this);
            m_buttons[i]->setFocusPolicy(Qt::NoFocus);
            m_buttons[i]->SetIconSize(kIconSide, kIconSide);
            m_buttons[i]->SetBkColors(kButtonNormal, kButtonHover, kButtonHover);
            m_buttons[i]->SetGroundColor(kButtonNormal);
            connect(m_buttons[i], &QPushButton::clicked, this, [this, i] {
                switch (i) {
                case kCopy: CopyMarkedText(); break;
                case kDelete: DeleteAnnot(); break;
                case kNote: OpenNote(); break;
                default: OnProperties(); break;
                }
            });
        }
        m_buttons[i]->SetIcon(IconPathFor(i, markup));
        m_buttons[i]->setToolTip(LoadLangString("OrvendPDF", tips[i]));
        if (i == kNote) {
            // Centres the separator between the delete and note buttons. With the first button at
            // x0, x is x0 + 72 here: the line goes to x0 + 74 and the note button to x0 + 81,
            // while the delete button ends at x0 + 68.
            m_separatorX = x + kSeparatorWidth / 2 - kButtonGap / 2;
            x += kSeparatorWidth;
        }
        m_buttons[i]->setGeometry(x, y, kButtonSide, kButtonSide);
        x += kButtonSide + kButtonGap;
    }
    // x has already moved one gap past the last button, so that gap is taken off again. Without
    // the shadow on both sides the card is 165 by 48 pixels.
    setFixedSize(x - kButtonGap + kPadding + PaneCard::kShadow, y + kButtonSide + kPadding + PaneCard::kShadow);
}

void CAnnotActionPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Puts the card above its sibling widgets in the view.
    raise();
    m_rules->Start();
}

void CAnnotActionPane::hideEvent(QHideEvent* event)
{
    m_rules->Stop();
    QWidget::hideEvent(event);
}

void CAnnotActionPane::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect client = rect();
    const int shadow = PaneCard::kShadow;
    PaneCard::FillRounded(painter, QRectF(client.adjusted(shadow + 1, shadow + 1, -shadow - 1, -shadow - 1)), 21, 21,
                          kCardGrey);
    PaneCard::DrawRoundRectPath(painter, QRectF(client.adjusted(shadow, shadow, -shadow, -shadow)), kBodyOutline, 2.0f,
                                true, kBodyGrey);
    painter.setPen(kSeparatorGrey);
    // drawLine includes both end points, so the -1 makes the line exactly as tall as a button.
    painter.drawLine(m_separatorX, shadow + kPadding, m_separatorX, shadow + kPadding + kButtonSide - 1);
    PaneCard::DrawShadow(painter, client);
}

// ---------------------------------------------------------------- the buttons

void CAnnotActionPane::CopyMarkedText()
{
    hide();
    IPD_Annot* annot = m_ref.Annot();
    IPage* page = m_ref.Page();
    if (!annot || !page)
        return;
    const int kind = annot->GetSubtype();
    // These kinds copy the text they mark; the others are copied as annotation items below.
    if (kind >= PD_ANNOT_HIGHLIGHT && kind <= PD_ANNOT_STRIKE_OUT) {
        // The characters under the markup's first and last points.
        PointF first{}, last{};
        IPD_TextPage* text = page->GetTextPage();
        if (!text || !annot->GetMarkupEnds(&first, &last))
            return;
        if (!text->IsLoaded())
            text->Load();
        const int from = text->GetCharIndexAtPos(first, kMarkupTolerance, kMarkupTolerance);
        const int to = text->GetCharIndexAtPos(last, kMarkupTolerance, kMarkupTolerance);
        // A negative index means that no character lies near enough to that end, and nothing is
        // copied.
        if (from < 0 || to < 0)
            return;
        const char* marked = text->GetTextRange(from, to);
        if (IPageView* view = page->GetView(); view && marked && *marked)
            view->CopyTextToClipboard(QString::fromUtf8(marked));
        // Text markup stops here even when no text was found, rather than being copied as an item.
        return;
    }
    IDocument* document = page->GetDocument();
    if (IDocItem* item = m_operation ? SelectedItemOf(document, annot, false) : nullptr)
        m_operation->Copy(document, item);
}

void CAnnotActionPane::DeleteAnnot()
{
    hide();
    IPD_Annot* annot = m_ref.Annot();
    IPage* page = m_ref.Page();
    if (!annot || !page || !m_operation)
        return;
    IDocument* document = page->GetDocument();
    // Only an annotation that is in the document's selection can be deleted from here, as the
    // operation takes the selected item and not the annotation itself.
    if (IDocItem* item = SelectedItemOf(document, annot, true))
        m_operation->Delete(document, item);
}

void CAnnotActionPane::OpenNote()
{
    hide();
    IPD_Annot* annot = m_ref.Annot();
    if (annot && m_openNote)
        m_openNote(m_ref.Page(), annot);
}

CAnnotPropertyPane* CAnnotActionPane::PaneFor(int paneKind, IPage* page, IPD_Annot* annot)
{
    // A reference to the slot, so the assignments below fill the cache. paneKind must be 1 to 3
    // and annot must not be null; OnProperties checks both. A pane destroyed along with its parent
    // reads as null and is made anew.
    QPointer<CAnnotPropertyPane>& pane = m_panes[paneKind - 1];
    if (!pane) {
        const int kind = annot->GetSubtype();
        QWidget* parent = parentWidget();
        const auto mode = CAnnotPropertyPane::Mode::Annot;
        if (paneKind == 1)
            pane = new CAnnotColorPane(m_services, kind, mode, parent);
        else if (paneKind == 2)
            pane = new CAnnotLinePane(m_services, kind, mode, parent);
        else
            pane = new CAnnotShapePane(m_services, kind, mode, parent);
    }
    // A pane once made keeps the annotation it was made for, as long as the action pane does.
    if (!pane->Ref().IsSet())
        pane->SetAnnot(page, annot);
    return pane;
}

void CAnnotActionPane::OnProperties()
{
    const QRect place = geometry();
    hide();
    IPD_Annot* annot = m_ref.Annot();
    IPage* page = m_ref.Page();
    const int paneKind = annot ? PaneKindOf(annot->GetSubtype()) : 0;
    if (!paneKind)
        return;
    CAnnotPropertyPane* pane = PaneFor(paneKind, page, annot);
    // Its top-left corner where the action pane's was, inside the view.
    QPoint at = place.topLeft();
    if (QWidget* parent = parentWidget()) {
        // The pane and the card share a parent, so the position needs no mapping. In a view 800
        // wide, a pane 300 wide asked for at 650 moves to 500. If the view is only 200 wide the
        // limit is -100, and the outer max gives 0, keeping the left edge in sight.
        at.setX(std::max(0, std::min(at.x(), parent->width() - pane->width())));
        at.setY(std::max(0, std::min(at.y(), parent->height() - pane->height())));
    }
    pane->move(at);
    pane->show();
    pane->raise();
    m_shownPane = pane;
}
