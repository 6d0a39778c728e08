#include "pages/DesignDialogBase.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/EngineRef.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_PageDesign.h"
#include "engine/IPD_XmlElement.h"
#include "pages/DesignPageRange.h"
#include "pages/DesignPreviewWnd.h"
#include "services/FontEngineFactory.h"
#include "services/IFontList.h"
#include "services/LangService.h"

namespace {

int PageCountOf(IPD_PageDesign* design)
{
    IPD_Document* document = design ? design->GetDocument() : nullptr;
    return document ? document->CountPages() : 0;
}

}  // namespace

CDesignDialogBase::CDesignDialogBase(IPD_PageDesign* design, IFontList* fonts, int kind, int mode, int page,
                                     QWidget* parent)
    : QDialog(parent), m_design(design), m_fonts(fonts), m_kind(kind), m_mode(mode), m_store(kind)
{
    if (m_design)
        m_design->SetEditing(1);
    const int pageCount = PageCountOf(design);
    m_preview = new CDesignPreviewWnd(design, kind, this);
    m_pageBox = new QSpinBox(this);
    m_pageBox->setRange(1, qMax(1, pageCount));
    m_pageCount = new QLabel(QStringLiteral("/ %1").arg(pageCount), this);
    m_presetBox = new QComboBox(this);
    m_savePreset = new QToolButton(this);
    m_savePreset->setText(QStringLiteral("+"));
    m_savePreset->setToolTip(LangText(34404));
    m_deletePreset = new QToolButton(this);
    m_deletePreset->setText(QStringLiteral("-"));
    m_deletePreset->setToolTip(LangText(34405));
    m_rangeButton = new QToolButton(this);
    m_rangeButton->setText(LangText(34408));
    m_rangeButton->setToolTip(LangText(34408));
    m_apply = new QPushButton(LangText(64403), this);
    m_apply->setDefault(true);
    m_cancel = new QPushButton(LangText(34604), this);
    m_controls = new QFormLayout;

    auto* pageRow = new QHBoxLayout;
    pageRow->addStretch();
    pageRow->addWidget(new QLabel(LangText(65421), this));
    pageRow->addWidget(m_pageBox);
    pageRow->addWidget(m_pageCount);
    pageRow->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(m_preview, 1);
    left->addLayout(pageRow);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(m_controls);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_presetBox);
    bottom->addWidget(m_deletePreset);
    bottom->addWidget(m_savePreset);
    bottom->addStretch();
    bottom->addWidget(m_rangeButton);
    bottom->addWidget(m_apply);
    bottom->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    connect(m_apply, &QPushButton::clicked, this, &CDesignDialogBase::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CDesignDialogBase::reject);
    connect(m_rangeButton, &QToolButton::clicked, this, &CDesignDialogBase::ChoosePageRange);
    connect(m_savePreset, &QToolButton::clicked, this, &CDesignDialogBase::OnSavePresetClicked);
    connect(m_deletePreset, &QToolButton::clicked, this, &CDesignDialogBase::DeleteSelectedPreset);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) {
        m_preview->SetPage(value - 1);
        m_preview->Refresh(1);
    });
    m_pageBox->setValue(qBound(1, page + 1, qMax(1, pageCount)));
    m_preview->SetPage(m_pageBox->value() - 1);
}

CDesignDialogBase::~CDesignDialogBase()
{
    // The preview's page first: the design object lets go of its preview document only when no
    // page of it is held.
    m_preview->ReleasePage();
    if (m_design)
        m_design->SetEditing(0);
}

void CDesignDialogBase::FinishSetUp()
{
    FillPresetBox(QString());
    LoadFromDesign();
    m_loaded = true;
    connect(m_presetBox, &QComboBox::activated, this, &CDesignDialogBase::OnPresetChosen);
    m_preview->Refresh(m_mode == 1 ? 0 : 1);
}

void CDesignDialogBase::RefreshPreview()
{
    if (m_loaded)
        m_preview->Refresh(1);
}

void CDesignDialogBase::FillPresetBox(const QString& select)
{
    m_presetBox->clear();
    m_presetBox->addItem(LangText(34052), QString());
    int selected = 0;
    for (const DesignPreset& preset : m_store.List()) {
        m_presetBox->addItem(preset.name, preset.path);
        if (preset.name == select)
            selected = m_presetBox->count() - 1;
    }
    m_presetBox->setCurrentIndex(selected);
    m_deletePreset->setEnabled(selected > 0);
}

