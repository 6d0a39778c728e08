#include "pages/WatermarkDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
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
#include "engine/PDSDK.h"
#include "pages/DesignPreviewWnd.h"
#include "pages/DesignUnits.h"
#include "services/IFontList.h"
#include "services/LangService.h"
#include "uikit/ColorPickerPopup.h"
#include "uikit/ColorSwatchButton.h"

namespace {

constexpr int kKind = PD_DESIGN_WATERMARK;
constexpr int kCustomRotation = 1000;
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

bool AskPassword(QWidget* parent, const QString& fileName, QString* password)
{
    bool ok = false;
    *password = QInputDialog::getText(parent, fileName, LangText(65419).replace(QStringLiteral("%s"), fileName),
                                      QLineEdit::Password, QString(), &ok);
    return ok;
}

DesignPasswordAsker g_askPassword = AskPassword;

QString DefaultFace()
{
    return QStringLiteral("Arial");
}

}  // namespace

bool OpenDesignSourcePdf(QWidget* parent, const QString& path, QString* password, int* pageCount,
                         DesignPasswordAsker ask)
{
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document)
        return false;
    const QByteArray file = path.toUtf8();
    int status = document->Load(file.constData(), 0);
    for (int attempt = 0; status == PD_LOAD_PASSWORD && attempt < 3; ++attempt) {
        QString typed;
        if (!ask || !ask(parent, QFileInfo(path).fileName(), &typed))
            return false;  // cancelled: the source stays unset
        document->SetPassword(typed.toUtf8().constData());
        status = document->Load(file.constData(), 0);
        if (status == PD_LOAD_OK)
            *password = typed;
    }
    if (status != PD_LOAD_OK)
        return false;
    *pageCount = document->CountPages();
    return *pageCount > 0;
}

void CWatermarkDlg::SetPasswordAsker(DesignPasswordAsker ask)
{
    g_askPassword = ask ? ask : AskPassword;
}

DesignPasswordAsker CWatermarkDlg::PasswordAsker()
{
    return g_askPassword;
}

CWatermarkDlg::CWatermarkDlg(IPD_PageDesign* design, IFontList* fonts, int mode, int page, QWidget* parent)
    : CDesignDialogBase(design, fonts, kKind, mode, page, parent)
{
    setWindowTitle(LangText(34076));
    Controls()->addRow(MakeSourceRow());
    Controls()->addRow(MakeAppearanceRows());
    FinishSetUp();
}

QWidget* CWatermarkDlg::MakeSourceRow()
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
    m_fontBox = new QComboBox(textPage);
    m_sizeBox = new QComboBox(textPage);
    for (int size : kSizes)
        m_sizeBox->addItem(QString::number(size), size);
    m_color = new CColorSwatchButton(textPage);
    textForm->addRow(m_text);
    textForm->addRow(LangText(65422), m_fontBox);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(m_sizeBox);
    sizeRow->addWidget(new QLabel(LangText(65423), textPage));
    sizeRow->addWidget(m_color);
    textForm->addRow(LangText(65430), sizeRow);
    auto* filePage = new QWidget(m_sourceStack);
    auto* fileForm = new QFormLayout(filePage);
    m_file = new QLineEdit(filePage);
    m_file->setPlaceholderText(LangText(34306));
    m_file->setReadOnly(true);
    m_browse = new QToolButton(filePage);
    m_browse->setText(QStringLiteral("..."));
    m_browse->setToolTip(LangText(65413));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file);
    fileRow->addWidget(m_browse);
    fileForm->addRow(fileRow);
    m_sourcePage = new QSpinBox(filePage);
    m_sourcePage->setRange(1, 1);
    m_sourcePages = new QLabel(QStringLiteral("/ 0"), filePage);
    auto* pageRow = new QHBoxLayout;
    pageRow->addWidget(m_sourcePage);
    pageRow->addWidget(m_sourcePages);
    fileForm->addRow(LangText(65421), pageRow);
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
    const auto fontChanged = [this] {
        if (!Loaded())
            return;
        SendFont(m_fontBox, m_sizeBox->currentData().toFloat());
        RefreshPreview();
    };
    connect(m_fontBox, &QComboBox::currentIndexChanged, this, fontChanged);
    connect(m_sizeBox, &QComboBox::currentIndexChanged, this, fontChanged);
    connect(m_color, &QAbstractButton::clicked, this, &CWatermarkDlg::PickColor);
    connect(m_browse, &QToolButton::clicked, this, &CWatermarkDlg::Browse);
    connect(m_sourcePage, &QSpinBox::valueChanged, this, [this](int page) {
        if (!Loaded() || m_pdfPages <= 0 || !m_pdfSource->isChecked())
            return;
        Design()->SetSource(kKind, PD_SOURCE_PDF, nullptr, m_file->text().toUtf8().constData(),
                            m_password.isEmpty() ? nullptr : m_password.toUtf8().constData(), page - 1);
        RefreshPreview();
    });
    return box;
}

