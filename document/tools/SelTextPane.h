#pragma once
// The selected-text pane: a floating card above a fresh text selection made through "Hand". Eight
// icon buttons (copy, highlight, underline, strike-out, squiggly, note, link, add bookmark) and a
// "翻译" label with a drop-down mark each hand their command back to the text-selection tool,
// which acts on the page's selection and closes the pane. The tool places, shows and closes it;
// a pane closed from its own click is deleted once that click has been handled.
#include <QImage>
#include <QRect>
#include <QWidget>

class IPage;
class ITool;
class QHBoxLayout;

class CSelTextPane : public QWidget {
    Q_OBJECT
public:
    explicit CSelTextPane(QWidget* parent);

    // The page of the selection and the tool the buttons report to; given before the pane is shown.
    void SetTarget(IPage* page, ITool* tool);
    // Builds the buttons and the label for the current target and sizes the pane to them.
    void RefreshButtons();
    // Runs one button's command through the tool (nothing without a target).
    void RunCommand(unsigned commandId);
    // The translate label's area (a click there sends the translate command) and the drop-down
    // mark beside it (a click there does nothing).
    QRect LabelRect() const { return m_labelRect; }
    QRect DropDownRect() const { return m_dropDownRect; }
    // The label's text (the translate string of the language in use).
    QString LabelText() const;
    // Whether the translate label takes clicks: only when the program offers translation; else the
    // label is shown disabled, in grey, and a click on it does nothing.
    static bool TranslateEnabled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The drop-down mark beside "Translate": a menu with the translate-text mode.
    void OfferTranslateMode();
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    IPage* m_page = nullptr;
    ITool* m_tool = nullptr;
    QHBoxLayout* m_layout = nullptr;
    QRect m_labelRect;
    QRect m_dropDownRect;
    QImage m_dropDown;
    bool m_labelHot = false;
};
