#pragma once
// Qt names the standard buttons of its dialogs (a message box's Yes, No, OK, Cancel) in English
// unless a translation of Qt's own is installed, so a German user met "Yes" and "No" under German
// questions. Installed on the application, this gives those buttons the texts of the chosen
// language, from the language service.
#include <QTranslator>

class CStandardButtonTexts : public QTranslator {
    Q_OBJECT
public:
    void Install();
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
};
