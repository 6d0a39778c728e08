#pragma once
// The Bates number dialog: a running number of a fixed number of digits, with a start, a prefix
// and a suffix, at any of six positions of the header and footer bands, with one font, size,
// colour and opacity, margins in a chosen unit, presets and pages.
#include <QString>

#include "pages/DesignDialogBase.h"

class CColorSwatchButton;
class CDesignMarginRows;
class CDesignPercentRow;
class QLineEdit;
class QSlider;
class QToolButton;

class CBatesDlg : public CDesignDialogBase {
    Q_OBJECT
public:
    CBatesDlg(IPD_PageDesign* design, IFontList* fonts, int page, QWidget* parent);

    // The token the positions get: "<<Bates Number#digits#start#prefix#suffix>>" with the digits
    // the length of the start text (at least 4) and empty trailing fields left out.
    static QString BuildBatesToken(const QString& prefix, const QString& start, const QString& suffix);

    QToolButton* Position(int slot) const { return m_positionButtons[slot]; }
    QLineEdit* PrefixEdit() const { return m_prefix; }
    QLineEdit* StartEdit() const { return m_start; }
    QLineEdit* SuffixEdit() const { return m_suffix; }
    QLineEdit* SampleEdit() const { return m_sample; }
    QComboBox* FontBox() const { return m_fontBox; }
    QComboBox* SizeBox() const { return m_sizeBox; }
    CColorSwatchButton* ColorButton() const { return m_color; }
    QSlider* OpacitySlider() const { return m_opacity; }
    CDesignPercentRow* OpacityRow() const { return m_opacityRow; }
    CDesignMarginRows* Margins() const { return m_margins; }
    void SetTextColor(int colorref);

protected:
    const char* PresetTag() const override { return "BatesNumber"; }
    void WritePreset(IPD_XmlElement* element) override;
    void ReadPreset(IPD_XmlElement* element) override;
    void ResetToDefaults() override;
    void LoadFromDesign() override;

private:
    void UpdatePositionTexts();

    int m_colorRef = 0;
    QToolButton* m_positionButtons[6];
    QLineEdit* m_prefix;
    QLineEdit* m_start;
    QLineEdit* m_suffix;
    QLineEdit* m_sample;
    QComboBox* m_fontBox;
    QComboBox* m_sizeBox;
    CColorSwatchButton* m_color;
    QSlider* m_opacity;
    CDesignPercentRow* m_opacityRow = nullptr;
    CDesignMarginRows* m_margins;
};
