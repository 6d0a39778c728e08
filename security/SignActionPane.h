#pragma once
// CSignActionPane: the small card beside a selected signature with its Delete button. A child of
// the page view's window; it hides on a press elsewhere (the press still reaches the page), on
// Esc and when the pointer reaches the tool pane. There is no Copy button: a signature is placed
// from the store, not copied.
#include <QWidget>

class COrvEdt_PDFView;
class CIconTextButton;
class CPaneHideRules;
class CPlaceSignTool;

class CSignActionPane : public QWidget {
public:
    CSignActionPane(CPlaceSignTool* tool, COrvEdt_PDFView* view, QWidget* viewWindow);

    CIconTextButton* DeleteButton() const { return m_delete; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CPlaceSignTool* m_tool;
    CIconTextButton* m_delete = nullptr;
    CPaneHideRules* m_rules = nullptr;
};
