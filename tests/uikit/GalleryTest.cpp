// Renders every control of the kit in each of its states into one picture,
// <build>/uikit-gallery.png, for people to look at, and checks that the pictures are really
// drawn (no blank cells). A new control gets a row by adding one function to Rows().
#include "TestIconFiles.h"
#include "WidgetEvents.h"

#include "uikit/CardStatic.h"
#include "uikit/ColorDotElement.h"
#include "uikit/ColorPickerPopup.h"
#include "uikit/ColorSwatchButton.h"
#include "uikit/DrawingHelpers.h"
#include "uikit/DropDownBox.h"
#include "uikit/FilePathStatic.h"
#include "uikit/FlatEdit.h"
#include "uikit/GradientButton.h"
#include "uikit/GradientProgressBar.h"
#include "uikit/IconButton.h"
#include "uikit/IconTextButton.h"
#include "uikit/IconTextStatic.h"
#include "uikit/ImageButton.h"
#include "uikit/LinkButton.h"
#include "uikit/LoadingWnd.h"
#include "uikit/MaskWnd.h"
#include "uikit/MyComboBox.h"
#include "uikit/NumberEdit.h"
#include "uikit/OrvEdt_Slider.h"
#include "uikit/OwnCaptionDialog.h"
#include "uikit/PageNavPane.h"
#include "uikit/PdfIcon.h"
#include "uikit/PlaceholderEdit.h"
#include "uikit/PopupListDlg.h"
#include "uikit/PopupListItem.h"
#include "uikit/ProgressPopup.h"
#include "uikit/RadioButton.h"
#include "uikit/SkinButton.h"
#include "uikit/SkinImageCache.h"
#include "uikit/SpinnerStatic.h"
#include "uikit/StateIcon.h"
#include "uikit/TipWnd.h"
#include "uikit/UiButton.h"
#include "uikit/UiEditElement.h"
#include "uikit/UiEditGroup.h"
#include "uikit/UiElementGroup.h"
#include "uikit/UiTabElement.h"
#include "uikit/UiZoomBoxElement.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QTextStream>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

using namespace orvend::test;

// One picture of a control. The state is both the caption under the image and the key FindCell
// looks for. The image is held by value, so it stays valid after the widget it was grabbed from is
// gone.
struct Cell {
    QString state;
    QImage image;
};

// One line of the gallery. The control name is the label at the left and the other half of
// FindCell's key, so renaming a row that the test looks up makes that lookup return null. A row
// without cells fails the test.
struct Row {
    QString control;
    QList<Cell> cells;
};

// Callers pass paths with backslashes as well as the forward-slash ones from the picture list, so
// SkinPath has to accept both.
QString Skin(const QString& relative)
{
    return SkinPath(relative);
}

// The size is set in pixels and not in points, so the text does not grow with the screen's
// resolution and still fits the fixed cell sizes.
QFont GalleryFont(int pixelSize = 12)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    return font;
}

// ---- Widgets: one freshly made widget per state, inside a white host window -------------------

constexpr int kHostMargin = 8;

// Creates the widget as a child of the given host. The raw pointer is not an owning one: deleting
// the host deletes the child.
template <typename W>
using Make = std::function<W*(QWidget* host)>;
// Brings a finished widget into one state. An empty function, written as nullptr in the lists,
// leaves the widget as it was made.
template <typename W>
using Apply = std::function<void(W*)>;
// The order of the list is the order of the cells from left to right.
template <typename W>
using States = QList<QPair<QString, Apply<W>>>;

// Returns a parentless widget that the caller has to own. It is larger than the control by the
// margin on both sides: a 120 x 36 control gets a 136 x 52 host. Children inherit the gallery font
// unless they set their own, and the filled white ground shows through wherever a control leaves
// pixels unpainted.
QWidget* MakeHost(const QSize& size)
{
    auto* host = new QWidget();
    QPalette palette = host->palette();
    palette.setColor(QPalette::Window, Qt::white);
    host->setPalette(palette);
    host->setAutoFillBackground(true);
    host->setFont(GalleryFont());
    host->resize(size + QSize(2 * kHostMargin, 2 * kHostMargin));
    return host;
}

// Builds a row by making a new host and widget for each state, so that a hover, a press or a
// changed text cannot carry over into the next cell. The host is deleted at the end of the loop
// body and takes the widget and the focus sink with it.
template <typename W>
Row WidgetRow(const QString& control, const QSize& size, Make<W> make, const States<W>& states)
{
    Row row{control, {}};
    for (const auto& [state, apply] : states) {
        std::unique_ptr<QWidget> host(MakeHost(size));
        W* widget = make(host.get());
        // The geometry is set after make has returned, so a size chosen inside make would be
        // overridden; the size argument is what counts.
        widget->setGeometry(QRect(QPoint(kHostMargin, kHostMargin), size));
        // Takes the focus that an activated window hands to its first child, so that only the
        // "focus" states show a focused control.
        auto* focusSink = new QWidget(host.get());
        // A plain QWidget accepts no focus by default. The sink covers one pixel in the host's
        // corner, inside the 8 pixel margin, and therefore stays out of the grabbed area.
        focusSink->setFocusPolicy(Qt::StrongFocus);
        focusSink->setGeometry(0, 0, 1, 1);
        host->show();
        QApplication::setActiveWindow(host.get());
        focusSink->setFocus();
        // Applied after the window is shown and the sink has the focus; earlier, the "focus" state
        // would be lost to the sink. The test for an empty function is needed because calling one
        // throws.
        if (apply)
            apply(widget);
        // Delivers what the state change has posted before the picture is taken.
        QCoreApplication::processEvents();
        // Grabs the control's area from the host and not the control itself, so that transparent
        // parts come out on the white ground as they would in a dialog.
        row.cells.append({state, host->grab(widget->geometry()).toImage()});
    }
    return row;
}

