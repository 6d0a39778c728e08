/*
 * Runs the common part of a page-design dialog as a live editor: a change in a control is written
 * to the shared design object, then the preview is refreshed from it. Construction has two phases:
 * the constructor builds the frame and buttons, and FinishSetUp, called once the derived class has
 * made its controls, loads the settings and sets m_loaded. Until then m_loaded keeps control
 * signals from writing back or repainting. Presets travel as XML elements between the store and
 * the derived class's WritePreset and ReadPreset, with helpers here for font, range, source page
 * and appearance. The destructor undoes the editing state that the constructor set.
 */
#include "pages/DesignDialogBase.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QFormLayout>
#include <QSignalBlocker>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QStyle>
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
#include "pages/DesignMarginRows.h"
#include "pages/PageRangeDlg.h"
#include "pages/DesignPreviewWnd.h"
#include "pages/DesignSourceFile.h"
#include "pages/DesignSourceSample.h"
#include "services/FontEngineFactory.h"
#include "services/IFontList.h"
#include "services/LangService.h"
#include "uikit/ColorPickerPopup.h"
#include "uikit/ColorSwatchButton.h"
#include "uikit/FlatEdit.h"
#include "uikit/PageNavPane.h"
#include "uikit/WindowTitleWidth.h"

namespace {

// The handler is a function-local static, so it is built on first use and shared by every dialog
// of the program, whatever the order in which other statics are initialised.
CDesignDialogBase::MultipleFilesHandler& MultipleFiles()
{
    static CDesignDialogBase::MultipleFilesHandler handler;
    return handler;
}

// A missing design object or document counts as zero pages, so callers need no null check of their
// own.
int PageCountOf(IPD_PageDesign* design)
{
    IPD_Document* document = design ? design->GetDocument() : nullptr;
    return document ? document->CountPages() : 0;
}

}  // namespace

// Set this before dialogs are created: the constructor reads it once to decide whether the button
// is visible, while a click looks up the handler that is current at that moment.
void CDesignDialogBase::SetMultipleFilesHandler(MultipleFilesHandler handler)
{
    MultipleFiles() = std::move(handler);
}

void CDesignDialogBase::ApplyToMultipleFiles()
{
    // The dialog stays open behind the batch: its settings are in the design object already.
    if (MultipleFiles() && m_design)
        MultipleFiles()(this, m_design, m_kind, m_mode);
}

CDesignDialogBase::CDesignDialogBase(IPD_PageDesign* design, IFontList* fonts, int kind, int mode, int page,
                                     QWidget* parent)
    : COwnCaptionDialog(parent), m_design(design), m_fonts(fonts), m_kind(kind), m_mode(mode), m_store(kind)
{
    // Paired with SetEditing(0) in the destructor; both are skipped for a null design.
    if (m_design)
        m_design->SetEditing(1);
    const int pageCount = PageCountOf(design);
    m_preview = new CDesignPreviewWnd(design, kind, this);
    m_pageNav = new CPageNavPane(this);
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
    m_multiple = new QToolButton(this);
    m_multiple->setText(LangText(34407));
    m_multiple->setToolTip(LangText(34407));
    m_multiple->setObjectName(QStringLiteral("applyToMultiple"));
    // std::function converts to bool only explicitly, hence the cast; it is false while no handler
    // is set.
    m_multiple->setVisible(bool(MultipleFiles()));
    m_apply = new QPushButton(LangText(64403), this);
    m_apply->setDefault(true);
    m_cancel = new QPushButton(LangText(34604), this);
    // Created without a parent: it gets its owner when the layout tree it is added to is installed
    // on the dialog below.
    m_controls = new QFormLayout;

    auto* pageRow = new QHBoxLayout;
    pageRow->addStretch();
    pageRow->addWidget(m_pageNav);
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
    bottom->addWidget(m_multiple);
    bottom->addWidget(m_rangeButton);
    bottom->addWidget(m_apply);
    bottom->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    connect(m_apply, &QPushButton::clicked, this, &CDesignDialogBase::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CDesignDialogBase::reject);
    connect(m_rangeButton, &QToolButton::clicked, this, &CDesignDialogBase::ChoosePageRange);
    connect(m_multiple, &QToolButton::clicked, this, &CDesignDialogBase::ApplyToMultipleFiles);
    connect(m_savePreset, &QToolButton::clicked, this, &CDesignDialogBase::OnSavePresetClicked);
    connect(m_deletePreset, &QToolButton::clicked, this, &CDesignDialogBase::DeleteSelectedPreset);
    // The bar under the preview steps through the document's pages; the preview follows it.
    const int shown = qBound(0, page, qMax(0, pageCount - 1));
    // The page is clamped to the document: page 9 of 5 pages gives 4, and with no pages the upper
    // bound is max(0, -1) = 0, so page 0 is used.
    m_pageNav->Init(this, pageCount, shown);
    connect(m_pageNav, &CPageNavPane::pageStepped, this, [this] {
        m_preview->SetPage(m_pageNav->GetCurPage());
        m_preview->Refresh(1);
    });
    // Both values are set before the first Refresh, which comes only in FinishSetUp.
    m_preview->SetReplacesExisting(m_mode == 1);
    m_preview->SetPage(shown);
}

