#include "pages/BatesDlg.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QToolButton>

#include "engine/IPD_PageDesign.h"
#include "engine/IPD_XmlElement.h"
#include "pages/DesignMarginRows.h"
#include "pages/DesignPercentRow.h"
#include "pages/DesignPreviewWnd.h"
#include "pages/DesignUnits.h"
#include "services/LangService.h"
#include "uikit/OrvEdt_Slider.h"
#include "uikit/ColorSwatchButton.h"

namespace {

constexpr int kBatesKind = PD_DESIGN_BATES;
constexpr const char* kFlagAttributes[6] = {"HeaderLeft", "HeaderCenter", "HeaderRight",
                                            "FooterLeft", "FooterCenter", "FooterRight"};
constexpr const char* kTextAttributes[6] = {"Header_Left", "Header_Center", "Header_Right",
                                            "Footer_Left", "Footer_Center", "Footer_Right"};

}  // namespace

QString CBatesDlg::BuildBatesToken(const QString& prefix, const QString& start, const QString& suffix)
{
    const int digits = qMax(4, int(start.size()));
    const qlonglong number = start.trimmed().toLongLong();
    QString token = QStringLiteral("Bates Number#%1#%2#%3#%4").arg(digits).arg(number).arg(prefix, suffix);
    while (token.endsWith(QLatin1Char('#')) || token.endsWith(QLatin1Char('>')))
        token.chop(1);
    return QStringLiteral("<<") + token + QStringLiteral(">>");
}

CBatesDlg::CBatesDlg(IPD_PageDesign* design, IFontList* fonts, int page, QWidget* parent)
    : CDesignDialogBase(design, fonts, kBatesKind, 0, page, parent)
{
    setWindowTitle(LangText(12813));
    auto* grid = new QGridLayout;
    for (int slot = 0; slot < 6; ++slot) {
        m_positionButtons[slot] = new QToolButton(this);
        m_positionButtons[slot]->setText(LangText(static_cast<unsigned>(65440 + slot)));
        m_positionButtons[slot]->setCheckable(true);
        grid->addWidget(m_positionButtons[slot], slot / 3, slot % 3);
        connect(m_positionButtons[slot], &QToolButton::toggled, this, [this] {
            if (Loaded())
                UpdatePositionTexts();
        });
    }
    Controls()->addRow(grid);
    m_prefix = new QLineEdit(this);
    m_start = new QLineEdit(QStringLiteral("000001"), this);
    m_start->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,15}")), m_start));
    m_suffix = new QLineEdit(this);
    m_sample = new QLineEdit(this);
    m_sample->setReadOnly(true);
    Controls()->addRow(LangText(65436), m_prefix);
    Controls()->addRow(LangText(65437), m_start);
    Controls()->addRow(LangText(65438), m_suffix);
    Controls()->addRow(LangText(65439), m_sample);
    const TextStyleControls style = AddTextStyleRows(
        this, Controls(), [this] { return m_colorRef; }, [this](int colour) { SetTextColor(colour); });
    m_fontBox = style.font;
    m_sizeBox = style.size;
    m_color = style.color;
    m_opacity = new COrvEdt_Slider(this);
    m_opacity->setRange(0, 100);
    m_opacity->setValue(100);
    m_opacityRow = new CDesignPercentRow(m_opacity, {0, 10, 25, 50, 75, 100}, this);
    Controls()->addRow(LangText(62129), m_opacityRow);
    m_margins = new CDesignMarginRows(this);
    Controls()->addRow(LangText(65431), m_margins);

    for (QLineEdit* edit : {m_prefix, m_start, m_suffix})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (Loaded())
                UpdatePositionTexts();
        });
    connect(m_opacity, &QSlider::valueChanged, this, [this](int value) {
        if (!Loaded())
            return;
        float scale = 1, rotation = 0, opacity = 1;
        Design()->GetAppearance(kBatesKind, &scale, &rotation, &opacity);
        Design()->SetAppearance(kBatesKind, scale, rotation, value / 100.0f);
        RefreshPreview();
    });
    connect(m_margins, &CDesignMarginRows::marginsChanged, this, [this] {
        if (Loaded())
            SendMargins(m_margins);
    });
    const QDate today = QDate::currentDate();
    Design()->SetDate(today.year(), today.month(), today.day());
    FinishSetUp();
}