// In the widget's own coordinates, as the event helpers are used here. For even sizes the result
// is rounded down: a width of 120 gives x = 59.
QPoint Centre(QWidget* widget)
{
    return widget->rect().center();
}

// Sends an enter and then a move at the same point, which covers controls that react to either
// one.
template <typename W>
void Hover(W* widget)
{
    SendEnter(widget, Centre(widget));
    SendMouseMove(widget, Centre(widget));
}

// No release follows, so the control is pictured while held down and is deleted in that state.
template <typename W>
void Press(W* widget)
{
    Hover(widget);
    SendMousePress(widget, Centre(widget));
}

template <typename W>
void Disable(W* widget)
{
    widget->setEnabled(false);
}

// The focus comes with the Tab reason, as from the keyboard, since a control may show it
// differently from focus gained by a click.
template <typename W>
void Focus(W* widget)
{
    widget->setFocus(Qt::TabFocusReason);
}

// The usual button states, for controls that take them from real mouse events.
template <typename W>
States<W> ButtonStates()
{
    // Callers build on this order: they insert "checked" at index 1, right after "normal", and
    // append further states behind "disabled".
    return {{"normal", nullptr}, {"hover", Hover<W>}, {"pressed", Press<W>}, {"disabled", Disable<W>}};
}

// ---- Rows ---------------------------------------------------------------------------------------

// Every picture of the skin folder, page by page, as the kit renders it.
Row PictureRowFor(const QStringList& fields)
{
    // The fields are the columns of a line in the picture list: the path in 0, the kind in 2 and
    // the state names in 3. Index 3 is read for everything but a png, so such a line needs at
    // least four columns. The path becomes part of the row's name and so of its lookup key.
    const QString path = fields[0];
    const QString kind = fields[2];
    Row row{"Skins/" + path, {}};
    if (kind == "png") {
        // The cache keeps the picture, and the cell gets a copy of its own. The copy is 320 pixels
        // wide: a wider picture is cut at the right, and a narrower one is filled up with blank
        // pixels.
        const QImage* picture = CSkinImageCache::GetInstance()->GetBitmap(path);
        row.cells.append({"picture", picture->copy(0, 0, 320, picture->height())});
        return row;
    }
    const bool banner = kind == "picture";
    const QSize size = banner ? QSize(200, 60) : QSize(32, 32);
    // A dash stands for no state names. Otherwise the names are separated by commas and belong to
    // the pages in their order.
    const QStringList states = fields[3] == "-" ? QStringList{"page 0"} : fields[3].split(',');
    const auto pages = LoadPdfIconPages(Skin(path), size.width(), size.height(), 8);
    // If the pages could not be loaded the pointer is null and the row stays empty, which the test
    // reports under the row's name. Pages beyond the named states get a number instead: with two
    // names, the third page is captioned "page 2".
    for (int i = 0; pages && i < pages->size(); ++i)
        row.cells.append({states.value(i, QString("page %1").arg(i)), pages->at(i)});
    return row;
}

// Reads the picture list line by line into rows. The check on opening is an EXPECT because the
// fatal ASSERT macros can be used just in functions that return void.
QList<Row> PictureRows()
{
    QFile list(QStringLiteral(ORVEND_SOURCE_DIR "/resources/icons/pictures.tsv"));
    EXPECT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    QList<Row> rows;
    QTextStream in(&list);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Splitting keeps empty columns, so a blank entry does not shift the ones after it.
        rows.append(PictureRowFor(line.split('\t')));
    }
    return rows;
}

// Draws page 0 of one icon at several angles. The 32 pixel icon gets a 40 pixel canvas, yet a
// square of 32 turned by 45 degrees would measure about 45 across its corners, so just what the
// icon leaves blank there may fall outside.
Row SpinnerTurnRow()
{
    Row row{"DrawRotatedPdfIcon", {}};
    for (int angle : {0, 45, 90, 180, 270}) {
        QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        DrawRotatedPdfIcon(painter, canvas.rect(), Skin("ProgressCtrl\\Converting.pdf"), 0, angle, 32, 32);
        painter.end();
        row.cells.append({QString("%1°").arg(angle), canvas});
    }
    return row;
}

Row DrawingHelpersRow()
{
    Row row{"Drawing helpers", {}};
    // Gives each helper a white canvas of the asked size and a painter on it, so that the cells
    // below contain nothing but the drawing calls.
    auto canvas = [](QSize size, const std::function<void(QPainter&)>& draw) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        draw(painter);
        return image;
    };
    row.cells.append({"rounded fill + outline", canvas({120, 44}, [](QPainter& p) {
                          // ArgbFromColorRef turns a colour with red in the low byte into the
                          // order QRgb uses: 0xFF8FC0 is red 192, green 143, blue 255. The dashed
                          // outline below passes a qRgb value and needs no conversion.
                          DrawRoundedRect(p, 4, 4, 112, 36, 10, ArgbFromColorRef(0xFF8FC0), 1, true, false, true,
                                          ArgbFromColorRef(0xFFB1D3));
                      })});
    row.cells.append({"rounded dashed", canvas({120, 44}, [](QPainter& p) {
                          DrawRoundedRect(p, 4, 4, 112, 36, 6, qRgb(125, 125, 125), 1, true, true, false, 0);
                      })});
    row.cells.append({"drop shadow", canvas({120, 64}, [](QPainter& p) {
                          // An EdgeRect holds edges and a QRect holds a size: {6, 6, 114, 58} is
                          // the same area as QRect(6, 6, 108, 52). The shadow is drawn first and
                          // the white panel then covers its inside, leaving the soft border.
                          DrawDropShadow(p, EdgeRect{0, 0, 120, 64}, EdgeRect{6, 6, 114, 58});
                          p.fillRect(QRect(6, 6, 108, 52), Qt::white);
                      })});
    row.cells.append({"slider track", canvas({140, 24}, [](QPainter& p) {
                          DrawSliderTrack(p, EdgeRect{10, 8, 120, 16}, false, 0xFF8FC0);
                      })});
    row.cells.append({"slider gradient", canvas({140, 24}, [](QPainter& p) {
                          DrawSliderTrack(p, EdgeRect{10, 8, 120, 16}, true, 0x29EAFF);
                      })});
    return row;
}

