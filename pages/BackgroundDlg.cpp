#include "pages/BackgroundDlg.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>

#include "engine/IPD_PageDesign.h"
#include "engine/IPD_XmlElement.h"
#include "pages/WatermarkDlg.h"
#include "services/LangService.h"
#include "uikit/ColorPickerPopup.h"
#include "uikit/ColorSwatchButton.h"

namespace {

constexpr int kKind = PD_DESIGN_BACKGROUND;
constexpr int kCustomRotation = 1000;

}  // namespace

CBackgroundDlg::CBackgroundDlg(IPD_PageDesign* design, IFontList* fonts, int mode, int page, QWidget* parent)
    : CDesignDialogBase(design, fonts, kKind, mode, page, parent)
{
    setWindowTitle(LangText(34077));
    m_sources = new QButtonGroup(this);
    m_colorSource = new QRadioButton(LangText(65423), this);
    m_imageSource = new QRadioButton(LangText(33914), this);
    m_pdfSource = new QRadioButton(LangText(65402), this);
    m_sources->addButton(m_colorSource, PD_SOURCE_COLOR);
    m_sources->addButton(m_imageSource, PD_SOURCE_IMAGE);
    m_sources->addButton(m_pdfSource, PD_SOURCE_PDF);
    auto* radios = new QHBoxLayout;
    for (QRadioButton* radio : {m_colorSource, m_imageSource, m_pdfSource})
        radios->addWidget(radio);
    Controls()->addRow(LangText(65426), radios);
    m_color = new CColorSwatchButton(this);
    Controls()->addRow(LangText(65423), m_color);
    m_file = new QLineEdit(this);
    m_file->setReadOnly(true);
    m_file->setPlaceholderText(LangText(34306));
    m_browse = new QToolButton(this);
    m_browse->setText(QStringLiteral("..."));
    m_browse->setToolTip(LangText(65413));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file);
    fileRow->addWidget(m_browse);
    Controls()->addRow(LangText(65428), fileRow);
    m_sourcePage = new QSpinBox(this);
    m_sourcePage->setRange(1, 1);
    Controls()->addRow(LangText(65421), m_sourcePage);
    m_rotations = new QButtonGroup(this);
    auto* rotationRow = new QHBoxLayout;
    for (int angle : {45, 0, -45, -90}) {
        auto* radio = new QRadioButton(QString::number(angle) + QChar(0x00B0), this);
        m_rotations->addButton(radio, angle);
        rotationRow->addWidget(radio);
    }
    auto* custom = new QRadioButton(LangText(34287), this);
    m_rotations->addButton(custom, kCustomRotation);
    rotationRow->addWidget(custom);
    m_customRotation = new QDoubleSpinBox(this);
    m_customRotation->setRange(-360, 360);
    m_customRotation->setDecimals(0);
    rotationRow->addWidget(m_customRotation);
    Controls()->addRow(LangText(12807), rotationRow);
    m_scale = new QSlider(Qt::Horizontal, this);
    m_scale->setRange(1, 500);
    m_scale->setValue(100);
    Controls()->addRow(LangText(65403), m_scale);
    m_opacity = new QSlider(Qt::Horizontal, this);
    m_opacity->setRange(0, 100);
    m_opacity->setValue(100);
    Controls()->addRow(LangText(62129), m_opacity);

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
        CColorPickerPopup picker(this, QRect(m_color->mapToGlobal(QPoint(0, 0)), m_color->size()), false);
        picker.SetColor(static_cast<ColorRef>(qMax(0, m_colorRef)));
        if (picker.DoModal() == QDialog::Accepted)
            SetBackgroundColor(static_cast<int>(picker.GetColor()));
    });
    connect(m_browse, &QToolButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, LangText(65413), QString(), LangText(65414));
        if (!path.isEmpty())
            ChooseSourceFile(path);
    });
    connect(m_sourcePage, &QSpinBox::valueChanged, this, [this](int page) {
        if (!Loaded() || m_pdfPages <= 0 || !m_pdfSource->isChecked())
            return;
        const QByteArray file = m_file->text().toUtf8(), secret = m_password.toUtf8();
        Design()->SetSource(kKind, PD_SOURCE_PDF, nullptr, file.constData(),
                            m_password.isEmpty() ? nullptr : secret.constData(), page - 1);
        RefreshPreview();
    });
    const auto appearance = [this] {
        if (!Loaded())
            return;
        m_customRotation->setEnabled(m_rotations->checkedId() == kCustomRotation);
        SendAppearance();
        RefreshPreview();
    };
    connect(m_scale, &QSlider::valueChanged, this, appearance);
    connect(m_opacity, &QSlider::valueChanged, this, appearance);
    connect(m_rotations, &QButtonGroup::idClicked, this, appearance);
    connect(m_customRotation, &QDoubleSpinBox::valueChanged, this, appearance);
    FinishSetUp();
}

