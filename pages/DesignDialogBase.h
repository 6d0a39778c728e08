#pragma once
// What the four page-design dialogs share: the live preview with its page navigator, the preset
// box with its save and delete buttons, the page-range button, Apply and Cancel. Each setting a
// dialog changes goes into the document's page-design object at once; the view stamps the
// element after Apply. The dialog puts the design object into editing while it lives. Like the
// program's other dialogs it draws its own caption and frame.
#include "uikit/OwnCaptionDialog.h"

#include <functional>

#include "pages/DesignPresetStore.h"

class CDesignPreviewWnd;
class CPageNavPane;
class IFontList;
class IPD_PageDesign;
class IPD_XmlElement;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class CDesignSourceFile;
class CColorSwatchButton;
class QPushButton;
class QSpinBox;
class QToolButton;

class CDesignDialogBase : public COwnCaptionDialog {
    Q_OBJECT
public:
    // kind: the element kind; mode 0 add, 1 update; page: the page the view shows (zero-based).
    CDesignDialogBase(IPD_PageDesign* design, IFontList* fonts, int kind, int mode, int page, QWidget* parent);
    ~CDesignDialogBase() override;

    // How the "apply to multiple files" button reaches the batch dialog (which lives in a layer
    // above this one): told the dialog, its design object, the element kind and update mode.
    // Without a handler the button is hidden.
    using MultipleFilesHandler = std::function<void(QWidget* owner, IPD_PageDesign* design, int kind, int update)>;
    static void SetMultipleFilesHandler(MultipleFilesHandler handler);
    // The button's action: the batch dialog for this element over many files.
    void ApplyToMultipleFiles();
    QToolButton* MultipleFilesButton() const { return m_multiple; }