// Pictures elements that are not widgets: a group lays them out and paints them straight onto an
// image. The owner is passed to them as their window but is not shown. A button, a separator and a
// drop-down button stand side by side in each cell, and just the first one changes its state.
Row ElementKitRow()
{
    Row row{"CUiButton (element kit)", {}};
    // The elements get the address of the font, so it is static and outlives the groups made in
    // the loop.
    static const QFont font = GalleryFont(13);
    QWidget owner;
    const QList<QPair<QString, std::function<void(CUiButton*)>>> states = {
        {"normal", nullptr},
        {"hover", [](CUiButton* e) { e->OnMouseEnter(); }},
        {"pressed",
         [](CUiButton* e) {
             // A press comes after an enter, as with a real mouse, and is not followed by a
             // button-up, so the element stays pressed for the picture.
             e->OnMouseEnter();
             e->OnLButtonDown(0);
         }},
        {"checked", [](CUiButton* e) { e->SetChecked(1); }},
        {"disabled", [](CUiButton* e) { e->Enable(0); }},
    };
    for (const auto& [state, apply] : states) {
        CUiElementGroup group(&owner, CUiElementGroup::kRow);
        auto* element = new CUiButton();
        element->SetIconSize(24, 24);
        element->Init("Cancel", {}, QRect(), &owner, &owner, Skin("ProgressCtrl\\CancelBtn.pdf"), 10);
        element->SetFont(&font);
        element->SetHoverTextColor(0xFF4094);
        element->SetPressedTextColor(0xD92B6A);
        group.Add(element);
        auto* separator = new CUiButton();
        separator->SetSeparator(1);
        group.Add(separator);
        auto* dropDown = new CUiButton();
        dropDown->Init("Menu", {}, QRect(), &owner, &owner, {}, 11);
        dropDown->SetFont(&font);
        dropDown->SetDropDownArrow(1);
        group.Add(dropDown);
        // Placed after the last Add, because the group's rectangle is used below for the image
        // size and has to cover all three elements.
        group.SetPosition(QPoint(4, 4), 1);
        if (apply)
            apply(element);
        // The rectangle is widened by 4 pixels on each side, matching the start at (4, 4). A group
        // of 150 x 40 gives an image of 158 x 48 with an even margin.
        QImage image(group.GetRect().adjusted(-4, -4, 4, 4).size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        group.Paint(painter);
        painter.end();
        row.cells.append({state, image});
    }
    return row;
}

// Works like ElementKitRow, but for the elements of the tool panes, and puts all three into the
// same state, so a cell compares how they show it. The state functions take the common base
// CUiButton, which lets one list serve the three classes.
Row ToolPaneElementRow()
{
    Row row{"CUiEditElement, CUiTabElement, CUiZoomBoxElement (tool panes)", {}};
    static const QFont font = GalleryFont(13);
    QWidget owner;
    const QList<QPair<QString, std::function<void(CUiButton*)>>> states = {
        {"normal", nullptr},
        {"hover", [](CUiButton* e) { e->OnMouseEnter(); }},
        {"pressed",
         [](CUiButton* e) {
             e->OnMouseEnter();
             e->OnLButtonDown(0);
         }},
        {"checked", [](CUiButton* e) { e->SetChecked(1); }},
        {"disabled", [](CUiButton* e) { e->Enable(0); }},
    };
    for (const auto& [state, apply] : states) {
        CUiEditGroup group(&owner, CUiElementGroup::kRow);
        auto* tool = new CUiEditElement();
        tool->SetIconSize(24, 24);
        tool->SetEditFlags(1, 1);
        tool->Init("Save", {}, QRect(), &owner, &owner, Skin("MainToolPane\\File\\Save.pdf"), 10);
        tool->SetFont(&font);
        group.Add(tool);
        auto* tab = new CUiTabElement();
        tab->Init("Pages", {}, QRect(), &owner, &owner, {}, 11);
        tab->SetFont(&font);
        group.Add(tab);
        auto* zoom = new CUiZoomBoxElement();
        zoom->Init({}, {}, QRect(), &owner, &owner, {}, 12);
        zoom->SetFont(&font);
        zoom->SetText(QStringLiteral("150%"));
        zoom->SetDropDownArrow(1);
        group.Add(zoom);
        // The fixed size is set before the group is positioned and its rectangle read, so that the
        // image is measured from the final layout.
        group.SetFixedItemSize(48, 40);
        group.SetPosition(QPoint(8, 6), 1);
        if (apply) {
            apply(tool);
            apply(tab);
            apply(zoom);
        }
        // The margins of 8 and 6 repeat the group's position, which centres it in the image. The
        // grey ground lets light element faces stand out.
        QImage image(group.GetRect().adjusted(-8, -6, 8, 6).size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(219, 218, 219));
        QPainter painter(&image);
        group.Paint(painter);
        painter.end();
        row.cells.append({state, image});
    }
    return row;
}

// Shows a single dot in its own group. The image is exactly as large as the group, without a
// margin, and its ground is light grey so that the white dot of the "outline" state can be told
// from it.
Row ColorDotRow()
{
    Row row{"CColorDotElement", {}};
    QWidget owner;
    const QList<QPair<QString, std::function<void(CColorDotElement*)>>> states = {
        {"normal", nullptr},
        {"hover", [](CColorDotElement* e) { e->OnMouseEnter(); }},
        {"checked", [](CColorDotElement* e) { e->SetChecked(1); }},
        {"outline",
         [](CColorDotElement* e) {
             e->SetColor(0xFFFFFF);
             e->SetOutline(true);
         }},
        {"no colour", [](CColorDotElement* e) { e->SetNoColor(true); }},
    };
    for (const auto& [state, apply] : states) {
        CUiElementGroup group(&owner, CUiElementGroup::kRow);
        auto* dot = new CColorDotElement();
        dot->Init({}, {}, QRect(), &owner, &owner, {}, 1);
        dot->SetColor(0x3C14DC);
        group.Add(dot);
        // The layout runs before the state is applied and before GetRect is read for the image
        // size.
        group.Layout();
        if (apply)
            apply(dot);
        QImage image(group.GetRect().size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xF0, 0xF0, 0xF0));
        QPainter painter(&image);
        group.Paint(painter);
        painter.end();
        row.cells.append({state, image});
    }
    return row;
}

