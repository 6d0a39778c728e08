#include "pages/BackgroundDlg.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>

#include "engine/IPD_PageDesign.h"
#include "engine/IPD_XmlElement.h"
#include "pages/DesignPercentRow.h"
#include "pages/DesignRotationRow.h"
#include "services/LangService.h"
#include "uikit/OrvEdt_Slider.h"
#include "uikit/ColorSwatchButton.h"
#include "uikit/IconButton.h"
#include "uikit/IconTextButton.h"
#include "uikit/SkinImageCache.h"

namespace {

constexpr int kKind = PD_DESIGN_BACKGROUND;

}  // namespace

CBackgroundDlg::CBackgroundDlg(IPD_PageDesign* design, IFontList* fonts, int mode, int page, QWidget* parent)
    : CDesignDialogBase(design, fonts, kKind, mode, page, parent)
{
    setWindowTitle(LangText(34077));
    m_sources = new QButtonGroup(this);
    m_colorSource = MakeSourceButton(65423, "SourceColor.pdf", PD_SOURCE_COLOR);
    m_imageSource = MakeSourceButton(33914, "SourceImage.pdf", PD_SOURCE_IMAGE);
    m_pdfSource = MakeSourceButton(65402, "SourcePdf.pdf", PD_SOURCE_PDF);
    auto* radios = new QHBoxLayout;
    for (CIconButton* button : {m_colorSource, m_imageSource, m_pdfSource}) {
        for (CIconButton* peer : {m_colorSource, m_imageSource, m_pdfSource})
            if (peer != button)
                button->AddGroupPeer(peer);
        radios->addWidget(button);
    }
    radios->addStretch(1);
    Controls()->addRow(LangText(65426), radios);
    m_color = new CColorSwatchButton(this);
    Controls()->addRow(LangText(65423), m_color);
    m_fileRows = AddSourceFileRows(
        this, Controls(), &m_source, [this](const QString& path) { return ChooseSourceFile(path); },
        [this] { return m_pdfSource->GetCheck() == 1; }, [this] { return m_opacity ? m_opacity->value() : 100; },
        MakeBrowseButton());
    m_file = m_fileRows.path;
    m_browse = m_fileRows.browse;
    m_sourcePage = m_fileRows.page;
    m_rotation = new CDesignRotationRow(this);
    Controls()->addRow(LangText(12807), m_rotation);
    m_scale = new COrvEdt_Slider(this);
    m_scale->setRange(0, 500);
    m_scale->setValue(100);
    m_scaleRow = new CDesignPercentRow(m_scale, {50, 70, 75, 100, 125, 150, 200, 300, 500}, this);
    Controls()->addRow(LangText(65403), m_scaleRow);
    m_opacity = new COrvEdt_Slider(this);
    m_opacity->setRange(0, 100);
    m_opacity->setValue(100);
    m_opacityRow = new CDesignPercentRow(m_opacity, {0, 10, 25, 50, 75, 100}, this);
    Controls()->addRow(LangText(62129), m_opacityRow);

    connect(m_sources, &QButtonGroup::idClicked, this, [this](int type) {
        ShowSource(type);
        if (type == PD_SOURCE_COLOR && m_colorRef != -1) {
            Design()->SetSource(kKind, PD_SOURCE_COLOR, nullptr, nullptr, nullptr, -1);
            RefreshPreview();
        } else if (type != PD_SOURCE_COLOR && !m_file->text().isEmpty()) {
            ChooseSourceFile(m_file->text());
        }
    });
    connect(m_color, &QAbstractButton::clicked, this, [this] {
        int chosen = 0;
        if (PickColor(m_color, m_colorRef, &chosen))
            SetBackgroundColor(chosen);
    });
    const auto appearance = [this] {
        if (!Loaded())
            return;
        SendAppearance();
        RefreshPreview();
    };
    connect(m_scale, &QSlider::valueChanged, this, appearance);
    connect(m_opacity, &QSlider::valueChanged, this, appearance);
    connect(m_rotation, &CDesignRotationRow::angleChanged, this, appearance);
    FinishSetUp();
}

