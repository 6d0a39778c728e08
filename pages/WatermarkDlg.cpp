#include "pages/WatermarkDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

#include <cmath>

#include "engine/EngineRef.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_PageDesign.h"
#include "engine/IPD_XmlElement.h"
#include "pages/DesignPercentRow.h"
#include "pages/DesignPreviewWnd.h"
#include "pages/DesignRotationRow.h"
#include "pages/DesignUnits.h"
#include "services/LangService.h"
#include "uikit/OrvEdt_Slider.h"
#include "uikit/ColorSwatchButton.h"
#include "uikit/IconButton.h"
#include "uikit/SkinImageCache.h"

namespace {

constexpr int kKind = PD_DESIGN_WATERMARK;

}  // namespace

CWatermarkDlg::CWatermarkDlg(IPD_PageDesign* design, IFontList* fonts, int mode, int page, QWidget* parent)
    : CDesignDialogBase(design, fonts, kKind, mode, page, parent)
{
    setWindowTitle(LangText(34076));
    Controls()->addRow(MakeSourceRows());
    Controls()->addRow(MakeAppearanceRows());
    FinishSetUp();
}

QButtonGroup* CWatermarkDlg::Rotations() const
{
    return m_rotation->Group();
}

QWidget* CWatermarkDlg::MakeSourceRows()
{
    auto* box = new QWidget(this);
    auto* form = new QFormLayout(box);
    m_sources = new QButtonGroup(this);
    m_textSource = new QRadioButton(LangText(33913), box);
    m_imageSource = new QRadioButton(LangText(33914), box);
    m_pdfSource = new QRadioButton(LangText(65402), box);
    m_sources->addButton(m_textSource, PD_SOURCE_TEXT);
    m_sources->addButton(m_imageSource, PD_SOURCE_IMAGE);
    m_sources->addButton(m_pdfSource, PD_SOURCE_PDF);
    auto* radios = new QHBoxLayout;
    for (QRadioButton* radio : {m_textSource, m_imageSource, m_pdfSource})
        radios->addWidget(radio);
    form->addRow(LangText(65426), radios);

    m_sourceStack = new QStackedWidget(box);
    auto* textPage = new QWidget(m_sourceStack);
    auto* textForm = new QFormLayout(textPage);
    m_text = new QPlainTextEdit(textPage);
    m_text->setPlaceholderText(LangText(34307));
    m_text->setFixedHeight(60);
    textForm->addRow(m_text);
    const TextStyleControls style = AddTextStyleRows(
        textPage, textForm, [this] { return m_textColor; }, [this](int colour) { SetTextColor(colour); });
    m_fontBox = style.font;
    m_sizeBox = style.size;
    m_color = style.color;
    auto* filePage = new QWidget(m_sourceStack);
    auto* fileForm = new QFormLayout(filePage);
    m_fileRows = AddSourceFileRows(
        filePage, fileForm, &m_source, [this](const QString& path) { return ChooseSourceFile(path); },
        [this] { return m_pdfSource->isChecked(); }, [this] { return m_opacity ? m_opacity->value() : 100; },
        MakeBrowseButton(filePage));
    m_file = m_fileRows.path;
    m_sourcePage = m_fileRows.page;
    m_sourceStack->addWidget(textPage);
    m_sourceStack->addWidget(filePage);
    form->addRow(m_sourceStack);

    connect(m_sources, &QButtonGroup::idClicked, this, [this](int type) {
        ShowSourceControls(type);
        if (type == PD_SOURCE_TEXT)
            SendText();
        else if (!m_file->text().isEmpty())
            ChooseSourceFile(m_file->text());
        RefreshPreview();
    });
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (Loaded()) {
            SendText();
            RefreshPreview();
        }
    });
    return box;
}

QComboBox* CWatermarkDlg::ScaleBox() const
{
    return m_scaleRow->Box();
}

QComboBox* CWatermarkDlg::OpacityBox() const
{
    return m_opacityRow->Box();
}

// The picture button that browses for an image or PDF file. It only starts the choice, so it
// does not stay checked.
CIconButton* CWatermarkDlg::MakeBrowseButton(QWidget* owner)
{
    constexpr int kIconSide = 20;
    constexpr ColorRef kCheckedBackground = 0xDCDCDC;
    auto* button = new CIconButton(owner);
    button->SetIcon(SkinPath(QStringLiteral("Watermark/Browse.pdf")), kIconSide, kIconSide);
    button->SetCheckedBkColor(kCheckedBackground);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(button, &QAbstractButton::clicked, button, [button] { button->SetCheck(0); });
    return button;
}

