#include "app/prompts/OrvEdt_LinkSettingDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/prompts/LinkPromptStyle.h"
#include "services/LangService.h"
#include "uikit/ColorPickerPopup.h"
#include "uikit/ColorSwatchButton.h"

namespace {

QString Text(unsigned id)
{
    return LoadLangString("OrvendPDF", id);
}

// Selects the item whose data is value; the first item when none has it.
void SelectData(QComboBox* box, int value)
{
    const int index = box->findData(value);
    box->setCurrentIndex(index >= 0 ? index : 0);
}

}  // namespace

COrvEdt_LinkSettingDlg::COrvEdt_LinkSettingDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LangText(32951));
    LinkPrompt::ApplyWhiteFace(this);
    Build();
}

QRadioButton* COrvEdt_LinkSettingDlg::ActionButton(int action) const
{
    switch (action) {
    case kOpenWebPage: return m_web;
    case kOpenFile: return m_file;
    default: return m_goTo;
    }
}

void COrvEdt_LinkSettingDlg::Build()
{
    auto* layout = new QGridLayout(this);

    auto* options = new QGroupBox(LangText(34324), this);
    auto* optionGrid = new QGridLayout(options);
    m_goTo = new QRadioButton(LangText(62107), options);
    m_web = new QRadioButton(LangText(62108), options);
    m_file = new QRadioButton(LangText(62109), options);
    m_webEdit = new QLineEdit(options);
    m_fileEdit = new QLineEdit(options);
    m_browse = new QPushButton(QStringLiteral("..."), options);
    optionGrid->addWidget(m_goTo, 0, 0, 1, 3);
    optionGrid->addWidget(m_web, 1, 0);
    optionGrid->addWidget(m_webEdit, 1, 1, 1, 2);
    optionGrid->addWidget(m_file, 2, 0);
    optionGrid->addWidget(m_fileEdit, 2, 1);
    optionGrid->addWidget(m_browse, 2, 2);
    layout->addWidget(options, 0, 0, 1, 2);

    auto* looks = new QGroupBox(LangText(62110), this);
    auto* looksGrid = new QGridLayout(looks);
    m_borderBox = new QComboBox(looks);
    m_borderBox->addItem(Text(34240), int(kSolid));
    m_borderBox->addItem(Text(34241), int(kDashed));
    m_borderBox->addItem(Text(34242), int(kUnderline));
    m_widthBox = new QComboBox(looks);
    for (int width = 1; width <= 10; ++width)
        m_widthBox->addItem(QString::number(width), width);
    m_highlightBox = new QComboBox(looks);
    m_highlightBox->addItem(Text(34243), 0);
    m_highlightBox->addItem(Text(34244), 1);
    m_highlightBox->addItem(Text(34245), 2);
    m_highlightBox->addItem(Text(34246), 3);
    m_visible = new QCheckBox(LangText(62111), looks);
    m_swatch = new CColorSwatchButton(looks);
    looksGrid->addWidget(new QLabel(LangText(62112), looks), 0, 0);
    looksGrid->addWidget(m_borderBox, 0, 1);
    looksGrid->addWidget(new QLabel(LangText(62113), looks), 0, 2);
    looksGrid->addWidget(m_widthBox, 0, 3);
    looksGrid->addWidget(new QLabel(LangText(62114), looks), 1, 0);
    looksGrid->addWidget(m_highlightBox, 1, 1);
    looksGrid->addWidget(m_visible, 1, 2, 1, 2);
    looksGrid->addWidget(new QLabel(LangText(62115), looks), 2, 0);
    looksGrid->addWidget(m_swatch, 2, 1, Qt::AlignLeft);
    layout->addWidget(looks, 1, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(LangText(34603), this);
    m_okCaption = m_ok->text();
    auto* cancel = new QPushButton(LangText(34604), this);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 2, 0, 1, 2);
    m_ok->setDefault(true);

    connect(m_goTo, &QRadioButton::clicked, this, [this] { ChooseAction(kGoToView); });
    connect(m_web, &QRadioButton::clicked, this, [this] { ChooseAction(kOpenWebPage); });
    connect(m_file, &QRadioButton::clicked, this, [this] { ChooseAction(kOpenFile); });
    connect(m_browse, &QPushButton::clicked, this, &COrvEdt_LinkSettingDlg::Browse);
    connect(m_swatch, &CColorSwatchButton::clicked, this, &COrvEdt_LinkSettingDlg::ChooseColour);
    connect(m_visible, &QCheckBox::toggled, this, &COrvEdt_LinkSettingDlg::VisibleChanged);
    connect(m_borderBox, &QComboBox::currentIndexChanged, this,
            [this] { m_borderStyle = m_borderBox->currentData().toInt(); });
    connect(m_widthBox, &QComboBox::currentIndexChanged, this,
            [this] { m_borderWidth = m_widthBox->currentData().toInt(); });
    connect(m_highlightBox, &QComboBox::currentIndexChanged, this,
            [this] { m_highlightMode = m_highlightBox->currentData().toInt(); });
    connect(m_ok, &QPushButton::clicked, this, &COrvEdt_LinkSettingDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &COrvEdt_LinkSettingDlg::reject);
}