// Renders four state pictures from one PDF in a single call and then shows them through
// CStateIcon. The order normal, hover, pressed, checked has to be the same in the pictures, in
// SetBitmaps and in the names, since the loop index serves as the state number and as the index of
// the caption.
Row StateIconRow()
{
    Row row{"CStateIcon", {}};
    QImage pictures[4];
    RenderPdfStateIcons(Skin("ProgressCtrl\\CancelBtn.pdf"), 24, 24, &pictures[0], &pictures[1], &pictures[2],
                        &pictures[3]);
    const char* names[] = {"normal", "hover", "pressed", "checked"};
    for (int state = 0; state < 4; ++state) {
        CStateIcon icon;
        icon.SetBitmaps(pictures[0], pictures[1], pictures[2], pictures[3]);
        // The area is 32 pixels wide for pictures of 24, which leaves room around them.
        icon.SetRect(QRect(0, 0, 32, 32));
        icon.SetState(state);
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        icon.Draw(painter);
        painter.end();
        row.cells.append({names[state], image});
    }
    return row;
}

Row PageNavRow()
{
    return WidgetRow<CPageNavPane>("CPageNavPane", QSize(206, 39),
                                   [](QWidget* host) {
                                       auto* pane = new CPageNavPane(host);
                                       // Five pages, starting at index 0. The index counts from
                                       // zero, so two clicks on the next button lead to index 2,
                                       // captioned "page 3".
                                       pane->Init(host, 5, 0);
                                       return pane;
                                   },
                                   {{"page 1 of 5", nullptr},
                                    {"page 3",
                                     [](CPageNavPane* p) {
                                         p->NextButton()->click();
                                         p->NextButton()->click();
                                     }},
                                    {"last page", [](CPageNavPane* p) { p->LastButton()->click(); }},
                                    {"hover next", [](CPageNavPane* p) { Hover<QWidget>(p->NextButton()); }},
                                    {"no pages", [](CPageNavPane* p) {
                                         // Initialised a second time, now with no pages. The click
                                         // that follows checks that a jump to the last page of
                                         // nothing still leaves a pane that can be drawn.
                                         p->Init(nullptr, 0, 0);
                                         p->LastButton()->click();
                                     }}});
}

// Builds either look from the colour constants of CSkinButton. The secondary button uses one text
// colour for the three states, so its states differ by the background. The icon is set for both
// looks.
CSkinButton* MakeSkinButton(QWidget* host, bool primary)
{
    auto* button = new CSkinButton(primary ? "OK" : "Cancel", host);
    if (primary) {
        button->SetBkColors(CSkinButton::kPrimaryBkNormal, CSkinButton::kPrimaryBkHover,
                            CSkinButton::kPrimaryBkDisabled);
        button->SetTextColors(CSkinButton::kPrimaryTextNormal, CSkinButton::kPrimaryTextHover,
                              CSkinButton::kPrimaryTextDisabled);
    } else {
        button->SetBkColors(CSkinButton::kSecondaryBkNormal, CSkinButton::kSecondaryBkHover,
                            CSkinButton::kSecondaryBkDisabled);
        button->SetTextColors(CSkinButton::kSecondaryText, CSkinButton::kSecondaryText, CSkinButton::kSecondaryText);
    }
    button->SetIconPath(Skin("Loading_Mini.pdf"));
    return button;
}

QList<Row> SkinButtonRows()
{
    QList<Row> rows;
    for (bool primary : {true, false}) {
        States<CSkinButton> states = ButtonStates<CSkinButton>();
        states.append({"busy", [](CSkinButton* b) {
                           // One step is taken by hand right after the start, so the picture does
                           // not depend on how much time passes before the grab.
                           b->StartSpin(1000);
                           b->AdvanceSpin();
                       }});
        // The test finds the primary row by this very name to check its colour, so the two have to
        // change together.
        rows.append(WidgetRow<CSkinButton>(
            primary ? "CSkinButton primary" : "CSkinButton secondary", QSize(120, 36),
            [primary](QWidget* host) { return MakeSkinButton(host, primary); }, states));
    }
    return rows;
}

// Shares the states between edit classes whose functions for setting a placeholder have different
// names; prepare hides that difference. "normal" is called "hint" here because the untouched edit
// is empty and shows its placeholder.
template <typename Edit>
Row EditRow(const QString& control, const std::function<void(Edit*)>& prepare)
{
    return WidgetRow<Edit>(control, QSize(160, 30),
                           [prepare](QWidget* host) {
                               auto* edit = new Edit(host);
                               prepare(edit);
                               return edit;
                           },
                           {{"hint", nullptr},
                            {"focus", Focus<Edit>},
                            {"text", [](Edit* e) { e->setText("Quarterly report"); }},
                            {"hover", Hover<Edit>},
                            {"disabled", [](Edit* e) {
                                 // Filled before it is disabled, so the cell shows how disabled
                                 // text looks and not the placeholder.
                                 e->setText("Quarterly report");
                                 e->setEnabled(false);
                             }}});
}