void CBatesDlg::UpdatePositionTexts()
{
    const QString start = m_start->text().isEmpty() ? QStringLiteral("1") : m_start->text();
    const int digits = qMax(4, int(start.size()));
    m_sample->setText(m_prefix->text() + QStringLiteral("%1").arg(start.toLongLong(), digits, 10, QLatin1Char('0')) +
                      m_suffix->text());
    const QByteArray prefix = m_prefix->text().toUtf8(), suffix = m_suffix->text().toUtf8();
    Design()->SetBatesFormat(digits, start.toLongLong(), prefix.constData(), suffix.constData());
    const QByteArray token = BuildBatesToken(m_prefix->text(), start, m_suffix->text()).toUtf8();
    const char* texts[6];
    for (int slot = 0; slot < 6; ++slot)
        texts[slot] = m_positionButtons[slot]->isChecked() ? token.constData() : "";
    Design()->SetHeaderTexts(kBatesKind, texts[0], texts[1], texts[2]);
    Design()->SetFooterTexts(kBatesKind, texts[3], texts[4], texts[5]);
    int charset = 0, flags = 0;
    float size = 0;
    if (!Design()->GetFont(kBatesKind, &size, &charset, &flags))
        SendFont(m_fontBox, m_sizeBox->currentData().toFloat());
    RefreshPreview();
}

void CBatesDlg::SetTextColor(int colorref)
{
    m_colorRef = colorref;
    ShowAndSendColor(m_color, colorref);
}

void CBatesDlg::LoadFromDesign()
{
    IPD_PageDesign* d = Design();
    ShowFont(m_fontBox, m_sizeBox, QStringLiteral("Arial"));
    m_colorRef = qMax(0, d->GetColor(kBatesKind));
    m_color->SetColor(static_cast<ColorRef>(m_colorRef));
    // The positions and fields come from the texts the element carries.
    const char* texts[6] = {d->GetHeaderLeft(kBatesKind),   d->GetHeaderCenter(kBatesKind),
                            d->GetHeaderRight(kBatesKind),  d->GetFooterLeft(kBatesKind),
                            d->GetFooterCenter(kBatesKind), d->GetFooterRight(kBatesKind)};
    bool any = false;
    for (int slot = 0; slot < 6; ++slot) {
        QSignalBlocker block(m_positionButtons[slot]);
        const bool set = texts[slot] && *texts[slot];
        m_positionButtons[slot]->setChecked(set);
        any = any || set;
    }
    if (!any) {
        QSignalBlocker block(m_positionButtons[0]);
        m_positionButtons[0]->setChecked(true);
    }
    QSignalBlocker bp(m_prefix), bs(m_start), bx(m_suffix), bo(m_opacity);
    m_prefix->setText(QString::fromUtf8(d->GetBatesPrefix()));
    m_suffix->setText(QString::fromUtf8(d->GetBatesSuffix()));
    const int digits = qMax(1, d->GetBatesDigits());
    m_start->setText(QStringLiteral("%1").arg(qMax<qlonglong>(0, d->GetBatesStart()), digits, 10, QLatin1Char('0')));
    float scale = 1, rotation = 0, opacity = 1;
    d->GetAppearance(kBatesKind, &scale, &rotation, &opacity);
    m_opacity->setValue(int(opacity * 100 + 0.5f));
    m_opacityRow->ShowValue();
    // Margins start at 0 each time the dialog opens.
    m_margins->SetPoints(0, 0, 0, 0);
    d->SetMargins(kBatesKind, 0, 0, 0, 0);
    UpdatePositionTexts();
}