void CDesignDialogBase::OnPresetChosen(int index)
{
    m_deletePreset->setEnabled(index > 0);
    if (index <= 0) {
        ResetToDefaults();
        RefreshPreview();
        return;
    }
    EngineRef<IPD_XmlElement> element(CDesignPresetStore::Load(m_presetBox->itemData(index).toString()));
    if (element)
        ReadPreset(element.get());
    RefreshPreview();
}

void CDesignDialogBase::ChoosePreset(int index)
{
    m_presetBox->setCurrentIndex(index);
    OnPresetChosen(index);
}

void CDesignDialogBase::OnSavePresetClicked()
{
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, LangText(34404), LangText(65415), QLineEdit::Normal, QString(), &ok).trimmed();
    if (!ok || name.isEmpty())
        return;
    if (!CDesignPresetStore::IsValidName(name)) {
        QMessageBox::warning(this, windowTitle(), LangText(65416));
        return;
    }
    SavePreset(name);
}

bool CDesignDialogBase::SavePreset(const QString& name, bool ask)
{
    if (!CDesignPresetStore::IsValidName(name))
        return false;
    if (ask && m_presetBox->findText(name, Qt::MatchExactly) > 0 &&
        QMessageBox::question(this, QString(), LangText(34061), QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    const QByteArray tag = PresetTag();
    EngineRef<IPD_XmlElement> element(PDSDK_NewXmlElement(tag.constData(), tag.constData()));
    if (!element)
        return false;
    WritePreset(element.get());
    if (m_store.Save(name, element.get()).isEmpty()) {
        // Nothing is listed that was not written.
        QMessageBox::warning(this, windowTitle(), LangText(65417));
        return false;
    }
    FillPresetBox(name);
    OnPresetChosen(m_presetBox->currentIndex());
    return true;
}

void CDesignDialogBase::DeleteSelectedPreset()
{
    const int index = m_presetBox->currentIndex();
    if (index < 1)
        return;
    const QString name = m_presetBox->itemText(index);
    if (QMessageBox::question(this, QString(), LangText(34058).replace(QStringLiteral("%s"), name),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    if (!CDesignPresetStore::Remove(m_presetBox->itemData(index).toString())) {
        QMessageBox::warning(this, windowTitle(), LangText(65418).replace(QStringLiteral("%s"), name));
        return;
    }
    m_presetBox->removeItem(index);
    m_presetBox->setCurrentIndex(0);
    m_deletePreset->setEnabled(false);
}

void CDesignDialogBase::ChoosePageRange()
{
    if (!m_design)
        return;
    DesignRange range;
    m_design->GetRange(m_kind, &range.first, &range.last, &range.odd, &range.even);
    CDesignRangeDlg popup(this, PageCountOf(m_design), range);
    if (popup.exec() != QDialog::Accepted)
        return;
    const DesignRange chosen = popup.Result();
    m_design->SetRange(m_kind, chosen.first, chosen.last, chosen.odd, chosen.even);
    RefreshPreview();
}

void CDesignDialogBase::FillFontBox(QComboBox* box, const QString& face) const
{
    box->clear();
    if (!m_fonts)
        return;
    int selected = -1;
    for (int i = 0; i < m_fonts->GetCount(); ++i) {
        const FontDescription* entry = m_fonts->GetEntry(i);
        if (!entry)
            continue;
        box->addItem(entry->faceName, i);
        if (selected < 0 && entry->faceName.compare(face, Qt::CaseInsensitive) == 0)
            selected = box->count() - 1;
    }
    if (selected < 0) {
        // A name the system substitutes (Arial by its metric twin) finds the face standing in.
        const int substitute = m_fonts->FindByName(face);
        selected = substitute >= 0 ? box->findData(substitute) : -1;
    }
    box->setCurrentIndex(selected);
    if (selected < 0 && box->isEditable())
        box->setEditText(face);
}

IPD_Font* CDesignDialogBase::EngineFont(int fontIndex) const
{
    IPD_Document* document = m_design ? m_design->GetDocument() : nullptr;
    if (!m_fonts || !document || fontIndex < 0)
        return nullptr;
    CEngineFontFactory factory(document);
    return m_fonts->CreateEngineFont(factory, fontIndex);
}

void CDesignDialogBase::SendFont(QComboBox* fontBox, float size)
{
    if (!m_design || fontBox->currentIndex() < 0)
        return;  // a face the list lacks keeps the element's font
    const int index = fontBox->currentData().toInt();
    IPD_Font* font = EngineFont(index);
    const FontDescription* entry = m_fonts ? m_fonts->GetEntry(index) : nullptr;
    if (!font || !entry)
        return;
    m_design->SetFont(m_kind, font, entry->faceName.toUtf8().constData(), size, entry->charSet, 0);
}

void CDesignDialogBase::accept()
{
    if (AcceptInput())
        QDialog::accept();
}
