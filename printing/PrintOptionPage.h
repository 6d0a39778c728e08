#pragma once
// What the print dialog's option pages share: Enter in a page's field only ends the typing there;
// it does not print, as it would if it reached the dialog's default button.
#include <QWidget>

class CPrintOptionPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