void CBatesDlg::ResetToDefaults()
{
    Design()->SetBatesFormat(4, 1, "", "");
    Design()->SetHeaderTexts(kBatesKind, "", "", "");
    Design()->SetFooterTexts(kBatesKind, "", "", "");
    Design()->SetRange(kBatesKind, -1, -1, 1, 1);
    LoadFromDesign();
}

void CBatesDlg::WritePreset(IPD_XmlElement* e)
{
    WritePresetFont(e, "Font", m_fontBox, m_sizeBox);
    e->SetAttrInt("Color", m_colorRef);
    e->SetAttrInt("Opacity", m_opacity->value());
    e->SetAttrString("Prefix", m_prefix->text().toUtf8().constData());
    e->SetAttrString("Suffix", m_suffix->text().toUtf8().constData());
    e->SetAttrString("StartAt", m_start->text().toUtf8().constData());
    float top = 0, bottom = 0, left = 0, right = 0;
    m_margins->Shown(&top, &bottom, &left, &right);
    e->SetAttrFloat("margin_top", top);
    e->SetAttrFloat("margin_bottom", bottom);
    e->SetAttrFloat("margin_left", left);
    e->SetAttrFloat("margin_right", right);
    e->SetAttrInt("unit", m_margins->Unit());
    for (int slot = 0; slot < 6; ++slot)
        e->SetAttrInt(kFlagAttributes[slot], m_positionButtons[slot]->isChecked() ? 1 : 0);
    const QByteArray token = BuildBatesToken(m_prefix->text(), m_start->text(), m_suffix->text()).toUtf8();
    for (int slot = 0; slot < 6; ++slot)
        if (m_positionButtons[slot]->isChecked())
            e->SetAttrString(kTextAttributes[slot], token.constData());
    e->SetAttrInt("StartPage", 0);
    WritePresetRange(e);
}

void CBatesDlg::ReadPreset(IPD_XmlElement* e)
{
    IPD_PageDesign* d = Design();
    ReadPresetFont(e, "Font", m_fontBox, m_sizeBox);
    d->SetColor(kBatesKind, e->GetAttrInt("Color"));
    float scale = 1, rotation = 0, opacity = 1;
    d->GetAppearance(kBatesKind, &scale, &rotation, &opacity);
    d->SetAppearance(kBatesKind, scale, rotation, e->GetAttrInt("Opacity") / 100.0f);
    const QString start = QString::fromUtf8(e->GetAttrString("StartAt"));
    const QByteArray prefix = e->GetAttrString("Prefix"), suffix = e->GetAttrString("Suffix");
    d->SetBatesFormat(qMax(4, int(start.size())), start.toLongLong(), prefix.constData(), suffix.constData());
    const QByteArray token = BuildBatesToken(QString::fromUtf8(prefix), start, QString::fromUtf8(suffix)).toUtf8();
    const char* texts[6];
    for (int slot = 0; slot < 6; ++slot)
        texts[slot] = e->GetAttrInt(kFlagAttributes[slot]) ? token.constData() : "";
    d->SetHeaderTexts(kBatesKind, texts[0], texts[1], texts[2]);
    d->SetFooterTexts(kBatesKind, texts[3], texts[4], texts[5]);
    ReadPresetRange(e);
    LoadFromDesign();
    {
        QSignalBlocker block(m_start);
        m_start->setText(start);
    }
    const int unit = e->HasAttr("unit") ? e->GetAttrInt("unit") : design_units::kInch;
    m_margins->SetShown(e->GetAttrFloat("margin_top"), e->GetAttrFloat("margin_bottom"),
                        e->GetAttrFloat("margin_left"), e->GetAttrFloat("margin_right"), unit);
    SendMargins(m_margins);
    UpdatePositionTexts();
}