QWidget* CWatermarkDlg::MakeAppearanceRows()
{
    auto* box = new QWidget(this);
    auto* form = new QFormLayout(box);
    m_scale = new COrvEdt_Slider(box);
    m_scale->setRange(0, 500);
    m_scale->setValue(100);
    m_scaleRow = new CDesignPercentRow(m_scale, {50, 70, 75, 100, 125, 150, 200, 300, 500}, box);
    form->addRow(LangText(65403), m_scaleRow);
    m_opacity = new COrvEdt_Slider(box);
    m_opacity->setRange(0, 100);
    m_opacity->setValue(100);
    m_opacityRow = new CDesignPercentRow(m_opacity, {0, 10, 25, 50, 75, 100}, box);
    form->addRow(LangText(62129), m_opacityRow);
    m_rotation = new CDesignRotationRow(box);
    form->addRow(LangText(12807), m_rotation);

    m_front = new QRadioButton(LangText(65410), box);
    m_behind = new QRadioButton(LangText(65411), box);
    auto* layerRow = new QHBoxLayout;
    layerRow->addWidget(m_front);
    layerRow->addWidget(m_behind);
    form->addRow(layerRow);

    m_unit = new QComboBox(box);
    for (unsigned id : {34064u, 34067u, 34062u, 34063u, 34065u, 34066u})
        m_unit->addItem(LangText(id), id);
    m_hAlign = new QComboBox(box);
    for (unsigned id : {34071u, 34069u, 34072u})
        m_hAlign->addItem(LangText(id), id);
    m_vAlign = new QComboBox(box);
    for (unsigned id : {34068u, 34069u, 34070u})
        m_vAlign->addItem(LangText(id), id);
    m_hOffset = new QDoubleSpinBox(box);
    m_vOffset = new QDoubleSpinBox(box);
    for (QDoubleSpinBox* offset : {m_hOffset, m_vOffset}) {
        offset->setRange(-10000, 10000);
        offset->setDecimals(2);
    }
    form->addRow(LangText(65406), new QWidget(box));
    form->addRow(LangText(65409), m_unit);
    auto* hRow = new QHBoxLayout;
    hRow->addWidget(m_hAlign);
    hRow->addWidget(m_hOffset);
    form->addRow(LangText(65407), hRow);
    auto* vRow = new QHBoxLayout;
    vRow->addWidget(m_vAlign);
    vRow->addWidget(m_vOffset);
    form->addRow(LangText(65408), vRow);

    const auto appearance = [this] {
        if (!Loaded())
            return;
        SendAppearance();
        RefreshPreview();
    };
    connect(m_scale, &QSlider::valueChanged, this, appearance);
    connect(m_opacity, &QSlider::valueChanged, this, appearance);
    connect(m_rotation, &CDesignRotationRow::angleChanged, this, appearance);
    const auto position = [this] {
        if (!Loaded())
            return;
        SendPosition();
        RefreshPreview();
    };
    connect(m_front, &QRadioButton::toggled, this, position);
    connect(m_hAlign, &QComboBox::currentIndexChanged, this, position);
    connect(m_vAlign, &QComboBox::currentIndexChanged, this, position);
    connect(m_hOffset, &QDoubleSpinBox::valueChanged, this, position);
    connect(m_vOffset, &QDoubleSpinBox::valueChanged, this, position);
    connect(m_unit, &QComboBox::currentIndexChanged, this, [this] {
        if (!Loaded())
            return;
        // The stored offsets stay; only what the edits show changes.
        int onTop = 1, unit = 0, h = 0, v = 0;
        float ho = 0, vo = 0;
        Design()->GetPosition(kKind, &onTop, &unit, &h, &ho, &v, &vo);
        Design()->SetPosition(kKind, onTop, m_unit->currentIndex(), h, ho, v, vo);
        ShowOffsets();
    });
    return box;
}

float CWatermarkDlg::UserUnit() const
{
    IPD_Document* document = Design() ? Design()->GetDocument() : nullptr;
    EngineRef<IPD_Page> page(document ? document->GetPage(qMax(0, Preview()->PageIndex())) : nullptr);
    return page ? page->GetUserUnit() : 1.0f;
}

void CWatermarkDlg::ShowOffsets()
{
    int onTop = 1, unit = 0, h = 0, v = 0;
    float ho = 0, vo = 0;
    Design()->GetPosition(kKind, &onTop, &unit, &h, &ho, &v, &vo);
    const float u = UserUnit();
    QSignalBlocker blockH(m_hOffset), blockV(m_vOffset);
    m_hOffset->setValue(design_units::WatermarkPointsToUnit(ho, m_unit->currentIndex(), u));
    m_vOffset->setValue(design_units::WatermarkPointsToUnit(vo, m_unit->currentIndex(), u));
}

