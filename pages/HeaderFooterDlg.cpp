/*
 * Edits the header and footer texts, their font, colour and margins, with a preview. The six texts
 * live in m_texts, and a single edit box shows the one whose position button is checked. Edits go
 * from the controls to the design object and then to the preview; loading, resetting and reading a
 * preset go the other way, changing the design object first and letting LoadFromDesign fill the
 * controls from it. Tokens for dates and page numbers are inserted as text, so they take the same
 * path as typing.
 */
#include "pages/HeaderFooterDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

#include "engine/IPD_PageDesign.h"
#include "engine/IPD_XmlElement.h"
#include "pages/DesignMarginRows.h"
#include "pages/DesignPreviewWnd.h"
#include "pages/DesignUnits.h"
#include "services/LangService.h"
#include "uikit/FlatEdit.h"
#include "uikit/ColorSwatchButton.h"

namespace {

constexpr int kKind = PD_DESIGN_HEADER_FOOTER;
// The order is that of the slots: button ids, m_texts and TextAt use the same 0 to 5, header left
// to right and then footer. The names are the keys under which presets store the texts.
constexpr const char* kTextAttributes[6] = {"Header_Left",  "Header_Center", "Header_Right",
                                            "Footer_Left",  "Footer_Center", "Footer_Right"};

}  // namespace

// For the seventh of March, m/d is passed to Qt as M/d and gives 3/7, while mm/dd gives 03/07.
QString CHeaderFooterDlg::DateSample(const QString& format, const QDate& date)
{
    // The formats write the month with "m"; Qt's date patterns take "M" for it and read "d" and
    // "y" as the formats mean them.
    return date.toString(QString(format).replace(u'm', u'M'));
}

// A format's place in this list is its number, which goes to the design object and into presets.
// Moving an entry or inserting one in the middle would change what saved presets mean.
QStringList CHeaderFooterDlg::DateFormats()
{
    return {QStringLiteral("m/d"),        QStringLiteral("m/d/yy"),     QStringLiteral("m/d/yyyy"),
            QStringLiteral("mm/dd/yy"),   QStringLiteral("mm/dd/yyyy"), QStringLiteral("d/m/yy"),
            QStringLiteral("d/m/yyyy"),   QStringLiteral("dd/mm/yy"),   QStringLiteral("dd/mm/yyyy"),
            QStringLiteral("mm/yy"),      QStringLiteral("mm/yyyy"),    QStringLiteral("m.d.yy"),
            QStringLiteral("m.d.yyyy"),   QStringLiteral("mm.dd.yy"),   QStringLiteral("mm.dd.yyyy"),
            QStringLiteral("mm.yy"),      QStringLiteral("d.m.yyyy"),   QStringLiteral("dd.mm.yy"),
            QStringLiteral("dd.mm.yyyy"), QStringLiteral("yy-mm-dd"),   QStringLiteral("yyyy-mm-dd")};
}

// Numbered by place like the date formats: 1 is "1 of n" for both SetPageNumbering and the
// presets.
QStringList CHeaderFooterDlg::PageFormats()
{
    return {QStringLiteral("1"), QStringLiteral("1 of n"), QStringLiteral("1/n"), QStringLiteral("Page 1"),
            QStringLiteral("Page 1 of n")};
}