QWidget* CWatermarkDlg::MakeAppearanceRows()
{
    auto* box = new QWidget(this);
    auto* form = new QFormLayout(box);
    m_scale = new QSlider(Qt::Horizontal, box);
    m_scale->setRange(1, 500);
    m_scale->setValue(100);
    form->addRow(LangText(65403), m_scale);
    m_opacity = new QSlider(Qt::Horizontal, box);
    m_opacity->setRange(0, 100);
    m_opacity->setValue(100);
    form->addRow(LangText(62129), m_opacity);

    m_rotations = new QButtonGroup(this);
    auto* rotationRow = new QHBoxLayout;
    for (int angle : {45, 0, -45, -90}) {
        auto* radio = new QRadioButton(QString::number(angle) + QChar(0x00B0), box);
        m_rotations->addButton(radio, angle);
        rotationRow->addWidget(radio);
    }
    auto* custom = new QRadioButton(LangText(34287), box);
    m_rotations->addButton(custom, kCustomRotation);
    rotationRow->addWidget(custom);
    m_customRotation = new QDoubleSpinBox(box);
    m_customRotation->setRange(-360, 360);
    m_customRotation->setDecimals(0);
    rotationRow->addWidget(m_customRotation);
    form->addRow(LangText(12807), rotationRow);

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
        m_customRotation->setEnabled(m_rotations->checkedId() == kCustomRotation);
        SendAppearance();
        RefreshPreview();
    };
    connect(m_scale, &QSlider::valueChanged, this, appearance);
    connect(m_opacity, &QSlider::valueChanged, this, appearance);
    connect(m_rotations, &QButtonGroup::idClicked, this, appearance);
    connect(m_customRotation, &QDoubleSpinBox::valueChanged, this, appearance);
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
    const bool wasLoaded = Loaded();
    QSignalBlocker blockH(m_hOffset), blockV(m_vOffset);
    m_hOffset->setValue(design_units::WatermarkPointsToUnit(ho, m_unit->currentIndex(), u));
    m_vOffset->setValue(design_units::WatermarkPointsToUnit(vo, m_unit->currentIndex(), u));
    (void)wasLoaded;
}

void CWatermarkDlg::ShowSourceControls(int type)
{
    QSignalBlocker block(m_sources);
    if (QAbstractButton* button = m_sources->button(type == PD_SOURCE_NONE ? PD_SOURCE_TEXT : type))
        button->setChecked(true);
    m_sourceStack->setCurrentIndex(type == PD_SOURCE_IMAGE || type == PD_SOURCE_PDF ? 1 : 0);
    m_sourcePage->setEnabled(type == PD_SOURCE_PDF);
}

void CWatermarkDlg::SendText()
{
    const QByteArray text = m_text->toPlainText().toUtf8();
    Design()->SetSource(kKind, PD_SOURCE_TEXT, text.constData(), nullptr, nullptr, 0);
    int charset = 0, flags = 0;
    float size = 0;
    if (!Design()->GetFont(kKind, &size, &charset, &flags))
        SendFont(m_fontBox, m_sizeBox->currentData().toFloat());
}

void CWatermarkDlg::SendAppearance()
{
    const int checked = m_rotations->checkedId();
    const float angle = checked == kCustomRotation ? float(m_customRotation->value()) : float(checked);
    Design()->SetAppearance(kKind, -m_scale->value() / 100.0f, angle, m_opacity->value() / 100.0f);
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
    m_color->SetColor(static_cast<ColorRef>(colorref));
    Design()->SetColor(kKind, colorref);
    RefreshPreview();
}

void CWatermarkDlg::PickColor()
{
    const QRect anchor(m_color->mapToGlobal(QPoint(0, 0)), m_color->size());
    CColorPickerPopup picker(this, anchor, false);
    picker.SetColor(static_cast<ColorRef>(m_textColor));
    if (picker.DoModal() == QDialog::Accepted)
        SetTextColor(static_cast<int>(picker.GetColor()));
}

