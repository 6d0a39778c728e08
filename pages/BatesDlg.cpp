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
#include "pages/DesignPreviewWnd.h"
#include "pages/DesignUnits.h"
#include "services/LangService.h"
#include "uikit/ColorPickerPopup.h"
#include "uikit/ColorSwatchButton.h"

namespace {

constexpr int kKind = PD_DESIGN_BATES;
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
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
    : CDesignDialogBase(design, fonts, kKind, 0, page, parent)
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
    m_fontBox = new QComboBox(this);
    m_sizeBox = new QComboBox(this);
    for (int size : kSizes)
        m_sizeBox->addItem(QString::number(size), size);
    m_color = new CColorSwatchButton(this);
    Controls()->addRow(LangText(65422), m_fontBox);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(m_sizeBox);
    sizeRow->addWidget(new QLabel(LangText(65423), this));
    sizeRow->addWidget(m_color);
    Controls()->addRow(LangText(65430), sizeRow);
    m_opacity = new QSlider(Qt::Horizontal, this);
    m_opacity->setRange(0, 100);
    m_opacity->setValue(100);
    Controls()->addRow(LangText(62129), m_opacity);
    m_margins = new CDesignMarginRows(this);
    Controls()->addRow(LangText(65431), m_margins);

    for (QLineEdit* edit : {m_prefix, m_start, m_suffix})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (Loaded())
                UpdatePositionTexts();
        });
    const auto fontChanged = [this] {
        if (Loaded()) {
            SendFont(m_fontBox, m_sizeBox->currentData().toFloat());
            RefreshPreview();
        }
    };
    connect(m_fontBox, &QComboBox::currentIndexChanged, this, fontChanged);
    connect(m_sizeBox, &QComboBox::currentIndexChanged, this, fontChanged);
    connect(m_color, &QAbstractButton::clicked, this, [this] {
        CColorPickerPopup picker(this, QRect(m_color->mapToGlobal(QPoint(0, 0)), m_color->size()), false);
        picker.SetColor(static_cast<ColorRef>(m_colorRef));
        if (picker.DoModal() == QDialog::Accepted)
            SetTextColor(static_cast<int>(picker.GetColor()));
    });
    connect(m_opacity, &QSlider::valueChanged, this, [this](int value) {
        if (!Loaded())
            return;
        float scale = 1, rotation = 0, opacity = 1;
        Design()->GetAppearance(kKind, &scale, &rotation, &opacity);
        Design()->SetAppearance(kKind, scale, rotation, value / 100.0f);
        RefreshPreview();
    });
    connect(m_margins, &CDesignMarginRows::marginsChanged, this, [this] {
        if (Loaded())
            SendMargins();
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
    Design()->SetHeaderTexts(kKind, texts[0], texts[1], texts[2]);
    Design()->SetFooterTexts(kKind, texts[3], texts[4], texts[5]);
    int charset = 0, flags = 0;
    float size = 0;
    if (!Design()->GetFont(kKind, &size, &charset, &flags))
        SendFont(m_fontBox, m_sizeBox->currentData().toFloat());
    RefreshPreview();
}

void CBatesDlg::SendMargins()
{
    float left = 0, right = 0, top = 0, bottom = 0;
    m_margins->Points(&left, &right, &top, &bottom);
    Design()->SetMargins(kKind, left, right, top, bottom);
    Preview()->SetHeaderGuide(left, right, top);
    Preview()->SetFooterGuide(left, right, bottom);
    RefreshPreview();
}

void CBatesDlg::SetTextColor(int colorref)
{
    m_colorRef = colorref;
    m_color->SetColor(static_cast<ColorRef>(colorref));
    Design()->SetColor(kKind, colorref);
    RefreshPreview();
}

void CBatesDlg::LoadFromDesign()
{
    IPD_PageDesign* d = Design();
    float size = 16;
    int charset = 0, flags = 0;
    const bool hasFont = d->GetFont(kKind, &size, &charset, &flags) != nullptr;
    {
        QSignalBlocker blockFont(m_fontBox), blockSize(m_sizeBox);
        FillFontBox(m_fontBox, hasFont ? QString::fromUtf8(d->GetFontName(kKind)) : QStringLiteral("Arial"));
        if (m_fontBox->currentIndex() < 0 && !hasFont && m_fontBox->count() > 0)
            m_fontBox->setCurrentIndex(0);
        const int sizeIndex = m_sizeBox->findData(hasFont ? int(size) : 16);
        m_sizeBox->setCurrentIndex(sizeIndex >= 0 ? sizeIndex : m_sizeBox->findData(16));
    }
    m_colorRef = qMax(0, d->GetColor(kKind));
    m_color->SetColor(static_cast<ColorRef>(m_colorRef));
    // The positions and fields come from the texts the element carries.
    const char* texts[6] = {d->GetHeaderLeft(kKind), d->GetHeaderCenter(kKind), d->GetHeaderRight(kKind),
                            d->GetFooterLeft(kKind), d->GetFooterCenter(kKind), d->GetFooterRight(kKind)};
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
    d->GetAppearance(kKind, &scale, &rotation, &opacity);
    m_opacity->setValue(int(opacity * 100 + 0.5f));
    // Margins start at 0 each time the dialog opens.
    m_margins->SetPoints(0, 0, 0, 0);
    d->SetMargins(kKind, 0, 0, 0, 0);
    UpdatePositionTexts();
}

void CBatesDlg::ResetToDefaults()
{
    Design()->SetBatesFormat(6, 1, "", "");
    Design()->SetHeaderTexts(kKind, "", "", "");
    Design()->SetFooterTexts(kKind, "", "", "");
    Design()->SetRange(kKind, -1, -1, 1, 1);
    LoadFromDesign();
}

void CBatesDlg::WritePreset(IPD_XmlElement* e)
{
    if (m_fontBox->currentIndex() >= 0)
        e->SetAttrString("Font", m_fontBox->currentText().toUtf8().constData());
    e->SetAttrInt("FontSize", m_sizeBox->currentIndex() >= 0 ? m_sizeBox->currentData().toInt() : 16);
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
    int first = -1, last = -1, odd = 0, even = 0;
    Design()->GetRange(kKind, &first, &last, &odd, &even);
    e->SetAttrInt("Even", even);
    e->SetAttrInt("Odd", odd);
    e->SetAttrInt("Start", first);
    e->SetAttrInt("End", last);
}

void CBatesDlg::ReadPreset(IPD_XmlElement* e)
{
    IPD_PageDesign* d = Design();
    const QString face = QString::fromUtf8(e->GetAttrString("Font"));
    const int size = e->HasAttr("FontSize") ? e->GetAttrInt("FontSize") : 16;
    {
        QSignalBlocker blockFont(m_fontBox), blockSize(m_sizeBox);
        if (!face.isEmpty())
            FillFontBox(m_fontBox, face);
        const int sizeIndex = m_sizeBox->findData(size);
        if (sizeIndex >= 0)
            m_sizeBox->setCurrentIndex(sizeIndex);
    }
    SendFont(m_fontBox, float(size));
    d->SetColor(kKind, e->GetAttrInt("Color"));
    float scale = 1, rotation = 0, opacity = 1;
    d->GetAppearance(kKind, &scale, &rotation, &opacity);
    d->SetAppearance(kKind, scale, rotation, e->GetAttrInt("Opacity") / 100.0f);
    const QString start = QString::fromUtf8(e->GetAttrString("StartAt"));
    const QByteArray prefix = e->GetAttrString("Prefix"), suffix = e->GetAttrString("Suffix");
    d->SetBatesFormat(qMax(4, int(start.size())), start.toLongLong(), prefix.constData(), suffix.constData());
    const QByteArray token = BuildBatesToken(QString::fromUtf8(prefix), start, QString::fromUtf8(suffix)).toUtf8();
    const char* texts[6];
    for (int slot = 0; slot < 6; ++slot)
        texts[slot] = e->GetAttrInt(kFlagAttributes[slot]) ? token.constData() : "";
    d->SetHeaderTexts(kKind, texts[0], texts[1], texts[2]);
    d->SetFooterTexts(kKind, texts[3], texts[4], texts[5]);
    d->SetRange(kKind, e->GetAttrInt("Start"), e->GetAttrInt("End"), e->GetAttrInt("Odd"), e->GetAttrInt("Even"));
    LoadFromDesign();
    {
        QSignalBlocker block(m_start);
        m_start->setText(start);
    }
    const int unit = e->HasAttr("unit") ? e->GetAttrInt("unit") : design_units::kInch;
    m_margins->SetShown(e->GetAttrFloat("margin_top"), e->GetAttrFloat("margin_bottom"),
                        e->GetAttrFloat("margin_left"), e->GetAttrFloat("margin_right"), unit);
    SendMargins();
    UpdatePositionTexts();
}