CHeaderFooterDlg::CHeaderFooterDlg(IPD_PageDesign* design, IFontList* fonts, int mode, int page, QWidget* parent)
    : CDesignDialogBase(design, fonts, kKind, mode, page, parent)
{
    setWindowTitle(LangText(12812));
    m_positions = new QButtonGroup(this);
    auto* grid = new QGridLayout;
    // Three slots to a row: slot 4 lands in row 1, column 1, the centre of the footer, and takes
    // string 65444.
    for (int slot = 0; slot < 6; ++slot) {
        auto* radio = new QRadioButton(LangText(static_cast<unsigned>(65440 + slot)), this);
        m_positions->addButton(radio, slot);
        grid->addWidget(radio, slot / 3, slot % 3);
    }
    // One button has to be checked from the start, since checkedId() is used as an index into
    // m_texts and would be -1 with none checked.
    m_positions->button(0)->setChecked(true);
    Controls()->addRow(grid);
    auto* text = new CFlatEdit(this);
    text->SetPlaceholder(LangText(34308));
    m_text = text;
    m_dateButton = new QToolButton(this);
    m_dateButton->setText(LangText(65446));
    m_dateButton->setPopupMode(QToolButton::InstantPopup);
    auto* dates = new QMenu(m_dateButton);
    // Read once, so the samples in the menu and the date given to the design object below are the
    // same day even around midnight.
    const QDate today = QDate::currentDate();
    for (int i = 0; i < DateFormats().size(); ++i)
        dates->addAction(DateFormats()[i] + QStringLiteral("  (") + DateSample(DateFormats()[i], today) + QLatin1Char(')'),
                         this, [this, i] { InsertDate(i); });
    m_dateButton->setMenu(dates);
    m_pageButton = new QToolButton(this);
    m_pageButton->setText(LangText(65447));
    m_pageButton->setPopupMode(QToolButton::InstantPopup);
    auto* pages = new QMenu(m_pageButton);
    for (int i = 0; i < PageFormats().size(); ++i)
        pages->addAction(PageFormats()[i], this, [this, i] { InsertPageNumber(i); });
    m_pageButton->setMenu(pages);
    // The text has a row of its own, at least as wide as its hint, which is all an empty box
    // says of what goes there; the date and page number buttons go under it.
    text->setMinimumWidth(text->fontMetrics().horizontalAdvance(text->placeholderText()) + 4 * CFlatEdit::kEdge);
    Controls()->addRow(m_text);
    auto* insertRow = new QHBoxLayout;
    insertRow->addWidget(m_dateButton);
    insertRow->addWidget(m_pageButton);
    insertRow->addStretch();
    Controls()->addRow(insertRow);
    // m_color_ is the colour value and m_color the control that shows it. The first lambda reads
    // the value when it is called, not when the rows are built.
    const TextStyleControls style = AddTextStyleRows(
        this, Controls(), [this] { return m_color_; }, [this](int colour) { SetTextColor(colour); });
    m_fontBox = style.font;
    m_sizeBox = style.size;
    m_color = style.color;
    m_margins = new CDesignMarginRows(this);
    Controls()->addRow(LangText(65431), m_margins);

    connect(m_positions, &QButtonGroup::idClicked, this, &CHeaderFooterDlg::ShowSlot);
    // Handles typed text and inserted tokens alike. Until Loaded() is true, changes to the box are
    // neither stored nor sent.
    connect(m_text, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!Loaded())
            return;
        m_texts[m_positions->checkedId()] = text;
        SendTexts();
    });
    connect(m_margins, &CDesignMarginRows::marginsChanged, this, [this] {
        if (Loaded())
            SendMargins(m_margins);
    });
    Design()->SetDate(today.year(), today.month(), today.day());
    FinishSetUp();
}

QString CHeaderFooterDlg::TextAt(int slot) const
{
    IPD_PageDesign* d = Design();
    const char* texts[6] = {d->GetHeaderLeft(kKind), d->GetHeaderCenter(kKind), d->GetHeaderRight(kKind),
                            d->GetFooterLeft(kKind), d->GetFooterCenter(kKind), d->GetFooterRight(kKind)};
    // A null text from the design object reads as an empty one; slot must be 0 to 5.
    return QString::fromUtf8(texts[slot] ? texts[slot] : "");
}

void CHeaderFooterDlg::SendTexts()
{
    // The setters take three texts at a time, so an edit of one slot sends all six again. The
    // array keeps the UTF-8 bytes alive while their pointers are in use.
    QByteArray t[6];
    for (int i = 0; i < 6; ++i)
        t[i] = m_texts[i].toUtf8();
    Design()->SetHeaderTexts(kKind, t[0].constData(), t[1].constData(), t[2].constData());
    Design()->SetFooterTexts(kKind, t[3].constData(), t[4].constData(), t[5].constData());
    int charset = 0, flags = 0;
    float size = 0;
    // When GetFont returns zero, the font and size showing in the boxes are sent, so a text can be
    // entered without touching those boxes first.
    if (!Design()->GetFont(kKind, &size, &charset, &flags))
        SendFont(m_fontBox, m_sizeBox->currentData().toFloat());
    RefreshPreview();
}

void CHeaderFooterDlg::ShowSlot(int slot)
{
    // Filling the box is not an edit: unblocked, textChanged would send all the texts and refresh
    // the preview on a mere change of slot.
    QSignalBlocker block(m_text);
    m_text->setText(m_texts[slot]);
}

void CHeaderFooterDlg::InsertToken(const QString& token)
{
    // Goes in at the cursor, replacing a selection, and ends with a space so that typing can go
    // on. The textChanged handler then stores and sends the text.
    m_text->insert(QStringLiteral("<<") + token + QStringLiteral(">> "));
}

void CHeaderFooterDlg::InsertDate(int format)
{
    m_dateFormat = format;
    // The format has to be set before the token goes in, because the insertion refreshes the
    // preview. It belongs to no slot, so the last date format chosen is the one that m_dateFormat
    // and the presets keep.
    Design()->SetDateFormat(format);
    InsertToken(DateFormats().value(format));
}

void CHeaderFooterDlg::InsertPageNumber(int format)
{
    m_pageFormat = format;
    Design()->SetPageNumbering(m_startPage, format);
    InsertToken(PageFormats().value(format));
}

void CHeaderFooterDlg::SetTextColor(int colorref)
{
    m_color_ = colorref;
    ShowAndSendColor(m_color, colorref);
}