float CBackgroundDlg::Angle() const
{
    const int checked = m_rotations->checkedId();
    return checked == kCustomRotation ? float(m_customRotation->value()) : float(checked);
}

void CBackgroundDlg::SendAppearance()
{
    Design()->SetAppearance(kKind, -m_scale->value() / 100.0f, Angle(), m_opacity->value() / 100.0f);
}

void CBackgroundDlg::ShowSource(int type)
{
    QSignalBlocker block(m_sources);
    if (QAbstractButton* button = m_sources->button(type == PD_SOURCE_NONE ? PD_SOURCE_COLOR : type))
        button->setChecked(true);
    const bool file = type == PD_SOURCE_IMAGE || type == PD_SOURCE_PDF;
    m_color->setEnabled(!file);
    m_file->setEnabled(file);
    m_browse->setEnabled(file);
    m_sourcePage->setEnabled(type == PD_SOURCE_PDF);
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
    const QByteArray file = path.toUtf8();
    if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
        QString password;
        int pages = 0;
        if (!OpenDesignSourcePdf(this, path, &password, &pages, CWatermarkDlg::PasswordAsker())) {
            QMessageBox::warning(this, windowTitle(), LangText(65420));
            return false;
        }
        m_password = password;
        m_pdfPages = pages;
        {
            QSignalBlocker block(m_sourcePage);
            m_sourcePage->setRange(1, pages);
            m_sourcePage->setValue(1);
        }
        const QByteArray secret = password.toUtf8();
        Design()->SetSource(kKind, PD_SOURCE_PDF, nullptr, file.constData(),
                            password.isEmpty() ? nullptr : secret.constData(), 0);
        ShowSource(PD_SOURCE_PDF);
    } else {
        if (!QFileInfo(path).isFile()) {
            QMessageBox::warning(this, windowTitle(), LangText(34054));
            return false;
        }
        m_password.clear();
        Design()->SetSource(kKind, PD_SOURCE_IMAGE, nullptr, file.constData(), nullptr, 0);
        ShowSource(PD_SOURCE_IMAGE);
    }
    m_file->setText(path);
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
    QSignalBlocker bs(m_scale), bo(m_opacity), br(m_rotations), bc(m_customRotation);
    m_scale->setValue(qBound(1, int(std::lround(std::fabs(scale) * 100)), 500));
    m_opacity->setValue(qBound(0, int(std::lround(opacity * 100)), 100));
    QAbstractButton* fixed = nullptr;
    for (int candidate : {45, 0, -45, -90})
        if (std::fabs(angle - candidate) <= 0.0001f)
            fixed = m_rotations->button(candidate);
    (fixed ? fixed : m_rotations->button(kCustomRotation))->setChecked(true);
    m_customRotation->setValue(angle);
    m_customRotation->setEnabled(!fixed);
}

