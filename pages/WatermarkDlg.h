#pragma once
// The watermark dialog: a text (font, size, colour), an image or a page of a PDF file, with scale,
// opacity, rotation, in front of or behind the page, its position, presets and pages.
#include "pages/DesignDialogBase.h"

class CColorSwatchButton;
class QButtonGroup;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QToolButton;

// Asks for a PDF file's open password (up to three times) when it needs one. Returns true with
// the password (empty for none) when the file opens; false when it does not open or the user
// cancelled. pageCount receives its page count.
using DesignPasswordAsker = bool (*)(QWidget* parent, const QString& fileName, QString* password);
bool OpenDesignSourcePdf(QWidget* parent, const QString& path, QString* password, int* pageCount,
                         DesignPasswordAsker ask);

class CWatermarkDlg : public CDesignDialogBase {
    Q_OBJECT
public:
    CWatermarkDlg(IPD_PageDesign* design, IFontList* fonts, int mode, int page, QWidget* parent);

    // The password prompt of PDF sources (tests give their own).
    static void SetPasswordAsker(DesignPasswordAsker ask);
    static DesignPasswordAsker PasswordAsker();

    // Makes the file the source: a PDF (by extension, ignoring case) or an image. A PDF that needs
    // a password is asked for it; a cancelled or wrong password leaves the source unset. Returns
    // true when the source was set.
    bool ChooseSourceFile(const QString& path);

    QRadioButton* TextSource() const { return m_textSource; }
    QRadioButton* ImageSource() const { return m_imageSource; }
    QRadioButton* PdfSource() const { return m_pdfSource; }
    QPlainTextEdit* TextEdit() const { return m_text; }
    QComboBox* FontBox() const { return m_fontBox; }
    QComboBox* SizeBox() const { return m_sizeBox; }
    CColorSwatchButton* ColorButton() const { return m_color; }
    QSlider* ScaleSlider() const { return m_scale; }
    QSlider* OpacitySlider() const { return m_opacity; }
    QButtonGroup* Rotations() const { return m_rotations; }
    QDoubleSpinBox* CustomRotation() const { return m_customRotation; }
    QRadioButton* InFront() const { return m_front; }
    QRadioButton* Behind() const { return m_behind; }
    QComboBox* HAlignBox() const { return m_hAlign; }
    QComboBox* VAlignBox() const { return m_vAlign; }
    QDoubleSpinBox* HOffset() const { return m_hOffset; }
    QDoubleSpinBox* VOffset() const { return m_vOffset; }
    QComboBox* UnitBox() const { return m_unit; }
    QLineEdit* FileEdit() const { return m_file; }
    QSpinBox* SourcePage() const { return m_sourcePage; }
    // Sets the text colour as the colour picker does.
    void SetTextColor(int colorref);

protected:
    const char* PresetTag() const override { return "Watermark"; }
    void WritePreset(IPD_XmlElement* element) override;
    void ReadPreset(IPD_XmlElement* element) override;
    void ResetToDefaults() override;
    void LoadFromDesign() override;
    bool AcceptInput() override;

private:
    QWidget* MakeSourceRow();
    QWidget* MakeAppearanceRows();
    void ShowSourceControls(int type);
    void SendText();
    void SendAppearance();
    void SendPosition();
    void PickColor();
    void Browse();
    void SetRotationControls(float angle);
    float UserUnit() const;
    void ShowOffsets();

    int m_textColor = 0;
    int m_pdfPages = 0;
    QString m_password;  // of the PDF source, never written to a preset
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
    QToolButton* m_browse;
    QSpinBox* m_sourcePage;
    QLabel* m_sourcePages;
    QSlider* m_scale;
    QSlider* m_opacity;
    QButtonGroup* m_rotations;
    QDoubleSpinBox* m_customRotation;
    QRadioButton* m_front;
    QRadioButton* m_behind;
    QComboBox* m_hAlign;
    QComboBox* m_vAlign;
    QDoubleSpinBox* m_hOffset;
    QDoubleSpinBox* m_vOffset;
    QComboBox* m_unit;
};