// The preview is a child widget, so Qt would delete it only after this body has run. That is too
// late for SetEditing(0), which is why its page is released by hand first.
CDesignDialogBase::~CDesignDialogBase()
{
    // The preview's page first: the design object lets go of its preview document only when no
    // page of it is held.
    m_preview->ReleasePage();
    if (m_design)
        m_design->SetEditing(0);
}

// This can't be part of the constructor, because LoadFromDesign is virtual and the derived
// controls don't exist there yet. m_loaded turns true only after loading, so filling the controls
// doesn't send their values back to the design object.
void CDesignDialogBase::FinishSetUp()
{
    FillPresetBox(QString());
    LoadFromDesign();
    m_loaded = true;
    connect(m_presetBox, &QComboBox::activated, this, &CDesignDialogBase::OnPresetChosen);
    // In update mode the first refresh passes 0; the later refreshes in this class pass 1 in both
    // modes.
    m_preview->Refresh(m_mode == 1 ? 0 : 1);
}

// Does nothing before FinishSetUp has loaded the settings, so control handlers may call it freely
// during set-up.
void CDesignDialogBase::RefreshPreview()
{
    if (m_loaded)
        m_preview->Refresh(1);
}

// Rebuilds the list from the store. Row 0 is the unspecified entry with an empty path, so presets
// start at row 1; if select matches no name, row 0 is selected and deleting is disabled.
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
    // Setting the index in code doesn't emit activated, so the preset is selected here but not
    // read; a caller that wants it applied calls OnPresetChosen.
    m_presetBox->setCurrentIndex(selected);
    m_deletePreset->setEnabled(selected > 0);
}

// Row 0, or no row (-1), restores the defaults. For a preset that can't be loaded, the controls
// and the design object keep what they had.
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

// QComboBox emits activated only for the user's own choice, so the handler has to be called
// directly after the index is set.
void CDesignDialogBase::ChoosePreset(int index)
{
    m_presetBox->setCurrentIndex(index);
    OnPresetChosen(index);
}

// Asks for a name and checks it before saving. An invalid name gets its message here, since
// SavePreset turns one down silently; an empty or blank name counts as cancelling.
void CDesignDialogBase::OnSavePresetClicked()
{
    QInputDialog input(this);
    input.setWindowTitle(LangText(34404));
    input.setLabelText(LangText(65415));
    // Qt's input dialog holds its width to its layout's: its label, as wide as the title bar
    // needs less the dialog's margins, keeps the title whole.
    if (auto* label = input.findChild<QLabel*>())
        label->setMinimumWidth(TitleBarWidthFor(input.windowTitle()) -
                               2 * input.style()->pixelMetric(QStyle::PM_LayoutLeftMargin));
    if (input.exec() != QDialog::Accepted)
        return;
    const QString name = input.textValue().trimmed();
    if (name.isEmpty())
        return;
    if (!CDesignPresetStore::IsValidName(name)) {
        QMessageBox::warning(this, windowTitle(), LangText(65416));
        return;
    }
    SavePreset(name);
}