void CWatermarkDlg::ShowSourceControls(int type)
{
    QSignalBlocker block(m_sources);
    if (QAbstractButton* button = m_sources->button(type == PD_SOURCE_NONE ? PD_SOURCE_TEXT : type))
        button->setChecked(true);
    m_sourceStack->setCurrentIndex(type == PD_SOURCE_IMAGE || type == PD_SOURCE_PDF ? 1 : 0);
    m_sourcePage->setEnabled(type == PD_SOURCE_PDF);
    ShowSourceSample(m_fileRows, type);
}

void CWatermarkDlg::SendText()
{
    const QByteArray text = m_text->toPlainText().toUtf8();
    Design()->SetSource(kKind, PD_SOURCE_TEXT, text.constData(), nullptr, nullptr, 0);
    if (!Design()->GetFont(kKind, nullptr, nullptr, nullptr))
        SendFont(m_fontBox, m_sizeBox->currentData().toFloat());
}

void CWatermarkDlg::SendAppearance()
{
    Design()->SetAppearance(kKind, -m_scale->value() / 100.0f, m_rotation->Angle(), m_opacity->value() / 100.0f);
}

void CWatermarkDlg::SendPosition()
{
    const float u = UserUnit();
    const int unit = m_unit->currentIndex();
    Design()->SetPosition(kKind, m_front->isChecked() ? 1 : 0, unit, m_hAlign->currentIndex(),
                          design_units::WatermarkUnitToPoints(float(m_hOffset->value()), unit, u),
                          m_vAlign->currentIndex(),
                          design_units::WatermarkUnitToPoints(float(m_vOffset->value()), unit, u));
}

void CWatermarkDlg::SetTextColor(int colorref)
{
    m_textColor = colorref;
    ShowAndSendColor(m_color, colorref);
}

bool CWatermarkDlg::ChooseSourceFile(const QString& path)
{
    if (!TakeSourceFile(m_source, m_fileRows, path))
        return false;
    ShowSourceControls(m_source.IsPdf() ? PD_SOURCE_PDF : PD_SOURCE_IMAGE);
    RefreshPreview();
    return true;
}

void CWatermarkDlg::LoadFromDesign()
{
    IPD_PageDesign* design = Design();
    ShowFont(m_fontBox, m_sizeBox, QStringLiteral("Arial"));
    m_textColor = qMax(0, design->GetColor(kKind));
    m_color->SetColor(static_cast<ColorRef>(m_textColor));
    {
        QSignalBlocker block(m_text);
        m_text->setPlainText(QString::fromUtf8(design->GetSourceText() ? design->GetSourceText() : ""));
    }
    if (const char* file = design->GetSourceFile(kKind))
        m_file->setText(QString::fromUtf8(file));
    ShowSourceControls(design->GetSourceType(kKind));
    float scale = -1, angle = 0, opacity = 1;
    design->GetAppearance(kKind, &scale, &angle, &opacity);
    {
        QSignalBlocker blockScale(m_scale), blockOpacity(m_opacity);
        m_scale->setValue(qBound(0, int(std::lround(std::fabs(scale) * 100)), 500));
        m_opacity->setValue(qBound(0, int(std::lround(opacity * 100)), 100));
    }
    m_scaleRow->ShowValue();
    m_opacityRow->ShowValue();
    m_rotation->SetAngle(angle);
    int onTop = 1, unit = 0, h = 0, v = 0;
    float ho = 0, vo = 0;
    design->GetPosition(kKind, &onTop, &unit, &h, &ho, &v, &vo);
    QSignalBlocker blocks[] = {QSignalBlocker(m_front), QSignalBlocker(m_behind), QSignalBlocker(m_hAlign),
                               QSignalBlocker(m_vAlign), QSignalBlocker(m_unit)};
    (onTop ? m_front : m_behind)->setChecked(true);
    m_hAlign->setCurrentIndex(qBound(0, h, 2));
    m_vAlign->setCurrentIndex(qBound(0, v, 2));
    m_unit->setCurrentIndex(qBound(0, unit, 5));
    ShowOffsets();
}

