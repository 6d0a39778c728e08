#pragma once
// The background dialog: a plain colour, an image or a page of a PDF file behind the page's
// content, with rotation, scale and opacity, presets and pages.
#include "pages/DesignDialogBase.h"
#include "pages/DesignSourceFile.h"

class CColorSwatchButton;
class CDesignPercentRow;
class CDesignSourceSample;
class CDesignRotationRow;
class QButtonGroup;
class QLineEdit;
class CIconButton;
class CIconTextButton;
class QSlider;
class QAbstractButton;
class QToolButton;

class CBackgroundDlg : public CDesignDialogBase {
    Q_OBJECT
public:
    CBackgroundDlg(IPD_PageDesign* design, IFontList* fonts, int mode, int page, QWidget* parent);

    // As the watermark's: a PDF by its extension (ignoring case) asks for a password when it
    // needs one; cancelled or wrong leaves the source as it was.
    bool ChooseSourceFile(const QString& path);
    void SetBackgroundColor(int colorref);

    // The source-type buttons: a picture with its name below; one of them is checked.
    CIconButton* ColorSource() const { return m_colorSource; }
    CIconButton* ImageSource() const { return m_imageSource; }
    QAbstractButton* BrowseButton() const { return m_browse; }
    CIconButton* PdfSource() const { return m_pdfSource; }
    CColorSwatchButton* ColorButton() const { return m_color; }
    QLineEdit* FileEdit() const { return m_file; }
    QSpinBox* SourcePage() const { return m_sourcePage; }
    CDesignSourceSample* SourceSample() const { return m_fileRows.sample; }
    QSlider* ScaleSlider() const { return m_scale; }
    QSlider* OpacitySlider() const { return m_opacity; }
    CDesignPercentRow* ScaleRow() const { return m_scaleRow; }
    CDesignPercentRow* OpacityRow() const { return m_opacityRow; }
    QButtonGroup* Rotations() const;

protected:
    const char* PresetTag() const override { return "Background"; }
    void WritePreset(IPD_XmlElement* element) override;
    void ReadPreset(IPD_XmlElement* element) override;
    void ResetToDefaults() override;
    void LoadFromDesign() override;
    bool AcceptInput() override;

private:
    void ShowSource(int type);
    CIconButton* MakeSourceButton(unsigned textId, const char* icon, int type);
    CIconTextButton* MakeBrowseButton();
    void SendAppearance();

    int m_colorRef = -1;
    CDesignSourceFile m_source;
    SourceFileControls m_fileRows{};
    QButtonGroup* m_sources;
    CIconButton* m_colorSource;
    CIconButton* m_imageSource;
    CIconButton* m_pdfSource;
    CColorSwatchButton* m_color;
    QLineEdit* m_file;
    QAbstractButton* m_browse;
    QSpinBox* m_sourcePage;
    QSlider* m_scale;
    QSlider* m_opacity = nullptr;
    CDesignPercentRow* m_scaleRow = nullptr;
    CDesignPercentRow* m_opacityRow = nullptr;
    CDesignRotationRow* m_rotation;
};
