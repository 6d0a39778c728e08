#include "annotations/panes/AnnotPropertyPane.h"

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "annotations/AnnotSettings.h"
#include "annotations/panes/PaneCard.h"
#include "annotations/panes/PaneHideRules.h"
#include "contracts/IAnnotHandler.h"
#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "contracts/IPage.h"
#include "contracts/IUndoManager.h"
#include "contracts/PluginInterfaces.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/IPD_Annot.h"
#include "services/InterfaceLocale.h"
#include "uikit/ColorPickerPopup.h"
#include "uikit/DropDownBox.h"
#include "uikit/GradientButton.h"
#include "uikit/OrvEdt_Slider.h"
#include "uikit/PopupListItem.h"
#include "uikit/WindowTranslucency.h"

namespace {

constexpr int kPadding = 10;
constexpr int kSwatchSide = 22;
constexpr int kPreviewSide = 24;
constexpr int kSeparatorWidth = 9;
constexpr int kSliderWidth = 110;
constexpr int kListWidth = 76;
constexpr int kListHeight = 26;
constexpr int kOpacityListId = 1163;
constexpr int kWidthListId = 1164;
constexpr int kOpacitySteps = 10;
constexpr int kMaxWidth = 32;

const QColor kFrameGrey(0xB4, 0xB4, 0xB4);
const QColor kRingGrey(0xE1, 0xE1, 0xE1);
const QColor kSeparatorGrey(0xE8, 0xE8, 0xE8);
const QColor kNoColourSlash(205, 0, 0);

QString PercentText(int percent)
{
    return LocalePercent(percent, 0);
}

QString PointText(int width)
{
    return QString::number(width) + QStringLiteral("pt");
}

}  // namespace

const ColorRef CAnnotPropertyPane::kColourPresets[kPresetCount] = {0x29EAFF, 0xA2FF53, 0xFFD85D, 0xFFA7CD, 0xC1A7FF};
const ColorRef CAnnotPropertyPane::kFillPresets[kPresetCount] = {kNoColour, 0x000000, 0xFFFFFF, 0x6130FF, 0xC1A7FF};