// The browse button beside the file path: the program's picture button with the browse icon.
CIconTextButton* CBackgroundDlg::MakeBrowseButton()
{
    constexpr int kIconSide = 20;
    auto* button = new CIconTextButton(this);
    button->SetIcon(SkinPath(QStringLiteral("Watermark/Browse.pdf")));
    button->SetIconSize(kIconSide, kIconSide);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

CIconButton* CBackgroundDlg::MakeSourceButton(unsigned textId, const char* icon, int type)
{
    constexpr int kIconSide = 24;
    auto* button = new CIconButton(this);
    button->setText(LangText(textId));
    button->SetIcon(SkinPath(QStringLiteral("Background/") + QLatin1String(icon)), kIconSide, kIconSide);
    button->SetCheckedBkColor(0xDCDCDC);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The group only maps the buttons to their source types: each button keeps its own check.
    m_sources->addButton(button, type);
    return button;
}

QButtonGroup* CBackgroundDlg::Rotations() const
{
    return m_rotation->Group();
}

void CBackgroundDlg::SendAppearance()
{
    Design()->SetAppearance(kKind, -m_scale->value() / 100.0f, m_rotation->Angle(), m_opacity->value() / 100.0f);
}

void CBackgroundDlg::ShowSource(int type)
{
    if (auto* button = static_cast<CIconButton*>(m_sources->button(type == PD_SOURCE_NONE ? PD_SOURCE_COLOR : type)))
        button->SetCheck(1);
    const bool file = type == PD_SOURCE_IMAGE || type == PD_SOURCE_PDF;
    m_color->setEnabled(!file);
    m_file->setEnabled(file);
    m_browse->setEnabled(file);
    m_sourcePage->setEnabled(type == PD_SOURCE_PDF);
    ShowSourceSample(m_fileRows, type);
}

void CBackgroundDlg::SetBackgroundColor(int colorref)
{
    m_colorRef = colorref;
    m_color->SetColor(static_cast<ColorRef>(qMax(0, colorref)));
    Design()->SetColor(kKind, colorref);
    Design()->SetSource(kKind, PD_SOURCE_COLOR, nullptr, nullptr, nullptr, -1);
    ShowSource(PD_SOURCE_COLOR);
    RefreshPreview();
}

bool CBackgroundDlg::ChooseSourceFile(const QString& path)
{
    if (!TakeSourceFile(m_source, m_fileRows, path))
        return false;
    ShowSource(m_source.IsPdf() ? PD_SOURCE_PDF : PD_SOURCE_IMAGE);
    RefreshPreview();
    return true;
}

void CBackgroundDlg::LoadFromDesign()
{
    IPD_PageDesign* d = Design();
    const int type = d->GetSourceType(kKind);
    // An existing colour background is the colour chosen, so that it can be applied again.
    m_colorRef = d->GetColor(kKind);
    m_color->SetColor(static_cast<ColorRef>(qMax(0, m_colorRef)));
    if (const char* file = d->GetSourceFile(kKind))
        m_file->setText(QString::fromUtf8(file));
    ShowSource(type);
    float scale = -1, angle = 0, opacity = 1;
    d->GetAppearance(kKind, &scale, &angle, &opacity);
    {
        QSignalBlocker bs(m_scale), bo(m_opacity);
        m_scale->setValue(qBound(0, int(std::lround(std::fabs(scale) * 100)), 500));
        m_opacity->setValue(qBound(0, int(std::lround(opacity * 100)), 100));
    }
    m_scaleRow->ShowValue();
    m_opacityRow->ShowValue();
    m_rotation->SetAngle(angle);
}

void CBackgroundDlg::ResetToDefaults()
{
    IPD_PageDesign* d = Design();
    d->SetSource(kKind, PD_SOURCE_COLOR, nullptr, nullptr, nullptr, -1);
    d->SetColor(kKind, -1);
    d->SetAppearance(kKind, -1.0f, 0, 1.0f);
    d->SetRange(kKind, -1, -1, 1, 1);
    m_file->clear();
    m_source.Clear();
    LoadFromDesign();
}

void CBackgroundDlg::WritePreset(IPD_XmlElement* e)
{
    IPD_PageDesign* d = Design();
    const int type = m_colorSource->GetCheck() == 1 ? PD_SOURCE_COLOR : d->GetSourceType(kKind);
    e->SetAttrInt("Type", type);
    if (type == PD_SOURCE_COLOR) {
        e->SetAttrInt("BG_Color", m_colorRef);
    } else if (const char* file = d->GetSourceFile(kKind)) {
        e->SetAttrString("FileName", file);
        if (type == PD_SOURCE_PDF)
            e->SetAttrInt("PageIndex", d->GetSourcePage(kKind));
    }
    e->SetAttrFloat("Rotation", m_rotation->Angle());
    e->SetAttrFloat("Opacity", float(m_opacity->value()));
    e->SetAttrInt("IsRelativeSacle", 1);
    e->SetAttrFloat("RelativeScale", float(m_scale->value()));
    WritePresetRange(e);
}

void CBackgroundDlg::ReadPreset(IPD_XmlElement* e)
{
    IPD_PageDesign* d = Design();
    const int type = e->GetAttrInt("Type");
    ReadPresetAppearance(e, kKind);
    ReadPresetRange(e);
    if (type == PD_SOURCE_COLOR) {
        d->SetColor(kKind, e->GetAttrInt("BG_Color"));
        d->SetSource(kKind, PD_SOURCE_COLOR, nullptr, nullptr, nullptr, -1);
    } else {
        const QString file = QString::fromUtf8(e->GetAttrString("FileName"));
        if (!file.isEmpty() && ChooseSourceFile(file) && type == PD_SOURCE_PDF)
            ReadPresetSourcePage(e, kKind, m_source, m_fileRows);
    }
    LoadFromDesign();
    // The preset's source button is the one checked.
    ShowSource(type);
}

bool CBackgroundDlg::AcceptInput()
{
    IPD_PageDesign* d = Design();
    if (m_colorSource->GetCheck() == 1) {
        if (m_colorRef == -1) {
            reject();
            return false;
        }
        d->SetSource(kKind, PD_SOURCE_COLOR, nullptr, nullptr, nullptr, -1);
    } else if (!AcceptSourceFile(kKind)) {
        return false;
    }
    // The scale the controls show is the one applied.
    SendAppearance();
    return true;
}
