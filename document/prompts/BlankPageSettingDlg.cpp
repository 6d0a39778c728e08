#include "document/prompts/BlankPageSettingDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QSpinBox>

#include "services/LangService.h"
#include "uikit/MyComboBox.h"
#include "uikit/NumberEdit.h"
#include "uikit/SkinButton.h"
#include "uikit/WindowTitleWidth.h"

QList<CBlankPageSettingDlg::SizeEntry> CBlankPageSettingDlg::ParseSizes(const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<SizeEntry> sizes;
    for (qsizetype i = 0; i + 2 < lines.size(); i += 3)
        sizes.append({lines[i], lines[i + 1].trimmed().toInt(), lines[i + 2].trimmed().toInt()});
    return sizes;
}

QString CBlankPageSettingDlg::TitleWithoutExtension(const QString& title)
{
    if (title.size() >= 5 && title.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return title.left(title.size() - 4);
    return title;
}

CBlankPageSettingDlg::CBlankPageSettingDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LangText(62121));
    KeepTitleWhole(this);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto* grid = new QGridLayout(this);
    m_titleField = new QLineEdit(QStringLiteral("Untitled.pdf"), this);
    grid->addWidget(new QLabel(LangText(62122), this), 0, 0);
    grid->addWidget(m_titleField, 0, 1, 1, 4);

    m_sizeBox = new CMyComboBox(this);
    m_sizeBox->SetControlId(1163);
    m_sizes = ParseSizes(LoadLangString("OrvendPDF", 34170));
    for (const SizeEntry& entry : m_sizes)
        m_sizeBox->addItem(entry.name);
    grid->addWidget(new QLabel(LangText(62123), this), 1, 0);
    grid->addWidget(m_sizeBox, 1, 1, 1, 4);

    auto* sizeLabel = new QLabel(LangText(62124), this);
    m_widthField = new CNumberEdit(this);
    auto* byLabel = new QLabel(QStringLiteral("x"), this);
    m_heightField = new CNumberEdit(this);
    auto* unitLabel = new QLabel(QStringLiteral("pt"), this);
    for (CNumberEdit* field : {m_widthField, m_heightField}) {
        field->SetMode(CNumberEdit::DecimalMode);
        field->SetPrecision(2);
        field->SetFloatRange(kMinSide, kMaxSide);
    }
    m_widthField->SetFloat(612);
    m_heightField->SetFloat(792);
    grid->addWidget(sizeLabel, 2, 0);
    grid->addWidget(m_widthField, 2, 1);
    grid->addWidget(byLabel, 2, 2);
    grid->addWidget(m_heightField, 2, 3);
    grid->addWidget(unitLabel, 2, 4);
    m_customRow = {sizeLabel, m_widthField, byLabel, m_heightField, unitLabel};

    m_orientationBox = new CMyComboBox(this);
    m_orientationBox->SetControlId(1164);
    m_orientationBox->addItems(LoadLangString("OrvendPDF", 34171).split(QLatin1Char('\n')));
    grid->addWidget(new QLabel(LangText(62125), this), 3, 0);
    grid->addWidget(m_orientationBox, 3, 1, 1, 4);

    m_pagesField = new QSpinBox(this);
    m_pagesField->setRange(1, 100000);  // never below one page
    m_pagesField->setValue(1);
    grid->addWidget(new QLabel(LangText(62126), this), 4, 0);
    grid->addWidget(m_pagesField, 4, 1, 1, 4);

    auto* ok = new CSkinButton(LangText(34603), this);
    ok->SetBkColors(CSkinButton::kPrimaryBkNormal, CSkinButton::kPrimaryBkHover, CSkinButton::kPrimaryBkDisabled);
    ok->SetTextColors(CSkinButton::kPrimaryTextNormal, CSkinButton::kPrimaryTextHover,
                      CSkinButton::kPrimaryTextDisabled);
    auto* cancel = new CSkinButton(LangText(34604), this);
    cancel->SetBkColors(CSkinButton::kSecondaryBkNormal, CSkinButton::kSecondaryBkHover,
                        CSkinButton::kSecondaryBkDisabled);
    cancel->SetTextColors(0, 0, 0);
    grid->addWidget(ok, 5, 3);
    grid->addWidget(cancel, 5, 4);
    connect(ok, &QAbstractButton::clicked, this, &CBlankPageSettingDlg::accept);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);

    m_sizeBox->SetCurSel(1);  // Letter
    m_orientationBox->SetCurSel(0);
    ShowCustomRow(false);
    connect(m_sizeBox, &QComboBox::currentIndexChanged, this, &CBlankPageSettingDlg::OnSizeChanged);
    connect(m_orientationBox, &QComboBox::currentIndexChanged, this, [this](int index) { m_orientation = index; });
}

void CBlankPageSettingDlg::ShowCustomRow(bool show)
{
    for (QWidget* widget : m_customRow)
        widget->setVisible(show);
}

bool CBlankPageSettingDlg::IsCustomRowVisible() const
{
    return !m_widthField->isHidden();
}

void CBlankPageSettingDlg::OnSizeChanged(int index)
{
    if (index < 0 || index >= m_sizes.size())
        return;
    ShowCustomRow(index == 0);
    if (index == 0) {
        // Custom starts from the size shown so far, a valid size in the fields' own unit.
        m_widthField->SetFloat(m_width);
        m_heightField->SetFloat(m_height);
        return;
    }
    m_width = m_sizes[index].width / 100.0f;
    m_height = m_sizes[index].height / 100.0f;
}

void CBlankPageSettingDlg::accept()
{
    m_title = TitleWithoutExtension(m_titleField->text());
    if (m_sizeBox->currentIndex() == 0) {
        m_width = m_widthField->GetFloat();
        m_height = m_heightField->GetFloat();
    }
    if (m_orientation == 1)
        std::swap(m_width, m_height);
    m_pageCount = std::max(1, m_pagesField->value());
    QDialog::accept();
}