CAnnotPropertyPane::CAnnotPropertyPane(const CAnnotServices& services, int kind, Mode mode, QWidget* parent)
    : QWidget(parent,
              mode == Mode::Tool ? Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint : Qt::Widget),
      m_services(services),
      m_kind(kind),
      m_mode(mode),
      m_translucent(mode != Mode::Tool || CanShowTranslucentWindows())
{
    // The card's corners and shadow let whatever lies beneath show through: always for a child
    // of the page view, for a window of its own only where the window system composes.
    if (m_translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    m_rules = new CPaneHideRules(this);
    m_rules->SetHideOnLeave(true);
    // The pane takes no grab (a popup's grab swallowed the first press on the page under X11):
    // its rules hide it on a press elsewhere, and that press goes on to the page.
    m_rules->SetWatchPresses(true);
    m_grid = new QGridLayout(this);
    const int margin = PaneCard::kShadow + kPadding;
    m_grid->setContentsMargins(margin, margin, margin, margin);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(8);
    hide();
}

CAnnotPropertyPane::~CAnnotPropertyPane()
{
    EndDrag();
}

void CAnnotPropertyPane::SetTool(ITool* tool, unsigned commandId, COrvEdt_PDFView* view)
{
    m_tool = tool;
    m_commandId = commandId;
    m_view = view;
    m_rules->SetCommand(int(commandId));
    m_rules->SetView(view, true);
}

void CAnnotPropertyPane::SetAnnot(IPage* page, IPD_Annot* annot)
{
    m_ref = CAnnotRef(page, annot);
    // A pane of an annotation has no window to hand keys to: they are dropped.
    m_rules->SetCommand(-1);
    m_rules->SetView(m_ref.View(), false);
    // Like the action pane it came from, it goes with its annotation.
    m_rules->SetSubjectAlive([this] { return m_ref.Annot() != nullptr; });
}

bool CAnnotPropertyPane::ColourIsFill(int kind)
{
    return kind < PD_ANNOT_LINE || kind > PD_ANNOT_INK;
}

int CAnnotPropertyPane::PercentOf(float opacity)
{
    // Truncated, but not below what the float stands for (0.55 is 55, not 54).
    return int(opacity * 100.0f + 0.001f);
}

CGradientButton* CAnnotPropertyPane::Preset(int row, int index) const
{
    return (row >= 0 && row < 2 && index >= 0 && index < kPresetCount) ? m_presets[row][index] : nullptr;
}

CGradientButton* CAnnotPropertyPane::MoreColours(int row) const
{
    return (row >= 0 && row < 2) ? m_more[row] : nullptr;
}

// ---------------------------------------------------------------- building

void CAnnotPropertyPane::AddColourRow(int row, const QString& label, const ColorRef presets[kPresetCount],
                                      bool noColourPicker)
{
    m_noColourPicker[row] = noColourPicker;
    auto* text = new QLabel(label, this);
    m_grid->addWidget(text, m_nextGridRow, 0);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    for (int i = 0; i < kPresetCount; ++i) {
        auto* preset = new CGradientButton(this);
        preset->setFixedSize(kSwatchSide, kSwatchSide);
        preset->SetColor(presets[i] == kNoColour ? CGradientButton::kNoColor : presets[i]);
        preset->setFocusPolicy(Qt::NoFocus);
        connect(preset, &QPushButton::clicked, this, [this, row, i] { ChoosePreset(row, i); });
        m_presets[row][i] = preset;
        line->addWidget(preset);
    }
    auto* more = new CGradientButton(this);
    more->setFixedSize(kSwatchSide, kSwatchSide);
    more->SetGradient(true);
    more->setFocusPolicy(Qt::NoFocus);
    connect(more, &QPushButton::clicked, this, [this, row] { ChooseMoreColours(row); });
    m_more[row] = more;
    line->addWidget(more);
    // The separator and the preview are painted by the pane in the places these keep.
    m_separator[row] = new QWidget(this);
    m_separator[row]->setFixedSize(kSeparatorWidth, kSwatchSide);
    m_separator[row]->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(m_separator[row]);
    m_preview[row] = new QWidget(this);
    m_preview[row]->setFixedSize(kPreviewSide, kPreviewSide);
    m_preview[row]->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(m_preview[row]);
    line->addStretch(1);
    m_grid->addLayout(line, m_nextGridRow, 1, 1, 2);
    ++m_nextGridRow;
}

void CAnnotPropertyPane::AddSliders(const QString& opacityLabel, const QString& widthLabel)
{
    m_opacitySlider = new COrvEdt_Slider(this);
    m_opacitySlider->setOrientation(Qt::Horizontal);
    m_opacitySlider->SetRange(0, 100);
    m_opacitySlider->SetGradient(true);
    m_opacitySlider->SetColor(kColourPresets[0]);
    m_opacitySlider->setFixedWidth(kSliderWidth);
    m_opacityList = new CDropDownBox(this);
    m_opacityList->SetControlId(kOpacityListId);
    // Wide enough for "100 %" of the languages that set the sign apart, left of the arrow: the
    // box's frame and arrow take what its text area leaves.
    const int frameAndArrow = kListWidth - CDropDownBox::TextArea(QRect(0, 0, kListWidth, kListHeight)).width();
    const int widest = fontMetrics().horizontalAdvance(PercentText(100)) + 2;
    m_opacityList->setFixedSize(std::max(kListWidth, frameAndArrow + widest), kListHeight);
    for (int step = 1; step <= kOpacitySteps; ++step)
        m_opacityList->SetItemData(m_opacityList->AddItem(PercentText(step * 10)), step);

    m_widthSlider = new COrvEdt_Slider(this);
    m_widthSlider->setOrientation(Qt::Horizontal);
    m_widthSlider->SetRange(1, kMaxWidth);
    m_widthSlider->setFixedWidth(kSliderWidth);
    m_widthList = new CDropDownBox(this);
    m_widthList->SetControlId(kWidthListId);
    m_widthList->setFixedSize(kListWidth, kListHeight);
    for (int width = 1; width <= kMaxWidth; ++width)
        m_widthList->SetItemData(m_widthList->AddItem(PointText(width)), width);

    m_grid->addWidget(new QLabel(opacityLabel, this), m_nextGridRow, 0);
    m_grid->addWidget(m_opacitySlider, m_nextGridRow, 1);
    m_grid->addWidget(m_opacityList, m_nextGridRow, 2);
    ++m_nextGridRow;
    m_grid->addWidget(new QLabel(widthLabel, this), m_nextGridRow, 0);
    m_grid->addWidget(m_widthSlider, m_nextGridRow, 1);
    m_grid->addWidget(m_widthList, m_nextGridRow, 2);
    ++m_nextGridRow;

    connect(m_opacitySlider, &COrvEdt_Slider::trackbarScroll, this,
            [this](int, int position) { OnOpacityScrolled(position); });
    connect(m_widthSlider, &COrvEdt_Slider::trackbarScroll, this,
            [this](int, int position) { OnWidthScrolled(position); });
    for (COrvEdt_Slider* slider : {m_opacitySlider, m_widthSlider}) {
        connect(slider, &QSlider::sliderPressed, this, [this] { BeginDrag(); });
        connect(slider, &QSlider::sliderReleased, this, [this] { EndDrag(); });
    }
    connect(m_opacityList, &CDropDownBox::selectionChanged, this, [this](int id) { OnListChosen(id); });
    connect(m_widthList, &CDropDownBox::selectionChanged, this, [this](int id) { OnListChosen(id); });
}

void CAnnotPropertyPane::FinishLayout()
{
    for (QLabel* label : findChildren<QLabel*>())
        label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    adjustSize();
    setFixedSize(sizeHint());
}

// ---------------------------------------------------------------- values

CAnnotSetting* CAnnotPropertyPane::Defaults() const
{
    return m_services.settings ? m_services.settings->GetAt(m_kind) : nullptr;
}

void CAnnotPropertyPane::SaveDefaults() const
{
    if (CAnnotSetting* defaults = Defaults())
        defaults->Save(m_kind);
}

IAnnotHandler* CAnnotPropertyPane::Handler() const
{
    return (m_mode == Mode::Annot && m_services.host) ? m_services.host->GetAnnotHandlerByType(m_kind) : nullptr;
}

ColorRef CAnnotPropertyPane::ColourOf(IPD_Annot* annot)
{
    int colour = 0;
    return (annot && annot->GetColor(&colour)) ? ColorRef(colour) : kNoColour;
}

ColorRef CAnnotPropertyPane::InteriorColourOf(IPD_Annot* annot)
{
    int colour = 0;
    return (annot && annot->GetInteriorColor(&colour)) ? ColorRef(colour) : kNoColour;
}

void CAnnotPropertyPane::SelectPresetOf(int row, ColorRef colour)
{
    for (int i = 0; i < kPresetCount; ++i) {
        CGradientButton* preset = m_presets[row][i];
        if (!preset)
            continue;
        const ColorRef value = preset->GetColor() == CGradientButton::kNoColor ? kNoColour : preset->GetColor();
        preset->SetSelected(value == colour);
    }
}

void CAnnotPropertyPane::ShowOpacity(bool select)
{
    if (!m_opacitySlider)
        return;
    m_opacitySlider->SetPos(m_opacity);
    if (select && m_opacity % 10 == 0 && m_opacity / 10 > 0)
        m_opacityList->SetCurSel(m_opacity / 10 - 1);
    else
        m_opacityList->SetText(PercentText(m_opacity));
}

void CAnnotPropertyPane::ShowWidth(bool select)
{
    if (!m_widthSlider)
        return;
    m_widthSlider->SetPos(m_width);
    if (select && m_width >= 1)
        m_widthList->SetCurSel(m_width - 1);
    m_widthList->SetText(PointText(m_width));
}

void CAnnotPropertyPane::TintOpacitySlider(ColorRef colour)
{
    if (m_opacitySlider && colour != kNoColour)
        m_opacitySlider->SetColor(colour);
}

void CAnnotPropertyPane::ChoosePreset(int row, int index)
{
    CGradientButton* preset = Preset(row, index);
    if (!preset)
        return;
    for (int i = 0; i < kPresetCount; ++i)
        if (m_presets[row][i])
            m_presets[row][i]->SetSelected(i == index);
    m_colour[row] = preset->GetColor() == CGradientButton::kNoColor ? kNoColour : preset->GetColor();
    ApplyColour(row);
    update();
}

void CAnnotPropertyPane::ChooseMoreColours(int row)
{
    CGradientButton* more = MoreColours(row);
    if (!more)
        return;
    for (int i = 0; i < kPresetCount; ++i)
        if (m_presets[row][i])
            m_presets[row][i]->SetSelected(false);
    const QRect anchor(more->mapToGlobal(QPoint(0, 0)), more->size());
    CColorPickerPopup picker(this, anchor, m_noColourPicker[row]);
    picker.SetColor(m_colour[row] == kNoColour ? 0 : m_colour[row]);
    picker.SetTransparent(m_colour[row] == kNoColour);
    if (picker.DoModal() != QDialog::Accepted)
        return;
    m_colour[row] = picker.IsTransparent() ? kNoColour : picker.GetColor();
    SelectPresetOf(row, m_colour[row]);
    ApplyColour(row);
    update();
}

void CAnnotPropertyPane::BeginDrag()
{
    IPage* page = m_mode == Mode::Annot ? Page() : nullptr;
    IDocument* document = page ? page->GetDocument() : nullptr;
    if (!document || m_dragUndo)
        return;
    m_dragUndo = document->GetUndoManager();
    if (m_dragUndo)
        m_dragUndo->BeginGroup(QStringLiteral("Annot Properties"), 1);
}

void CAnnotPropertyPane::EndDrag()
{
    if (m_dragUndo)
        m_dragUndo->EndGroup();
    m_dragUndo = nullptr;
}

void CAnnotPropertyPane::OnOpacityScrolled(int position)
{
    if (position == m_opacity)
        return;
    m_opacity = position;
    if (position % 10 == 0 && position >= 10)
        m_opacityList->SetCurSel(position / 10 - 1);
    m_opacityList->SetText(PercentText(position));
    if (IAnnotHandler* handler = Handler())
        if (IPD_Annot* annot = Annot())
            handler->SetOpacity(Page(), annot, float(position) / 100.0f);
    if (CAnnotSetting* defaults = Defaults()) {
        defaults->opacity = float(position) / 100.0f;
        SaveDefaults();
    }
}

void CAnnotPropertyPane::OnWidthScrolled(int position)
{
    if (position == m_width)
        return;
    m_width = position;
    m_widthList->SetText(PointText(position));
    if (CAnnotSetting* defaults = Defaults()) {
        defaults->borderWidth = position;
        SaveDefaults();
    }
    if (IAnnotHandler* handler = Handler())
        if (IPD_Annot* annot = Annot())
            handler->SetBorderWidth(Page(), annot, float(position));
}

void CAnnotPropertyPane::OnListChosen(int controlId)
{
    // A choice in a list sets the kind's default only; the annotation and the slider stay.
    CAnnotSetting* defaults = Defaults();
    if (controlId == kOpacityListId) {
        CPopupListItem* item = m_opacityList->GetCurSelItem();
        if (!item)
            return;
        const int percent = m_opacityList->GetItemData(item) * 10;
        m_opacityList->SetText(PercentText(percent));
        if (defaults) {
            defaults->opacity = float(percent) / 100.0f;
            SaveDefaults();
        }
    } else if (controlId == kWidthListId) {
        CPopupListItem* item = m_widthList->GetCurSelItem();
        if (!item)
            return;
        const int width = m_widthList->GetItemData(item);
        m_widthList->SetText(QString::number(width));
        if (defaults) {
            defaults->borderWidth = width;
            SaveDefaults();
        }
    }
    m_rules->OnPointer(QCursor::pos());
}

// ---------------------------------------------------------------- showing and hiding

void CAnnotPropertyPane::setVisible(bool visible)
{
    // A tool's pane shows only while its tool is the current one (its button may be clicked to
    // put the tool away).
    if (visible && m_mode == Mode::Tool && m_services.host && m_services.host->GetCurrentTool() != m_tool)
        return;
    QWidget::setVisible(visible);
}

void CAnnotPropertyPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ReadValues();
    m_rules->Start();
    update();
}