QList<Row> EditRows()
{
    QList<Row> rows;
    rows.append(
        EditRow<CPlaceholderEdit>("CPlaceholderEdit", [](CPlaceholderEdit* e) { e->SetPlaceholderText("File name"); }));
    rows.append(EditRow<CFlatEdit>("CFlatEdit", [](CFlatEdit* e) { e->SetPlaceholder("Search"); }));
    // Does not use EditRow: its content is a number in a range, so the text and hint states have
    // no counterpart. The range is set before the value, so that 12 is judged against 1 to 999.
    rows.append(WidgetRow<CNumberEdit>(
        "CNumberEdit", QSize(80, 26),
        [](QWidget* host) {
            auto* edit = new CNumberEdit(host);
            edit->SetIntRange(1, 999);
            edit->SetInt(12);
            return edit;
        },
        {{"value", nullptr}, {"focus", Focus<CNumberEdit>}, {"disabled", Disable<CNumberEdit>}}));
    return rows;
}

QList<Row> ChoiceRows()
{
    QList<Row> rows;
    // The argument carries nothing but a type: the calls pass a null pointer cast to the button's
    // class, and it is not dereferenced. The result is normal, checked, hover, pressed, disabled,
    // checked disabled. It fits classes that have SetCheck with a number.
    auto checkStates = [](auto* sample) {
        using W = std::remove_pointer_t<decltype(sample)>;
        States<W> states = ButtonStates<W>();
        states.insert(1, {"checked", [](W* b) { b->SetCheck(1); }});
        states.append({"checked disabled", [](W* b) {
                           b->SetCheck(1);
                           b->setEnabled(false);
                       }});
        return states;
    };
    rows.append(WidgetRow<CRadioButton>(
        "CRadioButton", QSize(120, 24),
        [](QWidget* host) {
            auto* b = new CRadioButton(host);
            b->setText("Portrait");
            return b;
        },
        checkStates(static_cast<CRadioButton*>(nullptr))));
    rows.append(WidgetRow<CImageButton>(
        "CImageButton (check box)", QSize(120, 24),
        [](QWidget* host) {
            auto* b = new CImageButton(host);
            b->setText("Remember");
            return b;
        },
        checkStates(static_cast<CImageButton*>(nullptr))));
    rows.append(WidgetRow<CIconButton>(
        "CIconButton", QSize(72, 64),
        [](QWidget* host) {
            auto* b = new CIconButton(host);
            b->setText("Pages");
            b->SetIcon(Skin("SelectPagePane\\NextPage.pdf"), 32, 32);
            b->SetCheckedBkColor(0xFFF0E8);
            return b;
        },
        checkStates(static_cast<CIconButton*>(nullptr))));
    // CIconTextButton is checked through SetChecked(true) and not SetCheck(1), so checkStates does
    // not fit and its state is inserted by hand at the same place.
    States<CIconTextButton> iconText = ButtonStates<CIconTextButton>();
    iconText.insert(1, {"checked", [](CIconTextButton* b) { b->SetChecked(true); }});
    rows.append(WidgetRow<CIconTextButton>(
        "CIconTextButton", QSize(110, 30),
        [](QWidget* host) {
            // The button gets the font's address. Being static, the font is made on the first call
            // and shared by the later buttons of this row.
            static const QFont font = GalleryFont(13);
            auto* b = new CIconTextButton(host);
            b->setText("First page");
            b->SetFont(&font);
            b->SetIconLeft(true);
            b->SetIcon(Skin("SelectPagePane\\FirstPage.pdf"));
            b->SetBkColors(0xFAFAFA, 0xF0F0F0, 0xC0C0C0);
            return b;
        },
        iconText));
    rows.append(WidgetRow<CColorSwatchButton>("CColorSwatchButton", QSize(40, 22),
                                              [](QWidget* host) {
                                                  auto* b = new CColorSwatchButton(host);
                                                  b->SetColor(0x0000FF);
                                                  return b;
                                              },
                                              {{"normal", nullptr},
                                               {"hover", Hover<CColorSwatchButton>},
                                               {"focus", Focus<CColorSwatchButton>},
                                               {"disabled", Disable<CColorSwatchButton>}}));
    States<CGradientButton> gradient = ButtonStates<CGradientButton>();
    // These two states follow the usual four: the first marks the button as the chosen colour, the
    // second switches its face from the plain colour to a gradient.
    gradient.append({"selected", [](CGradientButton* b) { b->SetSelected(true); }});
    gradient.append({"gradient", [](CGradientButton* b) { b->SetGradient(true); }});
    rows.append(WidgetRow<CGradientButton>(
        "CGradientButton", QSize(40, 28),
        [](QWidget* host) {
            auto* b = new CGradientButton(host);
            b->SetColor(0x29EAFF);
            return b;
        },
        gradient));
    rows.append(WidgetRow<CLinkButton>(
        "CLinkButton", QSize(120, 22), [](QWidget* host) { return new CLinkButton("Privacy policy", host); },
        {{"normal", nullptr}, {"hover", Hover<CLinkButton>}, {"disabled", Disable<CLinkButton>}}));
    return rows;
}