void CHeaderFooterDlg::LoadFromDesign()
{
    IPD_PageDesign* d = Design();
    ShowFont(m_fontBox, m_sizeBox, QStringLiteral("Arial"));
    // A negative colour from the design object becomes 0, black.
    m_color_ = qMax(0, d->GetColor(kKind));
    m_color->SetColor(static_cast<ColorRef>(m_color_));
    for (int i = 0; i < 6; ++i)
        m_texts[i] = TextAt(i);
    // Comes after m_texts is filled and keeps the checked position, so a reload does not move the
    // user to another slot.
    ShowSlot(m_positions->checkedId());
    float left = 0, right = 0, top = 0, bottom = 0;
    d->GetMargins(kKind, &left, &right, &top, &bottom);
    m_margins->SetPoints(left, right, top, bottom);
    Preview()->SetHeaderGuide(left, right, top);
    Preview()->SetFooterGuide(left, right, bottom);
}

// The side margins become 72 points, one inch, and the top and bottom 36, half an inch. Font,
// colour and the date and page number formats are not touched. LoadFromDesign comes last to bring
// the controls in line.
void CHeaderFooterDlg::ResetToDefaults()
{
    // Margins, texts and range go back to their defaults, in the design object too.
    Design()->SetMargins(kKind, 72, 72, 36, 36);
    for (QString& text : m_texts)
        text.clear();
    Design()->SetHeaderTexts(kKind, "", "", "");
    Design()->SetFooterTexts(kKind, "", "", "");
    Design()->SetRange(kKind, -1, -1, 1, 1);
    LoadFromDesign();
}

void CHeaderFooterDlg::WritePreset(IPD_XmlElement* e)
{
    WritePresetFont(e, "Font", m_fontBox, m_sizeBox);
    e->SetAttrInt("Color", m_color_);
    float top = 0, bottom = 0, left = 0, right = 0;
    // The order here is top, bottom, left, right, whereas Points, SetPoints and GetMargins take
    // left, right, top, bottom. All are floats, so the compiler will not notice a mix-up.
    m_margins->Shown(&top, &bottom, &left, &right);
    e->SetAttrFloat("margin_top", top);
    e->SetAttrFloat("margin_bottom", bottom);
    e->SetAttrFloat("margin_left", left);
    e->SetAttrFloat("margin_right", right);
    // Margins are stored as shown, so their figures mean nothing without this unit beside them.
    e->SetAttrInt("unit", m_margins->Unit());
    for (int i = 0; i < 6; ++i)
        e->SetAttrString(kTextAttributes[i], TextAt(i).toUtf8().constData());
    e->SetAttrInt("DateFormat", m_dateFormat);
    e->SetAttrInt("PageNumberFormat", m_pageFormat);
    e->SetAttrInt("StartPage", m_startPage);
    WritePresetRange(e);
}

void CHeaderFooterDlg::ReadPreset(IPD_XmlElement* e)
{
    IPD_PageDesign* d = Design();
    ReadPresetFont(e, "Font", m_fontBox, m_sizeBox);
    d->SetColor(kKind, e->GetAttrInt("Color"));
    // A preset without a unit has its margins read as inches.
    const int unit = e->HasAttr("unit") ? e->GetAttrInt("unit") : design_units::kInch;
    // Puts the stored figures into the rows first, so that Points below can return them converted
    // for the design object.
    m_margins->SetShown(e->GetAttrFloat("margin_top"), e->GetAttrFloat("margin_bottom"),
                        e->GetAttrFloat("margin_left"), e->GetAttrFloat("margin_right"), unit);
    float left = 0, right = 0, top = 0, bottom = 0;
    m_margins->Points(&left, &right, &top, &bottom);
    d->SetMargins(kKind, left, right, top, bottom);
    // Each QByteArray holds its own copy of the attribute, and a null string would reach the
    // setters as an empty one.
    QByteArray t[6];
    for (int i = 0; i < 6; ++i)
        t[i] = e->GetAttrString(kTextAttributes[i]);
    d->SetHeaderTexts(kKind, t[0].constData(), t[1].constData(), t[2].constData());
    d->SetFooterTexts(kKind, t[3].constData(), t[4].constData(), t[5].constData());
    m_dateFormat = e->GetAttrInt("DateFormat");
    m_pageFormat = e->GetAttrInt("PageNumberFormat");
    m_startPage = e->GetAttrInt("StartPage");
    // The fields and the design object are set together: the fields are what WritePreset saves,
    // and LoadFromDesign does not read these numbers back.
    d->SetDateFormat(m_dateFormat);
    d->SetPageNumbering(m_startPage, m_pageFormat);
    ReadPresetRange(e);
    LoadFromDesign();
    // LoadFromDesign has just refilled the margin rows from points. Setting them again brings back
    // the preset's own figures and unit, free of rounding from the conversion.
    m_margins->SetShown(e->GetAttrFloat("margin_top"), e->GetAttrFloat("margin_bottom"),
                        e->GetAttrFloat("margin_left"), e->GetAttrFloat("margin_right"), unit);
}