    int IsUpdateMode() const { return m_mode; }
    void SetUpdateMode(int mode) { m_mode = mode; }
    int Kind() const { return m_kind; }
    IPD_PageDesign* Design() const { return m_design; }
    CDesignPreviewWnd* Preview() const { return m_preview; }
    QComboBox* PresetBox() const { return m_presetBox; }
    QToolButton* SavePresetButton() const { return m_savePreset; }
    QToolButton* DeletePresetButton() const { return m_deletePreset; }
    QToolButton* PageRangeButton() const { return m_rangeButton; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* CancelButton() const { return m_cancel; }
    CPageNavPane* PageNavigator() const { return m_pageNav; }
    const CDesignPresetStore& Presets() const { return m_store; }

    // Saves the current settings as the named preset; false (with a message) when it could not be
    // written. A name already listed is replaced after the user agreed (ask false: without asking).
    bool SavePreset(const QString& name, bool ask = true);
    // Chooses the preset box's item as the user does (0: "[Unspecified]").
    void ChoosePreset(int index);
    // Deletes the selected preset after asking; a failure is reported.
    void DeleteSelectedPreset();
    // Opens the page-range popup; a cancelled popup changes nothing.
    void ChoosePageRange();

protected:
    // The side of the dialog where each dialog puts its controls.
    QFormLayout* Controls() const { return m_controls; }
    // Called when the dialog's controls exist: takes the design object's settings in.
    void FinishSetUp();
    // Repaints the preview with the current settings stamped on its page.
    void RefreshPreview();
    bool Loaded() const { return m_loaded; }

    // The element's preset tag ("Watermark", "Background", "HeaderFooter", "BatesNumber").
    virtual const char* PresetTag() const = 0;
    virtual void WritePreset(IPD_XmlElement* element) = 0;
    virtual void ReadPreset(IPD_XmlElement* element) = 0;
    // "[Unspecified]" in the preset box: the controls and the design object take the defaults.
    virtual void ResetToDefaults() = 0;
    // Takes the design object's settings into the controls.
    virtual void LoadFromDesign() = 0;
    // Apply: true to close with Accepted.
    virtual bool AcceptInput() { return true; }

    // Fills a font box with the host's font list (item data = list index) and selects face.
    void FillFontBox(QComboBox* box, const QString& face) const;
    // The engine font of a font-list entry, made in the design object's document.
    class IPD_Font* EngineFont(int fontIndex) const;
    // Sends the font box's face and size to the design object; nothing when no face is chosen.
    void SendFont(QComboBox* fontBox, float size);
    IFontList* Fonts() const { return m_fonts; }
    // Fills a size box with the sizes the design dialogs offer (item data = the size).
    static void FillSizeBox(QComboBox* box);
    // Font, size and colour rows: choosing a face or size sends the font; a colour picked from the
    // swatch goes to setColor.
    struct TextStyleControls {
        QComboBox* font;
        QComboBox* size;
        CColorSwatchButton* color;
    };
    TextStyleControls AddTextStyleRows(QWidget* owner, QFormLayout* form, std::function<int()> currentColor,
                                       std::function<void(int)> setColor);
    // The path of a file source with its browse button, and the page of a PDF source (shown
    // 1-based): browsing hands the chosen file to choose; a page typed while pdfChecked() goes to
    // the element.
    // The sample area shows the chosen image or PDF page, the page drawn at the opacity in percent
    // that opacityPercent gives when it is chosen.
    struct SourceFileControls {
        QLineEdit* path;
        QToolButton* browse;
        QSpinBox* page;
        class CDesignSourceSample* sample;
    };
    SourceFileControls AddSourceFileRows(QWidget* owner, QFormLayout* form, const CDesignSourceFile* source,
                                         std::function<bool(const QString&)> choose,
                                         std::function<bool()> pdfChecked, std::function<int()> opacityPercent);
    // The sample area shows the file of the rows as a source of type (the PDF page the design
    // object holds); white for a text or colour source, or a file that cannot be shown.
    void ShowSourceSample(const SourceFileControls& rows, int type);
    // Shows the element's face and size in the boxes (fallback face and 16 while it has none).
    void ShowFont(QComboBox* fontBox, QComboBox* sizeBox, const QString& fallbackFace);
    // A preset's face and size (attributes faceAttribute and "FontSize") into the boxes and the
    // element; a face the list lacks keeps the element's font.
    void ReadPresetFont(IPD_XmlElement* element, const char* faceAttribute, QComboBox* fontBox, QComboBox* sizeBox);
    void WritePresetFont(IPD_XmlElement* element, const char* faceAttribute, QComboBox* fontBox,
                         QComboBox* sizeBox) const;
    // The element's page range as the preset attributes "Even", "Odd", "Start", "End".
    void WritePresetRange(IPD_XmlElement* element) const;
    void ReadPresetRange(IPD_XmlElement* element);
    // The colour picker dropped at the swatch; true with the chosen colour.
    bool PickColor(class CColorSwatchButton* swatch, int current, int* chosen);
    // Makes the file the element's source and shows it in the rows; false when it cannot be one.
    bool TakeSourceFile(CDesignSourceFile& source, const SourceFileControls& rows, const QString& path);
    // A preset's "PageIndex" of a PDF source just taken, when the source has that page.
    void ReadPresetSourcePage(IPD_XmlElement* element, int kind, CDesignSourceFile& source,
                              const SourceFileControls& rows);
    // A preset's "RelativeScale", "Rotation" and "Opacity" into the element.
    void ReadPresetAppearance(IPD_XmlElement* element, int kind);
    // Apply with a file source: no file closes the dialog as cancelled, a file that is gone is
    // said; true when the element's file can be stamped.
    bool AcceptSourceFile(int kind);
    // The colour goes to the swatch and the element.
    void ShowAndSendColor(CColorSwatchButton* swatch, int colorref);
    // Margins shown by the rows go to the element and the preview's guides.
    void SendMargins(class CDesignMarginRows* rows);

    void accept() override;

private:
    void FillPresetBox(const QString& select);
    void OnPresetChosen(int index);
    void OnSavePresetClicked();

    IPD_PageDesign* m_design;
    IFontList* m_fonts;
    int m_kind;
    int m_mode;
    bool m_loaded = false;
    CDesignPresetStore m_store;
    CDesignPreviewWnd* m_preview;
    CPageNavPane* m_pageNav;
    std::function<int()> m_sampleOpacity;
    QComboBox* m_presetBox;
    QToolButton* m_savePreset;
    QToolButton* m_deletePreset;
    QToolButton* m_rangeButton;
    QToolButton* m_multiple;
    QPushButton* m_apply;
    QPushButton* m_cancel;
    QFormLayout* m_controls;
};