void CAnnotPropertyPane::hideEvent(QHideEvent* event)
{
    m_rules->Stop();
    EndDrag();
    QWidget::hideEvent(event);
}

void CAnnotPropertyPane::mousePressEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    if (m_mode == Mode::Tool && !rect().contains(event->position().toPoint())) {
        // A press on the pane's own button puts the tool away, as the button would.
        if (m_rules->IsOwnButton(global))
            m_rules->ResetOwnTool();
        hide();
        return;
    }
    QWidget::mousePressEvent(event);
}

// ---------------------------------------------------------------- painting

void CAnnotPropertyPane::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect client = rect();
    const int inset = PaneCard::kShadow + m_cardInset;
    if (m_translucent) {
        PaneCard::FillRounded(painter, QRectF(client.adjusted(inset, inset, -inset, -inset)), m_cardEllipse,
                              m_cardEllipse, Qt::white);
    } else {
        painter.fillRect(client, Qt::white);
        painter.setPen(kFrameGrey);
        painter.drawRect(client.adjusted(0, 0, -1, -1));
    }
    for (int row = 0; row < 2; ++row) {
        if (!m_preview[row])
            continue;
        PaintPreview(painter, row);
        const QRect separator = m_separator[row]->geometry();
        painter.setPen(kSeparatorGrey);
        const int x = separator.left() + separator.width() / 2;
        painter.drawLine(x, separator.top(), x, separator.bottom());
    }
    if (m_translucent)
        PaneCard::DrawShadow(painter, client);
}

void CAnnotPropertyPane::PaintPreview(QPainter& painter, int row) const
{
    const QRect place = m_preview[row]->geometry();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The outer ring, then the colour (or a slashed frame for none).
    painter.setPen(QPen(kRingGrey, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(place).adjusted(0.5, 0.5, -1.5, -1.5), 3, 3);
    const QRectF inner = QRectF(place).adjusted(3, 3, -3, -3);
    if (m_colour[row] == kNoColour) {
        painter.setPen(QPen(kFrameGrey, 1));
        painter.drawRoundedRect(inner, 2, 2);
        painter.setPen(QPen(kNoColourSlash, 2.0));
        painter.drawLine(inner.adjusted(3, 3, -3, -3).bottomLeft(), inner.adjusted(3, 3, -3, -3).topRight());
    } else {
        QPainterPath path;
        path.addRoundedRect(inner, 2, 2);
        painter.fillPath(path, ColorFromColorRef(m_colour[row]));
        painter.setPen(QPen(kFrameGrey, 1));
        painter.drawPath(path);
    }
    painter.restore();
}