void CWatermarkDlg::ResetToDefaults()
{
    IPD_PageDesign* design = Design();
    // The design object takes the defaults too, so that what the dialog shows is what Apply stamps.
    design->SetSource(kKind, PD_SOURCE_TEXT, "", nullptr, nullptr, 0);
    design->SetColor(kKind, 0);
    design->SetAppearance(kKind, -1.0f, 0, 1.0f);
    design->SetPosition(kKind, 1, 0, 0, 0, 0, 0);
    design->SetRange(kKind, -1, -1, 1, 1);
    // A preset may have made the watermark screen-only or print-only; the default shows it in both.
    design->SetVisibility(kKind, 1, 1);
    m_source.Clear();
    m_file->clear();
    {
        QSignalBlocker blockFont(m_fontBox), blockSize(m_sizeBox);
        FillFontBox(m_fontBox, QStringLiteral("Arial"));
        if (m_fontBox->currentIndex() < 0 && m_fontBox->count() > 0)
            m_fontBox->setCurrentIndex(0);
        m_sizeBox->setCurrentIndex(m_sizeBox->findData(16));
    }
    SendFont(m_fontBox, 16);
    LoadFromDesign();
}

void CWatermarkDlg::WritePreset(IPD_XmlElement* e)
{
    IPD_PageDesign* design = Design();
    const int type = m_textSource->isChecked() ? PD_SOURCE_TEXT : design->GetSourceType(kKind);
    e->SetAttrInt("Type", type);
    e->SetAttrFloat("AbsoluteScale", 0);
    if (type == PD_SOURCE_TEXT) {
        e->SetAttrString("Text", m_text->toPlainText().toUtf8().constData());
        WritePresetFont(e, "FontName", m_fontBox, m_sizeBox);
        e->SetAttrInt("clrText", m_textColor);
    } else {
        if (const char* file = design->GetSourceFile(kKind))
            e->SetAttrString("FileName", file);
        // The PDF source's password is never written: loading the preset asks for it again.
        if (type == PD_SOURCE_PDF)
            e->SetAttrInt("PageIndex", design->GetSourcePage(kKind));
    }
    e->SetAttrFloat("RelativeScale", float(m_scale->value()));
    e->SetAttrFloat("IsRelativeSacle", 1.0f);
    e->SetAttrFloat("Opacity", float(m_opacity->value()));
    e->SetAttrFloat("Rotation", m_rotation->Angle());
    e->SetAttrInt("OnTop", m_front->isChecked() ? 1 : 0);
    int onScreen = 1, onPrint = 1;
    design->GetVisibility(kKind, &onScreen, &onPrint);
    e->SetAttrInt("OnPrint", onPrint);
    e->SetAttrInt("OnScreen", onScreen);
    e->SetAttrInt("FixedPrint", design->GetFixedPrint(kKind));
    int onTop = 1, unit = 0, h = 0, v = 0;
    float ho = 0, vo = 0;
    design->GetPosition(kKind, &onTop, &unit, &h, &ho, &v, &vo);
    e->SetAttrInt("Unit", unit);
    e->SetAttrInt("HorizAlign", h);
    e->SetAttrFloat("HorizValue", ho);
    e->SetAttrInt("VertAlign", v);
    e->SetAttrFloat("VertValue", vo);
    WritePresetRange(e);
}

void CWatermarkDlg::ReadPreset(IPD_XmlElement* e)
{
    IPD_PageDesign* design = Design();
    const int type = e->GetAttrInt("Type");
    if (type == PD_SOURCE_TEXT) {
        ReadPresetFont(e, "FontName", m_fontBox, m_sizeBox);
        const QByteArray text = e->GetAttrString("Text");
        design->SetSource(kKind, PD_SOURCE_TEXT, text.constData(), nullptr, nullptr, 0);
        m_textColor = e->GetAttrInt("clrText");
        design->SetColor(kKind, m_textColor);
        m_file->clear();
    } else {
        const QString file = QString::fromUtf8(e->GetAttrString("FileName"));
        if (!file.isEmpty() && ChooseSourceFile(file) && type == PD_SOURCE_PDF)
            ReadPresetSourcePage(e, kKind, m_source, m_fileRows);
    }
    ReadPresetAppearance(e, kKind);
    design->SetVisibility(kKind, e->HasAttr("OnScreen") ? int(e->GetAttrFloat("OnScreen")) : 1,
                          e->HasAttr("OnPrint") ? int(e->GetAttrFloat("OnPrint")) : 1);
    design->SetPosition(kKind, e->GetAttrInt("OnTop"), e->GetAttrInt("Unit"), e->GetAttrInt("HorizAlign"),
                        e->GetAttrFloat("HorizValue"), e->GetAttrInt("VertAlign"), e->GetAttrFloat("VertValue"));
    ReadPresetRange(e);
    LoadFromDesign();
    // The source button of the preset's type is the one checked.
    ShowSourceControls(type);
}

bool CWatermarkDlg::AcceptInput()
{
    if (m_textSource->isChecked()) {
        if (m_text->toPlainText().isEmpty()) {
            reject();  // nothing to stamp
            return false;
        }
        SendText();
        return true;
    }
    return AcceptSourceFile(kKind);
}