QList<Row> ListRows()
{
    QList<Row> rows;
    const QStringList items = {"Fit width", "Fit page", "100%", "200%"};
    rows.append(WidgetRow<CMyComboBox>("CMyComboBox", QSize(140, 28),
                                       [items](QWidget* host) {
                                           auto* box = new CMyComboBox(host);
                                           box->addItems(items);
                                           // The index counts from zero, so this box shows "100%";
                                           // the CDropDownBox below selects 1 and shows "Fit
                                           // page".
                                           box->SetCurSel(2);
                                           return box;
                                       },
                                       {{"normal", nullptr},
                                        {"hover", Hover<CMyComboBox>},
                                        {"focus", Focus<CMyComboBox>},
                                        {"disabled", Disable<CMyComboBox>}}));
    rows.append(WidgetRow<CDropDownBox>(
        "CDropDownBox", QSize(140, 28),
        [items](QWidget* host) {
            auto* box = new CDropDownBox(host);
            for (const QString& item : items)
                box->AddItem(item);
            box->SetCurSel(1);
            return box;
        },
        {{"normal", nullptr}, {"hover", Hover<CDropDownBox>}, {"disabled", Disable<CDropDownBox>}}));

    // The list is a window of its own, so it is shown and grabbed directly instead of being placed
    // in a host by WidgetRow.
    Row popup{"CPopupListDlg", {}};
    // -1 stands for no hovered entry. Index 1 is the second entry, hence the caption "hover row
    // 2".
    for (int hovered : {-1, 1}) {
        CPopupListDlg list;
        for (const QString& item : items)
            list.AddItem(item);
        // One disabled entry and one with a sub-item are present in both cells, so each picture
        // shows these looks next to plain entries.
        list.GetItem(3)->SetEnabled(false);
        list.GetItem(0)->AddSubItem("Sub item", 1);
        list.SetAnchor(QPoint(100, 100));
        // Called by hand because the list is opened with show() and not through a modal call. The
        // entries and the anchor are in place before it, and the entries' rectangles are needed
        // afterwards to aim the mouse.
        list.OnInitDialog();
        list.show();
        if (hovered >= 0)
            list.HandleMouseMove(list.GetItem(hovered)->GetRect().center());
        QCoreApplication::processEvents();
        popup.cells.append({hovered < 0 ? "open" : "hover row 2", list.grab().toImage()});
        list.hide();
    }
    rows.append(popup);
    return rows;
}

QList<Row> RangeRows()
{
    QList<Row> rows;
    rows.append(WidgetRow<COrvEdt_Slider>("COrvEdt_Slider", QSize(160, 28),
                                          [](QWidget* host) {
                                              auto* slider = new COrvEdt_Slider(host);
                                              // The range comes before the position, so that 40 is
                                              // judged against 0 to 100.
                                              slider->SetRange(0, 100);
                                              slider->SetPos(40);
                                              slider->SetColor(0xFF8FC0);
                                              return slider;
                                          },
                                          {{"normal", nullptr},
                                           {"gradient",
                                            [](COrvEdt_Slider* s) {
                                                s->SetGradient(true);
                                                s->SetColor(0x29EAFF);
                                            }},
                                           {"focus", Focus<COrvEdt_Slider>},
                                           {"disabled", Disable<COrvEdt_Slider>}}));
    rows.append(WidgetRow<CGradientProgressBar>("CGradientProgressBar", QSize(200, 18),
                                                [](QWidget* host) {
                                                    auto* bar = new CGradientProgressBar(host);
                                                    bar->ShowPercentage(true);
                                                    return bar;
                                                },
                                                {{"0%", nullptr},
                                                 {"40%", [](CGradientProgressBar* b) { b->SetPos(40); }},
                                                 {"100%", [](CGradientProgressBar* b) { b->SetPos(100); }}}));
    return rows;
}

// Pictures the turning indicators at fixed steps. The steps are taken by direct calls, not by
// waiting for a timer, so the same step is asked for in each run.
QList<Row> BusyRows()
{
    QList<Row> rows;
    // Mode 1 is the loading look and mode 2 the converting one, as the row names say. The mode is
    // captured by value, because the row is built from a function object.
    for (int mode : {1, 2}) {
        rows.append(WidgetRow<CLoadingWnd>(mode == 1 ? "CLoadingWnd loading" : "CLoadingWnd converting", QSize(64, 64),
                                           [mode](QWidget* host) { return new CLoadingWnd(mode, host); },
                                           {{"step 0", nullptr},
                                            {"step 9",
                                             [](CLoadingWnd* w) {
                                                 for (int i = 0; i < 9; ++i)
                                                     w->Advance();
                                             }},
                                            {"step 18", [](CLoadingWnd* w) {
                                                 for (int i = 0; i < 18; ++i)
                                                     w->Advance();
                                             }}}));
    }
    rows.append(
        WidgetRow<CSpinnerStatic>("CSpinnerStatic", QSize(64, 64),
                                  [](QWidget* host) {
                                      auto* spinner = new CSpinnerStatic(host);
                                      spinner->LoadSpinDocument(Skin("Loading_Mini.pdf"));
                                      spinner->SetText("42%");
                                      return spinner;
                                  },
                                  {{"step 1", [](CSpinnerStatic* s) { s->Step(); }}, {"step 10", [](CSpinnerStatic* s) {
                                                                                          for (int i = 0; i < 10; ++i)
                                                                                              s->Step();
                                                                                      }}}));
    return rows;
}