void COrvEdt_LinkSettingDlg::ShowFields()
{
    // The boxes' change signals write the fields back, so the values are taken first.
    const int style = m_borderStyle, width = m_borderWidth, highlight = m_highlightMode;
    SelectData(m_borderBox, style);
    SelectData(m_widthBox, width);
    SelectData(m_highlightBox, highlight);
    m_borderStyle = m_borderBox->currentData().toInt();
    m_borderWidth = m_widthBox->currentData().toInt();
    m_highlightMode = m_highlightBox->currentData().toInt();
    m_webEdit->setText(QString::fromUtf8(m_webAddress));
    m_fileEdit->setText(m_filePath);
    m_swatch->SetColor(m_colour);
    m_visible->setChecked(m_rectVisible != 0);
    VisibleChanged();
    const int action = (m_action == kOpenWebPage || m_action == kOpenFile) ? m_action : kGoToView;
    ActionButton(action)->setChecked(true);
    ChooseAction(action);
}

void COrvEdt_LinkSettingDlg::ChooseAction(int action)
{
    m_action = action;
    m_webEdit->setEnabled(action == kOpenWebPage);
    m_fileEdit->setEnabled(action == kOpenFile);
    m_browse->setEnabled(action == kOpenFile);
    // Going to a page view goes on in a second window after OK.
    m_ok->setText(action == kGoToView ? Text(34239) : m_okCaption);
}

void COrvEdt_LinkSettingDlg::Browse()
{
    const QString path = m_chooseFile ? m_chooseFile() : QFileDialog::getOpenFileName(this);
    if (path.isEmpty())
        return;
    m_filePath = path;
    m_fileEdit->setText(path);
}

void COrvEdt_LinkSettingDlg::ChooseColour()
{
    const QRect anchor(m_swatch->mapToGlobal(QPoint(0, 0)), m_swatch->size());
    CColorPickerPopup picker(this, anchor, false);
    picker.SetColor(m_swatch->GetColor());
    if (picker.DoModal() != QDialog::Accepted)
        return;
    m_swatch->SetColor(picker.GetColor());
    m_noColour = picker.IsTransparent() ? 1 : 0;
}

void COrvEdt_LinkSettingDlg::VisibleChanged()
{
    m_rectVisible = m_visible->isChecked() ? 1 : 0;
    m_borderBox->setEnabled(m_rectVisible);
    m_widthBox->setEnabled(m_rectVisible);
}

void COrvEdt_LinkSettingDlg::accept()
{
    m_webAddress = m_webEdit->text().toUtf8();
    m_filePath = m_fileEdit->text();
    m_colour = m_swatch->GetColor();
    done(LinkPrompt::kOk);
}

int COrvEdt_LinkSettingDlg::DoModal()
{
    ShowFields();
    const int result = exec();
    return result == LinkPrompt::kOk ? LinkPrompt::kOk : LinkPrompt::kCancel;
}
