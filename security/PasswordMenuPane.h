#pragma once
// The drop-down under the tool pane's password button: set an open password, set permissions,
// or show the security properties. It ends with the chosen card's id, or IDCANCEL when the user
// clicks outside it.
#include <QDialog>

class CCardStatic;

class CPasswordMenuPane : public QDialog {
    Q_OBJECT
public:
    enum Choice { OpenPassword = 1616, Permissions = 1617, SecurityProperties = 1618, IDCANCEL = 2 };

    // keyTarget receives the keys typed while the pane is open (the document's view).
    explicit CPasswordMenuPane(QWidget* keyTarget);

    // The pane's top edge lies on the anchor (screen coordinates), centred on it.
    void SetAnchor(const QPoint& anchor) { m_anchor = anchor; }
    int DoModal();

    CCardStatic* Card(int choice) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint m_anchor;
    QWidget* m_keyTarget;
    CCardStatic* m_cards[3] = {};
};