// Covers the display controls that react to the mouse. Hover is produced by the same events as for
// buttons; "selected" on the card is set directly, since it is a property and not a mouse state.
QList<Row> StaticRows()
{
    QList<Row> rows;
    rows.append(WidgetRow<CCardStatic>("CCardStatic", QSize(180, 56),
                                       [](QWidget* host) {
                                           auto* card = new CCardStatic(host);
                                           card->SetIcon(Skin("SavePromptIcon.pdf"));
                                           card->SetTitle("Password");
                                           card->SetSecondLine("Protect the document");
                                           card->SetFaceColors(0xF0F0F0, 0xFAFAFA, 0xFFE8F4);
                                           return card;
                                       },
                                       {{"normal", nullptr},
                                        {"hover", Hover<CCardStatic>},
                                        {"selected", [](CCardStatic* c) { c->SetSelected(true); }}}));
    rows.append(WidgetRow<CIconTextStatic>(
        "CIconTextStatic", QSize(200, 48),
        [](QWidget* host) {
            auto* tile = new CIconTextStatic(host);
            // The content is passed as one braced value: the large icon at 24 pixels, the small
            // one at 12, then the two lines of text.
            tile->SetContent({LoadPdfIcon(Skin("SavePromptIcon.pdf"), 24, 24),
                              LoadPdfIcon(Skin("SelectPagePane\\NextPage.pdf"), 12, 12), "Account", "Signed in"});
            tile->SetBkColors(0xFFFFFF, 0xF0F0F0, 0xE7E7E7);
            return tile;
        },
        {{"normal", nullptr}, {"hover", Hover<CIconTextStatic>}, {"disabled", Disable<CIconTextStatic>}}));
    rows.append(WidgetRow<CFilePathStatic>("CFilePathStatic", QSize(220, 20),
                                           [](QWidget* host) {
                                               auto* path = new CFilePathStatic(host);
                                               path->SetText(
                                                   "/home/user/Documents/Projects/2024/Quarterly report final.pdf");
                                               return path;
                                           },
                                           {{"normal", nullptr}, {"hover", Hover<CFilePathStatic>}}));
    return rows;
}

// Pictures controls that are windows or layers of their own and need a special way of opening. The
// blocks and loop bodies limit their lifetime, so that one is gone before the next is shown.
QList<Row> WindowRows()
{
    QList<Row> rows;
    Row tips{"CTipWnd / CMaskWnd", {}};
    {
        std::unique_ptr<QWidget> host(MakeHost(QSize(200, 60)));
        auto* label = new QLabel("Document text under the layer", host.get());
        label->move(12, 20);
        host->show();
        // A child of the host, so it is deleted along with it and appears in the host's picture.
        auto* tip = new CTipWnd("Copied", host.get());
        tip->ShowAt(100, 30, 1, 10000);
        QCoreApplication::processEvents();
        tips.cells.append({"tip", host->grab().toImage()});
        // Hidden before the mask is created, so the second cell shows the mask over the label
        // alone.
        tip->hide();
        // Declared after the host, so it is destroyed before the window it covers.
        CMaskWnd mask;
        mask.Create(host.get());
        QCoreApplication::processEvents();
        tips.cells.append({"mask", host->grab().toImage()});
    }
    rows.append(tips);

    Row caption{"COwnCaptionDialog", {}};
    for (bool hot : {false, true}) {
        COwnCaptionDialog dialog;
        dialog.setWindowTitle("Document properties");
        dialog.resize(300, 120);
        dialog.show();
        if (hot)
            SendMouseMove(&dialog, dialog.CloseRect().center());
        QCoreApplication::processEvents();
        caption.cells.append({hot ? "close hot" : "normal", dialog.grab().toImage()});
    }
    rows.append(caption);

    Row picker{"CColorPickerPopup", {}};
    for (bool transparentRow : {false, true}) {
        // Opened as the program opens it (modal, sized and placed by DoModal), pictured once it
        // shows, then dismissed.
        CColorPickerPopup popup(nullptr, QRect(100, 100, 40, 22), transparentRow);
        QImage shot;
        // Queued before DoModal, which does not return until the popup is closed; the callback
        // runs inside its event loop, and reject() ends it. By then shot has been filled through
        // the reference. If the callback did not run, shot would stay null and the test would
        // report the cell.
        QTimer::singleShot(0, &popup, [&] {
            shot = popup.grab().toImage();
            popup.reject();
        });
        popup.DoModal();
        picker.cells.append({transparentRow ? "with transparent row" : "palette", shot});
    }
    rows.append(picker);

    Row progress{"CProgressPopup", {}};
    {
        std::unique_ptr<QWidget> owner(MakeHost(QSize(480, 200)));
        owner->show();
        // Declared after its owner, so the popup goes first when the block ends.
        CProgressPopup popup(owner.get(), "Saving");
        popup.SetText("Saving Quarterly report.pdf");
        popup.SetRange(0, 100, 1);
        popup.SetPos(40);
        QCoreApplication::processEvents();
        progress.cells.append({"40%", popup.grab().toImage()});
    }
    rows.append(progress);
    return rows;
}

// Collects the rows in the order in which they appear from top to bottom. The functions that
// render PDFs or read the skin cache rely on the engine and the base folder having been set up, so
// this is to be called from a test of the fixture below.
QList<Row> Rows()
{
    QList<Row> rows = PictureRows();
    rows.append(SpinnerTurnRow());
    rows.append(DrawingHelpersRow());
    rows.append(ElementKitRow());
    rows.append(ToolPaneElementRow());
    rows.append(ColorDotRow());
    rows.append(StateIconRow());
    rows.append(PageNavRow());
    rows += SkinButtonRows();
    rows += EditRows();
    rows += ChoiceRows();
    rows += ListRows();
    rows += RangeRows();
    rows += BusyRows();
    rows += StaticRows();
    rows += WindowRows();
    return rows;
}

// ---- Composition -----------------------------------------------------------------------------

constexpr int kLabelWidth = 200;
// Used between cells, between rows and as the margin at the top.
constexpr int kGap = 14;
// Has to hold one line of the 11 pixel caption font, which starts 2 pixels below the images.
constexpr int kCaptionHeight = 16;