// Writes the derived class's settings into a new element and stores it. False covers an invalid
// name, a refused replacement, an element that could not be made and a failed write; only the last
// shows a message.
bool CDesignDialogBase::SavePreset(const QString& name, bool ask)
{
    if (!CDesignPresetStore::IsValidName(name))
        return false;
    // The test is > 0 because findText gives -1 for an unknown name and 0 is the unspecified
    // entry; neither is a preset that would be replaced.
    if (ask && m_presetBox->findText(name, Qt::MatchExactly) > 0 &&
        QMessageBox::question(this, QString(), LangText(34061), QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    // The root is the kind's tag alone: a prefix without a namespace declaration is not XML
    // that other readers accept (earlier versions wrote "Watermark:Watermark"; those still load).
    EngineRef<IPD_XmlElement> element(PDSDK_NewXmlElement(nullptr, PresetTag()));
    if (!element)
        return false;
    WritePreset(element.get());
    if (m_store.Save(name, element.get()).isEmpty()) {
        // Nothing is listed that was not written.
        QMessageBox::warning(this, windowTitle(), LangText(65417));
        return false;
    }
    FillPresetBox(name);
    // Reads the stored preset back into the controls and the design object, so the dialog shows
    // what a later load will give.
    OnPresetChosen(m_presetBox->currentIndex());
    return true;
}

void CDesignDialogBase::DeleteSelectedPreset()
{
    const int index = m_presetBox->currentIndex();
    // Covers both no selection (-1) and the unspecified entry (0), which has no file behind it.
    if (index < 1)
        return;
    const QString name = m_presetBox->itemText(index);
    if (QMessageBox::question(this, QString(), LangText(34058).replace(QStringLiteral("%s"), name),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // The stored preset goes first and its row only after that succeeded, so the box never drops a
    // preset that is still stored.
    if (!CDesignPresetStore::Remove(m_presetBox->itemData(index).toString())) {
        QMessageBox::warning(this, windowTitle(), LangText(65418).replace(QStringLiteral("%s"), name));
        return;
    }
    m_presetBox->removeItem(index);
    // No activated signal follows, so ResetToDefaults isn't run: the settings taken from the
    // deleted preset stay in effect.
    m_presetBox->setCurrentIndex(0);
    m_deletePreset->setEnabled(false);
}

void CDesignDialogBase::ChoosePageRange()
{
    if (!m_design)
        return;
    PageRange range;
    // The popup starts from the range the design object holds now, so accepting it unchanged sends
    // the same range back.
    m_design->GetRange(m_kind, &range.start, &range.end, &range.odd, &range.even);
    CPagerangeDlg popup(this);
    popup.SetPageCount(PageCountOf(m_design));
    popup.SetRange(range.start, range.end, range.odd, range.even);
    // The anchor is the button's rectangle in screen coordinates.
    popup.m_rcAnchor = QRect(m_rangeButton->mapToGlobal(QPoint(0, 0)), m_rangeButton->size());
    if (popup.exec() != QDialog::Accepted)
        return;
    const PageRange chosen = popup.Result();
    m_design->SetRange(m_kind, chosen.start, chosen.end, chosen.odd, chosen.even);
    RefreshPreview();
}

// Fills the box and selects face in three steps: by name ignoring case, then by the font list's
// own lookup, and failing both with no selection.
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
        // The list index is kept as item data because skipped null entries make rows and indices
        // differ: if entry 1 is null, entry 2 sits in row 1 with data 2.
        box->addItem(entry->faceName, i);
        if (selected < 0 && entry->faceName.compare(face, Qt::CaseInsensitive) == 0)
            selected = box->count() - 1;
    }
    if (selected < 0) {
        // A name the system substitutes (Arial by its metric twin) finds the face standing in.
        const int substitute = m_fonts->FindByName(face);
        // FindByName gives a list index, not a row, so the row is found through the item data; the
        // result is -1 if that entry was skipped above.
        selected = substitute >= 0 ? box->findData(substitute) : -1;
    }
    box->setCurrentIndex(selected);
    // An editable box still shows the wanted name as text, while its index stays -1 so that
    // SendFont leaves the element's font alone.
    if (selected < 0 && box->isEditable())
        box->setEditText(face);
}

// Gives null without a font list, a document or a valid index, so callers must check the result.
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
    // The item data is the font-list index; the box's row may differ from it.
    const int index = fontBox->currentData().toInt();
    IPD_Font* font = EngineFont(index);
    const FontDescription* entry = m_fonts ? m_fonts->GetEntry(index) : nullptr;
    if (!font || !entry)
        return;
    // The UTF-8 bytes belong to a temporary that lives until this statement ends, so the pointer
    // is good only during the call.
    m_design->SetFont(m_kind, font, entry->faceName.toUtf8().constData(), size, entry->charSet, 0);
}

// The size is stored as an int, and lookups with findData must pass an int too. 16 has to stay in
// this list, since ShowFont falls back to it.
void CDesignDialogBase::FillSizeBox(QComboBox* box)
{
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        box->addItem(QString::number(size), size);
}

// The returned struct holds plain pointers to widgets owned by their Qt parent, so copying it into
// the lambdas is cheap and transfers no ownership.
CDesignDialogBase::TextStyleControls CDesignDialogBase::AddTextStyleRows(QWidget* owner, QFormLayout* form,
                                                                       std::function<int()> currentColor,
                                                                       std::function<void(int)> setColor)
{
    TextStyleControls controls{new QComboBox(owner), new QComboBox(owner), new CColorSwatchButton(owner)};
    FillSizeBox(controls.size);
    form->addRow(LangText(65422), controls.font);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(controls.size);
    sizeRow->addWidget(new QLabel(LangText(65423), owner));
    sizeRow->addWidget(controls.color);
    form->addRow(LangText(65430), sizeRow);
    // Shared by both boxes, because the design object takes face and size in one call. The
    // m_loaded test stops the boxes from overwriting the element's font while they are being
    // filled.
    const auto fontChanged = [this, controls] {
        if (!m_loaded)
            return;
        SendFont(controls.font, controls.size->currentData().toFloat());
        RefreshPreview();
    };
    connect(controls.font, &QComboBox::currentIndexChanged, this, fontChanged);
    connect(controls.size, &QComboBox::currentIndexChanged, this, fontChanged);
    // The current colour is asked for at each click, so the picker opens with the latest value.
    // The swatch isn't repainted here; that is left to setColor.
    connect(controls.color, &QAbstractButton::clicked, this, [this, controls, currentColor, setColor] {
        int chosen = 0;
        if (PickColor(controls.color, currentColor(), &chosen))
            setColor(chosen);
    });
    return controls;
}

CDesignDialogBase::SourceFileControls CDesignDialogBase::AddSourceFileRows(QWidget* owner, QFormLayout* form,
                                                                           const CDesignSourceFile* source,
                                                                           std::function<bool(const QString&)> choose,
                                                                           std::function<bool()> pdfChecked,
                                                                           std::function<int()> opacityPercent,
                                                                           QAbstractButton* browse)
{
    auto* path = new CFlatEdit(owner);
    path->SetPlaceholder(LangText(34306));
    if (!browse) {
        browse = new QToolButton(owner);
        browse->setText(QStringLiteral("..."));
    }
    SourceFileControls controls{path, browse, new QSpinBox(owner), new CDesignSourceSample(owner)};
    // Kept in the dialog because ShowSourceSample needs it later; there is one per dialog, so
    // another call replaces it.
    m_sampleOpacity = std::move(opacityPercent);
    controls.path->setReadOnly(true);
    controls.browse->setToolTip(LangText(65413));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(controls.path);
    fileRow->addWidget(controls.browse);
    form->addRow(LangText(65428), fileRow);
    // Only page 1 can be entered until TakeSourceFile sets the range from the chosen file.
    controls.page->setRange(1, 1);
    form->addRow(LangText(65421), controls.page);
    form->addRow(controls.sample);
    connect(controls.browse, &QAbstractButton::clicked, this, [this, choose] {
        const QString path = QFileDialog::getOpenFileName(this, LangText(65413), QString(), LangText(65414));
        if (!path.isEmpty())
            choose(path);
    });
    // source is captured as a pointer and must live as long as the page box can report changes.
    // Changes are ignored during loading and while the source isn't a PDF.
    connect(controls.page, &QSpinBox::valueChanged, this, [this, source, pdfChecked, controls](int page) {
        if (!m_loaded || !pdfChecked())
            return;
        // The box counts from 1 and the design object from 0: page 3 is sent as 2. This must
        // precede ShowSourceSample, which reads the page back from the design object.
        source->SetPage(m_design, m_kind, page - 1);
        ShowSourceSample(controls, PD_SOURCE_PDF);
        RefreshPreview();
    });
    return controls;
}

void CDesignDialogBase::ShowSourceSample(const SourceFileControls& rows, int type)
{
    const QString path = rows.path->text();
    if (path.isEmpty() || (type != PD_SOURCE_IMAGE && type != PD_SOURCE_PDF)) {
        rows.sample->Clear();
    } else if (type == PD_SOURCE_PDF) {
        // Percent is limited to 0..100 and scaled to 0..255 in integers: 50 gives 12750 / 100 =
        // 127, and 150 is cut to 100, which gives 255. Without a callback the page is drawn at
        // full opacity.
        const int percent = m_sampleOpacity ? qBound(0, m_sampleOpacity(), 100) : 100;
        rows.sample->ShowPdfPage(path, m_design->GetSourcePage(m_kind), percent * 255 / 100);
    } else {
        rows.sample->ShowImage(path);
    }
}

bool CDesignDialogBase::TakeSourceFile(CDesignSourceFile& source, const SourceFileControls& rows, const QString& path)
{
    // A refused file leaves the rows as they were, since they are changed only below this point.
    if (!source.Choose(this, m_design, m_kind, path))
        return false;
    {
        // Without the block, setValue could fire the page handler, which would draw the sample
        // from the path still shown, before the new one is set.
        QSignalBlocker block(rows.page);
        // The range comes before the value because a spin box clamps to its range; a count of 0
        // still gives the valid range 1..1.
        rows.page->setRange(1, qMax(1, source.PageCount()));
        rows.page->setValue(1);
        rows.page->setSuffix(QStringLiteral(" / %1").arg(source.PageCount()));
    }
    rows.path->setText(path);
    return true;
}

// A negative colour is shown as 0 in the swatch, but reaches the design object unchanged.
void CDesignDialogBase::ShowAndSendColor(CColorSwatchButton* swatch, int colorref)
{
    swatch->SetColor(static_cast<ColorRef>(qMax(0, colorref)));
    m_design->SetColor(m_kind, colorref);
    RefreshPreview();
}

void CDesignDialogBase::ShowFont(QComboBox* fontBox, QComboBox* sizeBox, const QString& fallbackFace)
{
    float size = 16;
    int charset = 0, flags = 0;
    const bool hasFont = m_design->GetFont(m_kind, &size, &charset, &flags) != nullptr;
    // Blocks the change handlers, so showing the element's font doesn't send it back to the design
    // object.
    QSignalBlocker blockFont(fontBox), blockSize(sizeBox);
    FillFontBox(fontBox, hasFont ? QString::fromUtf8(m_design->GetFontName(m_kind)) : fallbackFace);
    // The first face is chosen only for an element without a font. If the element has a font the
    // list lacks, the box stays unselected and SendFont leaves that font in place.
    if (fontBox->currentIndex() < 0 && !hasFont && fontBox->count() > 0)
        fontBox->setCurrentIndex(0);
    // The size is truncated before the lookup: 10.5 selects 10, while 13 isn't offered and selects
    // 16.
    const int sizeIndex = sizeBox->findData(hasFont ? int(size) : 16);
    sizeBox->setCurrentIndex(sizeIndex >= 0 ? sizeIndex : sizeBox->findData(16));
}

// Sets both boxes with their signals blocked and then sends the font once, rather than once per
// box with a half-updated pair.
void CDesignDialogBase::ReadPresetFont(IPD_XmlElement* e, const char* faceAttribute, QComboBox* fontBox,
                                       QComboBox* sizeBox)
{
    const QString face = QString::fromUtf8(e->GetAttrString(faceAttribute));
    const int size = e->HasAttr("FontSize") ? e->GetAttrInt("FontSize") : 16;
    {
        QSignalBlocker blockFont(fontBox), blockSize(sizeBox);
        if (!face.isEmpty())
            FillFontBox(fontBox, face);
        // A size that isn't offered, such as 13, leaves the size box as it was, yet 13 is still
        // what SendFont passes on.
        const int sizeIndex = sizeBox->findData(size);
        if (sizeIndex >= 0)
            sizeBox->setCurrentIndex(sizeIndex);
    }
    SendFont(fontBox, float(size));
}

// With no face selected the face attribute is left out, so the preset doesn't name a font the user
// never chose; the size is written in either case, 16 if none is selected.
void CDesignDialogBase::WritePresetFont(IPD_XmlElement* e, const char* faceAttribute, QComboBox* fontBox,
                                        QComboBox* sizeBox) const
{
    if (fontBox->currentIndex() >= 0)
        e->SetAttrString(faceAttribute, fontBox->currentText().toUtf8().constData());
    e->SetAttrInt("FontSize", sizeBox->currentIndex() >= 0 ? sizeBox->currentData().toInt() : 16);
}

// Takes the range from the design object rather than from a control, because the range popup keeps
// no state in the dialog.
void CDesignDialogBase::WritePresetRange(IPD_XmlElement* e) const
{
    int first = -1, last = -1, odd = 0, even = 0;
    m_design->GetRange(m_kind, &first, &last, &odd, &even);
    e->SetAttrInt("Even", even);
    e->SetAttrInt("Odd", odd);
    e->SetAttrInt("Start", first);
    e->SetAttrInt("End", last);
}

void CDesignDialogBase::ReadPresetRange(IPD_XmlElement* e)
{
    m_design->SetRange(m_kind, e->GetAttrInt("Start"), e->GetAttrInt("End"), e->GetAttrInt("Odd"),
                       e->GetAttrInt("Even"));
}

// On cancel, chosen is left untouched, so callers must test the result before using it. A negative
// current colour opens the picker at 0.
bool CDesignDialogBase::PickColor(CColorSwatchButton* swatch, int current, int* chosen)
{
    CColorPickerPopup picker(this, QRect(swatch->mapToGlobal(QPoint(0, 0)), swatch->size()), false);
    picker.SetColor(static_cast<ColorRef>(qMax(0, current)));
    if (picker.DoModal() != QDialog::Accepted)
        return false;
    *chosen = static_cast<int>(picker.GetColor());
    return true;
}

// One reading of the rows feeds both the element and the guides, which keeps them in step: the
// header guide takes the top margin, the footer guide the bottom one, and both share left and
// right.
void CDesignDialogBase::SendMargins(CDesignMarginRows* rows)
{
    float left = 0, right = 0, top = 0, bottom = 0;
    rows->Points(&left, &right, &top, &bottom);
    m_design->SetMargins(m_kind, left, right, top, bottom);
    m_preview->SetHeaderGuide(left, right, top);
    m_preview->SetFooterGuide(left, right, bottom);
    RefreshPreview();
}

// When AcceptInput returns false the dialog stays open, unless AcceptInput has closed it itself as
// AcceptSourceFile may do.
void CDesignDialogBase::accept()
{
    if (AcceptInput())
        QDialog::accept();
}

// The source must have been taken first: the check uses its page count, and the page box's range
// comes from TakeSourceFile. A page outside the source is ignored and the current one stays.
void CDesignDialogBase::ReadPresetSourcePage(IPD_XmlElement* element, int kind, CDesignSourceFile& source,
                                             const SourceFileControls& rows)
{
    const int page = element->GetAttrInt("PageIndex");
    if (page < 0 || page >= source.PageCount())
        return;
    // The page handler would send the page under m_kind and refresh; with it blocked, the page
    // goes out once, under the kind passed in.
    QSignalBlocker block(rows.page);
    rows.page->setValue(page + 1);
    source.SetPage(m_design, kind, page);
}

// Turns the preset's percentages into factors; the scale is passed negated. RelativeScale 50
// becomes -0.5, a scale of zero or less counts as 100 and becomes -1.0, and Opacity 40 becomes
// 0.4. Rotation is passed as it is.
void CDesignDialogBase::ReadPresetAppearance(IPD_XmlElement* element, int kind)
{
    const float scale = element->GetAttrFloat("RelativeScale");
    m_design->SetAppearance(kind, -(scale > 0 ? scale : 100.0f) / 100.0f, element->GetAttrFloat("Rotation"),
                            element->GetAttrFloat("Opacity") / 100.0f);
}

bool CDesignDialogBase::AcceptSourceFile(int kind)
{
    const char* file = m_design->GetSourceFile(kind);
    if (!file) {
        // The dialog closes as cancelled here; returning false then keeps accept() from closing it
        // again as accepted.
        reject();
        return false;
    }
    // The file may have been moved or deleted since it was chosen. The dialog stays open after the
    // message, so another can be picked.
    if (!QFileInfo::exists(QString::fromUtf8(file))) {
        QMessageBox::warning(this, windowTitle(), LangText(34054));
        return false;
    }
    return true;
}