void CBackgroundDlg::ResetToDefaults()
{
    IPD_PageDesign* d = Design();
    d->SetSource(kKind, PD_SOURCE_COLOR, nullptr, nullptr, nullptr, -1);
    d->SetColor(kKind, -1);
    d->SetAppearance(kKind, -1.0f, 0, 1.0f);
    d->SetRange(kKind, -1, -1, 1, 1);
    m_file->clear();
    m_password.clear();
    LoadFromDesign();
}

void CBackgroundDlg::WritePreset(IPD_XmlElement* e)
{
    IPD_PageDesign* d = Design();
    const int type = m_colorSource->isChecked() ? PD_SOURCE_COLOR : d->GetSourceType(kKind);
    e->SetAttrInt("Type", type);
    if (type == PD_SOURCE_COLOR) {
        e->SetAttrInt("BG_Color", m_colorRef);
    } else if (const char* file = d->GetSourceFile(kKind)) {
        e->SetAttrString("FileName", file);
        if (type == PD_SOURCE_PDF)
            e->SetAttrInt("PageIndex", d->GetSourcePage(kKind));
    }
    e->SetAttrFloat("Rotation", Angle());
    e->SetAttrFloat("Opacity", float(m_opacity->value()));
    e->SetAttrInt("IsRelativeSacle", 1);
    e->SetAttrFloat("RelativeScale", float(m_scale->value()));
    int first = -1, last = -1, odd = 0, even = 0;
    d->GetRange(kKind, &first, &last, &odd, &even);
    e->SetAttrInt("Even", even);
    e->SetAttrInt("Odd", odd);
    e->SetAttrInt("Start", first);
    e->SetAttrInt("End", last);
}

void CBackgroundDlg::ReadPreset(IPD_XmlElement* e)
{
    IPD_PageDesign* d = Design();
    const int type = e->GetAttrInt("Type");
    const float scale = e->GetAttrFloat("RelativeScale");
    d->SetAppearance(kKind, -(scale > 0 ? scale : 100.0f) / 100.0f, e->GetAttrFloat("Rotation"),
                     e->GetAttrFloat("Opacity") / 100.0f);
    d->SetRange(kKind, e->GetAttrInt("Start"), e->GetAttrInt("End"), e->GetAttrInt("Odd"), e->GetAttrInt("Even"));
    if (type == PD_SOURCE_COLOR) {
        d->SetColor(kKind, e->GetAttrInt("BG_Color"));
        d->SetSource(kKind, PD_SOURCE_COLOR, nullptr, nullptr, nullptr, -1);
    } else {
        const QString file = QString::fromUtf8(e->GetAttrString("FileName"));
        if (!file.isEmpty() && ChooseSourceFile(file) && type == PD_SOURCE_PDF) {
            const int page = e->GetAttrInt("PageIndex");
            if (page >= 0 && page < m_pdfPages) {
                QSignalBlocker block(m_sourcePage);
                m_sourcePage->setValue(page + 1);
                const QByteArray path = file.toUtf8(), secret = m_password.toUtf8();
                d->SetSource(kKind, PD_SOURCE_PDF, nullptr, path.constData(),
                             m_password.isEmpty() ? nullptr : secret.constData(), page);
            }
        }
    }
    LoadFromDesign();
    // The preset's source button is the one checked.
    ShowSource(type);
}

bool CBackgroundDlg::AcceptInput()
{
    IPD_PageDesign* d = Design();
    if (m_colorSource->isChecked()) {
        if (m_colorRef == -1) {
            reject();
            return false;
        }
        d->SetSource(kKind, PD_SOURCE_COLOR, nullptr, nullptr, nullptr, -1);
    } else {
        const char* file = d->GetSourceFile(kKind);
        if (!file) {
            reject();
            return false;
        }
        if (!QFileInfo::exists(QString::fromUtf8(file))) {
            QMessageBox::warning(this, windowTitle(), LangText(34054));
            return false;
        }
    }
    // The scale the controls show is the one applied.
    SendAppearance();
    return true;
}
