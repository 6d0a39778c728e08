#pragma once
// Tells the user that a file could not be opened. One OK button; closing it in any way ends it.
#include <QDialog>

#include "uikit/OwnCaptionDialog.h"

class CSkinButton;
class QLabel;

class COrvEdt_OpenPDFErroDlg : public COwnCaptionDialog {
    Q_OBJECT
public:
    // The text a failed open shows.
    static QString DefaultMessage();
    // The text shown for OFD files until they can be converted.
    static QString OfdNotSupportedMessage();

    // message: shown instead of the default text when not empty.
    explicit COrvEdt_OpenPDFErroDlg(QWidget* parent = nullptr, const QString& message = QString());
    int DoModal() { return exec(); }

    QLabel* MessageLabel() const { return m_message; }
    CSkinButton* OkButton() const { return m_ok; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_message = nullptr;
    CSkinButton* m_ok = nullptr;
};
