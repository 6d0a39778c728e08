#pragma once
// The watermark dialog: a text (font, size, colour), an image or a page of a PDF file, with scale,
// opacity, rotation, in front of or behind the page, its position, presets and pages.
#include "pages/DesignDialogBase.h"
#include "pages/DesignSourceFile.h"

class CColorSwatchButton;
class CIconButton;
class CDesignSourceSample;
class CDesignRotationRow;
class QButtonGroup;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSlider;
class CDesignPercentRow;
class QStackedWidget;

class CWatermarkDlg : public CDesignDialogBase {
    Q_OBJECT
public:
    CWatermarkDlg(IPD_PageDesign* design, IFontList* fonts, int mode, int page, QWidget* parent);

    // Makes the file the source (CDesignSourceFile); true when it was set.
    bool ChooseSourceFile(const QString& path);
    // Sets the text colour as the colour picker does.
    void SetTextColor(int colorref);

    QRadioButton* TextSource() const { return m_textSource; }
    QRadioButton* ImageSource() const { return m_imageSource; }
    QRadioButton* PdfSource() const { return m_pdfSource; }
    QPlainTextEdit* TextEdit() const { return m_text; }
    QComboBox* FontBox() const { return m_fontBox; }
    QComboBox* SizeBox() const { return m_sizeBox; }
    CColorSwatchButton* ColorButton() const { return m_color; }
    QSlider* ScaleSlider() const { return m_scale; }
    QSlider* OpacitySlider() const { return m_opacity; }
    CDesignPercentRow* ScaleRow() const { return m_scaleRow; }
    CDesignPercentRow* OpacityRow() const { return m_opacityRow; }
    QComboBox* ScaleBox() const;
    QComboBox* OpacityBox() const;
    QButtonGroup* Rotations() const;
    QRadioButton* InFront() const { return m_front; }
    QRadioButton* Behind() const { return m_behind; }
    QComboBox* HAlignBox() const { return m_hAlign; }
    QComboBox* VAlignBox() const { return m_vAlign; }
    QDoubleSpinBox* HOffset() const { return m_hOffset; }
    QDoubleSpinBox* VOffset() const { return m_vOffset; }
    QComboBox* UnitBox() const { return m_unit; }
    QLineEdit* FileEdit() const { return m_file; }
    QSpinBox* SourcePage() const { return m_sourcePage; }
    CDesignSourceSample* SourceSample() const { return m_fileRows.sample; }
    QAbstractButton* BrowseButton() const { return m_fileRows.browse; }

protected:
    const char* PresetTag() const override { return "Watermark"; }
    void WritePreset(IPD_XmlElement* element) override;
    void ReadPreset(IPD_XmlElement* element) override;
    void ResetToDefaults() override;
    void LoadFromDesign() override;
    bool AcceptInput() override;

private:
    QWidget* MakeSourceRows();
    QWidget* MakeAppearanceRows();
    CIconButton* MakeBrowseButton(QWidget* owner);
    void ShowSourceControls(int type);
    void SendText();
    void SendAppearance();
    void SendPosition();
    float UserUnit() const;
    void ShowOffsets();

    int m_textColor = 0;
    CDesignSourceFile m_source;
    SourceFileControls m_fileRows{};
    QButtonGroup* m_sources;
    QRadioButton* m_textSource;
    QRadioButton* m_imageSource;
    QRadioButton* m_pdfSource;
    QStackedWidget* m_sourceStack;
    QPlainTextEdit* m_text;
    QComboBox* m_fontBox;
    QComboBox* m_sizeBox;
    CColorSwatchButton* m_color;
    QLineEdit* m_file;
    QSpinBox* m_sourcePage;
    QSlider* m_scale;
    QSlider* m_opacity = nullptr;
    CDesignPercentRow* m_scaleRow;
    CDesignPercentRow* m_opacityRow;
    CDesignRotationRow* m_rotation;
    QRadioButton* m_front;
    QRadioButton* m_behind;
    QComboBox* m_hAlign;
    QComboBox* m_vAlign;
    QDoubleSpinBox* m_hOffset;
    QDoubleSpinBox* m_vOffset;
    QComboBox* m_unit;
};
