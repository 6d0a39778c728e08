#pragma once
// COrvEdt_Rebar: the band under the title bar that holds the tool pane. It takes the height the
// pane computes and paints the dark ground and the light strip the pane sits on. Its layout is
// never stored.
#include <QWidget>

class COrvEdt_ToolPane;

class COrvEdt_Rebar : public QWidget {
    Q_OBJECT
public:
    explicit COrvEdt_Rebar(QWidget* parent);

    void SetToolPane(COrvEdt_ToolPane* pane) { m_pane = pane; }
    COrvEdt_ToolPane* GetToolPane() const { return m_pane; }
    // The band height the pane asks for; the frame lays the band out at this height.
    void SetPaneHeight(int height);
    int GetPaneHeight() const { return m_height; }

Q_SIGNALS:
    void heightChanged(int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    COrvEdt_ToolPane* m_pane = nullptr;
    int m_height = 96;
};
