#pragma once
// The header and footer dialog: six texts (left, centre, right of the header and of the footer)
// with date and page-number tokens, one font, size and colour, margins in a chosen unit, presets
// and pages.
#include "pages/DesignDialogBase.h"

class CColorSwatchButton;
class CDesignMarginRows;
class QButtonGroup;
class QDate;
class QLineEdit;
class QToolButton;

class CHeaderFooterDlg : public CDesignDialogBase {
    Q_OBJECT
public:
    CHeaderFooterDlg(IPD_PageDesign* design, IFontList* fonts, int mode, int page, QWidget* parent);

    // The date formats and page-number formats the menus offer (tokens are "<<" format ">>").
    static QStringList DateFormats();
    static QStringList PageFormats();
    // The date as the format writes it (what the menu shows beside each format).
    static QString DateSample(const QString& format, const QDate& date);

    QButtonGroup* Positions() const { return m_positions; }
    QLineEdit* TextEdit() const { return m_text; }
    QComboBox* FontBox() const { return m_fontBox; }
    QComboBox* SizeBox() const { return m_sizeBox; }
    CColorSwatchButton* ColorButton() const { return m_color; }
    CDesignMarginRows* Margins() const { return m_margins; }
    QToolButton* DateButton() const { return m_dateButton; }
    // Inserts a date token (index into DateFormats) or page token (PageFormats) at the caret.
    void InsertDate(int format);
    void InsertPageNumber(int format);
    void SetTextColor(int colorref);

protected:
    const char* PresetTag() const override { return "HeaderFooter"; }
    void WritePreset(IPD_XmlElement* element) override;
    void ReadPreset(IPD_XmlElement* element) override;
    void ResetToDefaults() override;
    void LoadFromDesign() override;

private:
    QString TextAt(int slot) const;
    void SendTexts();
    void ShowSlot(int slot);
    void InsertToken(const QString& token);

    int m_color_ = 0;
    int m_dateFormat = 0, m_pageFormat = 0, m_startPage = 0;
    QString m_texts[6];
    QButtonGroup* m_positions;
    QLineEdit* m_text;
    QToolButton* m_dateButton;
    QToolButton* m_pageButton;
    QComboBox* m_fontBox;
    QComboBox* m_sizeBox;
    CColorSwatchButton* m_color;
    CDesignMarginRows* m_margins;
};
