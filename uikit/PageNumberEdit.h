#pragma once
// The edit of the page box. Only digits, '.', Backspace and Enter are accepted; after every
// accepted key the leading number of the text, kept between 0 and the page count, is sent as the
// page to go to, so that typing navigates at once, before Enter.
#include <QLineEdit>

class CUiPageBoxElement;

class CPageNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    CPageNumberEdit(CUiPageBoxElement* element, int commandId, QWidget* parent);

    // The leading decimal number of a text (0 when it starts with no digit).
    static int LeadingNumber(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AfterKey(const QChar& key);

    CUiPageBoxElement* m_element;
    int m_commandId;
};