// Works in two passes over the rows: the first measures the canvas, the second paints. Both
// advance x and y by the same formulas, so a change to one has to be made in the other, or cells
// would be cut off or leave blank space.
QImage Compose(const QList<Row>& rows)
{
    const QFont font = GalleryFont(11);
    const QFontMetrics metrics(font);
    int width = 0, height = kGap;
    for (const Row& row : rows) {
        int x = kLabelWidth, rowHeight = 0;
        for (const Cell& cell : row.cells) {
            // A cell is as wide as the larger of its image and its caption: a 40 pixel image with
            // a 70 pixel caption takes 70 + 14 = 84, so captions do not run into each other.
            x += std::max(cell.image.width(), metrics.horizontalAdvance(cell.state)) + kGap;
            rowHeight = std::max(rowHeight, cell.image.height());
        }
        width = std::max(width, x);
        // A row whose tallest image is 36 pixels high takes 36 + 16 + 14 = 66.
        height += rowHeight + kCaptionHeight + kGap;
    }
    // The gallery has no alpha channel; transparent parts of a cell show the light grey ground
    // filled in next.
    QImage gallery(width, height, QImage::Format_RGB32);
    gallery.fill(QColor(236, 236, 240));
    QPainter painter(&gallery);
    painter.setFont(font);
    int y = kGap;
    for (const Row& row : rows) {
        int rowHeight = 0;
        for (const Cell& cell : row.cells)
            rowHeight = std::max(rowHeight, cell.image.height());
        // Set again for each row, because the captions of the previous row have left the pen grey.
        painter.setPen(Qt::black);
        // The label runs from x = 8 to 196, 4 pixels short of the first image at 200, and wraps
        // inside that width.
        painter.drawText(QRect(8, y, kLabelWidth - 12, rowHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                         row.control);
        int x = kLabelWidth;
        for (const Cell& cell : row.cells) {
            painter.drawImage(x, y, cell.image);
            painter.setPen(QColor(90, 90, 90));
            // drawText places the baseline at this point, so the ascent is added to start the text
            // below the images. It counts from the row's height, which keeps the captions in one
            // line under images of different heights.
            painter.drawText(QPoint(x, y + rowHeight + metrics.ascent() + 2), cell.state);
            x += std::max(cell.image.width(), metrics.horizontalAdvance(cell.state)) + kGap;
        }
        y += rowHeight + kCaptionHeight + kGap;
    }
    return gallery;
}

// Pixels of the image whose colour differs clearly from its top-left pixel.
int DrawnPixels(const QImage& image)
{
    // The image must not be null here; the test checks that before it calls this function.
    const QRgb ground = image.pixel(0, 0);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The three channel differences are added up and have to exceed 30: 11 in each channel
            // gives 33 and counts, 10 in each gives 30 and does not. Alpha takes no part.
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(ground)) + std::abs(qGreen(p) - qGreen(ground)) +
                    std::abs(qBlue(p) - qBlue(ground)) >
                30)
                ++drawn;
        }
    return drawn;
}

// Compares both names exactly and returns the first match, or null if there is none. The pointer
// leads into the list passed in, so it is valid as long as that list lives unchanged.
const Cell* FindCell(const QList<Row>& rows, const QString& control, const QString& state)
{
    for (const Row& row : rows)
        if (row.control == control)
            for (const Cell& cell : row.cells)
                if (cell.state == state)
                    return &cell;
    return nullptr;
}

// Does the costly preparation once for the suite, before the first test runs, instead of before
// each test.
class GalleryTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The engine is needed for rendering the PDF icons, the base folder for the pictures that
        // are looked up in the cache by their relative path.
        LoadEngineOnce();
        CSkinImageCache::GetInstance()->SetBaseDir(BuiltSkinDir());
        // Windows open at the screen's origin; keep the pointer away so that only the states
        // the rows ask for show hover.
        QCursor::setPos(4000, 4000);
    }
};

// Saves the picture first and checks the cells afterwards, so the gallery is there to look at even
// when a check below fails.
TEST_F(GalleryTest, EveryControlInEveryStateIntoOnePicture)
{
    const QList<Row> rows = Rows();
    const QString out = QStringLiteral(ORVEND_BINARY_DIR "/uikit-gallery.png");
    ASSERT_TRUE(Compose(rows).save(out));

    for (const Row& row : rows) {
        // Fatal, because a row without cells means that its picture could not be loaded.
        ASSERT_FALSE(row.cells.isEmpty()) << row.control.toStdString();
        for (const Cell& cell : row.cells) {
            SCOPED_TRACE(QString("%1 / %2").arg(row.control, cell.state).toStdString());
            // Checked before the pixels are counted, since counting starts by reading the top-left
            // pixel.
            ASSERT_FALSE(cell.image.isNull());
            EXPECT_GT(DrawnPixels(cell.image), 8);  // something is drawn, not a blank cell
        }
    }
    // The real pictures: every state page of the page-step icons shows its own line colour.
    const Cell* hover = FindCell(rows, "Skins/SelectPagePane/NextPage.pdf", "hover");
    ASSERT_NE(hover, nullptr);
    // Looks for one pixel close to (148, 64, 255). The tolerance of less than 12 lets red run from
    // 137 to 159 and green from 53 to 75, and both loops stop at the first hit.
    bool accent = false;
    for (int y = 0; y < hover->image.height() && !accent; ++y)
        for (int x = 0; x < hover->image.width() && !accent; ++x) {
            const QColor c(hover->image.pixel(x, y));
            accent = std::abs(c.red() - 0x94) < 12 && std::abs(c.green() - 0x40) < 12 && c.blue() > 240;
        }
    EXPECT_TRUE(accent);
    // The primary button's purple at its centre.
    const Cell* primary = FindCell(rows, "CSkinButton primary", "normal");
    ASSERT_NE(primary, nullptr);
    // Taken at half the width but in row 4 of 36, near the top, where the text and the icon in the
    // middle of the button do not cover the background.
    const QColor centre(primary->image.pixel(primary->image.width() / 2, 4));
    EXPECT_EQ(centre, QColor(192, 143, 255));
}

}  // namespace
