#pragma once
// The selected-text pane: a strip of buttons that floats above a fresh text selection while the
// user works through "Hand". Each button hands its command back to the text-selection tool
// (copy, the four markups, comment, link, bookmark, translate). The tool places, shows and
// closes it.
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
    // Rebuilds the button strip for the current target and sizes the pane to it.
    void RefreshButtons();
    // Runs one button's command through the tool.
    void RunCommand(unsigned commandId);

private:
    IPage* m_page = nullptr;
    ITool* m_tool = nullptr;
    QHBoxLayout* m_layout = nullptr;
};
