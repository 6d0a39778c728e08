#pragma once
// The text pane: a small floating bar beside the caret while a paragraph is edited. It shows
// the format at the caret (font, size, colour, bold, italic, underline, alignment, script) and
// sends every choice to the host's text-format targets (the "EditPara" tool), which apply it to
// the selected text and keep it for text typed next. Keys typed while it has the focus hide it
// and go on to the page view.
#include <QWidget>

class CIconTextButton;
class IHost;
class IPD_Font;
class QComboBox;

class CTextFormatPane : public QWidget {
    Q_OBJECT
public:
    // The sizes of the size box.
    static constexpr float kSizes[] = {5,  5.5f, 6.5f, 7.5f, 8,  9,  10, 10.5f, 11, 12, 14,
                                       16, 18,   20,   22,   24, 26, 28, 36,    48, 72};

    CTextFormatPane(IHost* host, QWidget* parent);

    // Shows a format; sends nothing.
    void ShowFormat(IPD_Font* font, float size, int alignment, int italic, int bold, int underline, int script,
                    unsigned argb);
    void SetSizeDisplay(float size);

    // What a choice sends (also the buttons' actions).
    void ChooseFont(int fontIndex);
    void ChooseSize(float size);
    void ToggleBold();
    void ToggleItalic();
    void ToggleUnderline();
    void ChooseAlignment(int alignment);
    void ToggleSuperscript();
    void ToggleSubscript();
    void ChooseColor(unsigned argb);

    int Bold() const { return m_bold; }
    int Italic() const { return m_italic; }
    int Underline() const { return m_underline; }
    int Alignment() const { return m_alignment; }
    int Script() const { return m_script; }
    QComboBox* FontBox() const { return m_fontBox; }
    QComboBox* SizeBox() const { return m_sizeBox; }
    // The text a size is shown as: 5, 5.5, 10.5, 72.
    static QString SizeText(float size);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Clicks on the pane are its own: they never reach the page under it.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CIconTextButton* AddButton(const char* name, const char* icon, unsigned tipId);
    template <typename Send>
    void Broadcast(Send send);
    void PickColor();
    void ShowChecks();

    IHost* m_host;
    QComboBox* m_fontBox = nullptr;
    QComboBox* m_sizeBox = nullptr;
    CIconTextButton* m_bold_ = nullptr;
    CIconTextButton* m_italic_ = nullptr;
    CIconTextButton* m_underline_ = nullptr;
    CIconTextButton* m_align[4] = {};
    CIconTextButton* m_super = nullptr;
    CIconTextButton* m_sub = nullptr;
    CIconTextButton* m_colorButton = nullptr;
    int m_bold = 0;
    int m_italic = 0;
    int m_underline = 0;
    int m_alignment = 0;
    int m_script = 0;
    float m_size = 0;
    unsigned m_color = 0;
    // Enter was pressed in the size box's text and comes on to the pane unused by the box.
    bool m_sizeEntered = false;
};