void CWatermarkDlg::Browse()
{
    const QString path = QFileDialog::getOpenFileName(this, LangText(65413), QString(), LangText(65414));
    if (!path.isEmpty())
        ChooseSourceFile(path);
}

bool CWatermarkDlg::ChooseSourceFile(const QString& path)
{
    const QByteArray file = path.toUtf8();
    if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
        QString password;
        int pages = 0;
        if (!OpenDesignSourcePdf(this, path, &password, &pages, g_askPassword)) {
            // The source stays as it was: no file the engine cannot open becomes the source.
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
        m_sourcePages->setText(QStringLiteral("/ %1").arg(pages));
        const QByteArray secret = password.toUtf8();
        Design()->SetSource(kKind, PD_SOURCE_PDF, nullptr, file.constData(),
                            password.isEmpty() ? nullptr : secret.constData(), 0);
        ShowSourceControls(PD_SOURCE_PDF);
    } else {
        if (!QFileInfo(path).isFile()) {
            QMessageBox::warning(this, windowTitle(), LangText(34054));
            return false;
        }
        m_password.clear();
        m_pdfPages = 0;
        Design()->SetSource(kKind, PD_SOURCE_IMAGE, nullptr, file.constData(), nullptr, 0);
        ShowSourceControls(PD_SOURCE_IMAGE);
    }
    m_file->setText(path);
    RefreshPreview();
    return true;
}

void CWatermarkDlg::SetRotationControls(float angle)
{
    QSignalBlocker block(m_rotations);
    QSignalBlocker blockCustom(m_customRotation);
    QAbstractButton* fixed = nullptr;
    for (int candidate : {45, 0, -45, -90})
        if (std::fabs(angle - candidate) <= 0.0001f)
            fixed = m_rotations->button(candidate);
    (fixed ? fixed : m_rotations->button(kCustomRotation))->setChecked(true);
    m_customRotation->setValue(angle);
    m_customRotation->setEnabled(!fixed);
}

void CWatermarkDlg::LoadFromDesign()
{
    IPD_PageDesign* design = Design();
    float size = 16;
    int charset = 0, flags = 0;
    const bool hasFont = design->GetFont(kKind, &size, &charset, &flags) != nullptr;
    const QString face = hasFont ? QString::fromUtf8(design->GetFontName(kKind)) : DefaultFace();
    {
        QSignalBlocker blockFont(m_fontBox), blockSize(m_sizeBox);
        FillFontBox(m_fontBox, face);
        if (m_fontBox->currentIndex() < 0 && !hasFont)
            m_fontBox->setCurrentIndex(m_fontBox->count() > 0 ? 0 : -1);
        const int sizeIndex = m_sizeBox->findData(hasFont ? int(size) : 16);
        m_sizeBox->setCurrentIndex(sizeIndex >= 0 ? sizeIndex : m_sizeBox->findData(16));
    }
    m_textColor = qMax(0, design->GetColor(kKind));
    m_color->SetColor(static_cast<ColorRef>(m_textColor));
    const int type = design->GetSourceType(kKind);
    {
        QSignalBlocker block(m_text);
        m_text->setPlainText(QString::fromUtf8(design->GetSourceText() ? design->GetSourceText() : ""));
    }
    if (const char* file = design->GetSourceFile(kKind))
        m_file->setText(QString::fromUtf8(file));
    ShowSourceControls(type);
    float scale = -1, angle = 0, opacity = 1;
    design->GetAppearance(kKind, &scale, &angle, &opacity);
    {
        QSignalBlocker blockScale(m_scale), blockOpacity(m_opacity);
        m_scale->setValue(qBound(1, int(std::lround(std::fabs(scale) * 100)), 500));
        m_opacity->setValue(qBound(0, int(std::lround(opacity * 100)), 100));
    }
    SetRotationControls(angle);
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
    m_password.clear();
    m_file->clear();
    {
        QSignalBlocker blockFont(m_fontBox), blockSize(m_sizeBox);
        FillFontBox(m_fontBox, DefaultFace());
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
        if (m_fontBox->currentIndex() >= 0)
            e->SetAttrString("FontName", m_fontBox->currentText().toUtf8().constData());
        if (m_sizeBox->currentIndex() >= 0)
            e->SetAttrInt("FontSize", m_sizeBox->currentData().toInt());
        e->SetAttrInt("clrText", m_textColor);
    } else {
        if (const char* file = design->GetSourceFile(kKind))
            e->SetAttrString("FileName", file);
        // The PDF source's password is never written: it is asked for again when the preset is
        // loaded.
        if (type == PD_SOURCE_PDF)
            e->SetAttrInt("PageIndex", design->GetSourcePage(kKind));
    }
    e->SetAttrFloat("RelativeScale", float(m_scale->value()));
    e->SetAttrFloat("IsRelativeSacle", 1.0f);
    e->SetAttrFloat("Opacity", float(m_opacity->value()));
    const int rotation = m_rotations->checkedId();
    e->SetAttrFloat("Rotation", rotation == kCustomRotation ? float(m_customRotation->value()) : float(rotation));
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
    int first = -1, last = -1, odd = 0, even = 0;
    design->GetRange(kKind, &first, &last, &odd, &even);
    e->SetAttrInt("Even", even);
    e->SetAttrInt("Odd", odd);
    e->SetAttrInt("Start", first);
    e->SetAttrInt("End", last);
}

void CWatermarkDlg::ReadPreset(IPD_XmlElement* e)
{
    IPD_PageDesign* design = Design();
    const int type = e->GetAttrInt("Type");
    if (type == PD_SOURCE_TEXT) {
        const QString face = QString::fromUtf8(e->GetAttrString("FontName"));
        const int size = e->HasAttr("FontSize") ? e->GetAttrInt("FontSize") : 16;
        {
            QSignalBlocker blockFont(m_fontBox), blockSize(m_sizeBox);
            if (!face.isEmpty())
                FillFontBox(m_fontBox, face);
            const int sizeIndex = m_sizeBox->findData(size);
            if (sizeIndex >= 0)
                m_sizeBox->setCurrentIndex(sizeIndex);
        }
        // The preset's face and size reach the element (a face the list lacks keeps the font).
        SendFont(m_fontBox, float(size));
        const QByteArray text = e->GetAttrString("Text");
        design->SetSource(kKind, PD_SOURCE_TEXT, text.constData(), nullptr, nullptr, 0);
        m_textColor = e->GetAttrInt("clrText");
        design->SetColor(kKind, m_textColor);
        m_file->clear();
    } else {
        const QString file = QString::fromUtf8(e->GetAttrString("FileName"));
        if (!file.isEmpty() && ChooseSourceFile(file) && type == PD_SOURCE_PDF) {
            const int page = e->GetAttrInt("PageIndex");
            if (page >= 0 && page < m_pdfPages) {
                QSignalBlocker block(m_sourcePage);
                m_sourcePage->setValue(page + 1);
                const QByteArray path = file.toUtf8(), secret = m_password.toUtf8();
                design->SetSource(kKind, PD_SOURCE_PDF, nullptr, path.constData(),
                                  m_password.isEmpty() ? nullptr : secret.constData(), page);
            }
        }
    }
    const float scale = e->GetAttrFloat("RelativeScale");
    design->SetAppearance(kKind, -(scale > 0 ? scale : 100.0f) / 100.0f, e->GetAttrFloat("Rotation"),
                          e->GetAttrFloat("Opacity") / 100.0f);
    design->SetVisibility(kKind, e->HasAttr("OnScreen") ? int(e->GetAttrFloat("OnScreen")) : 1,
                          e->HasAttr("OnPrint") ? int(e->GetAttrFloat("OnPrint")) : 1);
    design->SetPosition(kKind, e->GetAttrInt("OnTop"), e->GetAttrInt("Unit"), e->GetAttrInt("HorizAlign"),
                        e->GetAttrFloat("HorizValue"), e->GetAttrInt("VertAlign"), e->GetAttrFloat("VertValue"));
    design->SetRange(kKind, e->GetAttrInt("Start"), e->GetAttrInt("End"), e->GetAttrInt("Odd"),
                     e->GetAttrInt("Even"));
    LoadFromDesign();
    // The source button of the preset's type is the one checked.
    ShowSourceControls(type);
}

bool CWatermarkDlg::AcceptInput()
{
    IPD_PageDesign* design = Design();
    if (m_textSource->isChecked()) {
        if (m_text->toPlainText().isEmpty()) {
            reject();
            return false;
        }
        SendText();
        return true;
    }
    const char* file = design->GetSourceFile(kKind);
    if (!file) {
        reject();
        return false;
    }
    if (!QFileInfo::exists(QString::fromUtf8(file))) {
        QMessageBox::warning(this, windowTitle(), LangText(34054));
        return false;
    }
    return true;
}
