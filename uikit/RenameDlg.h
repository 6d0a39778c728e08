#pragma once
// CRenameDlg: asks for a new file name. The caller sets the current name (without extension)
// before DoModal and reads the new one after IDOK. OK is enabled only while the typed name is
// not empty and differs from the given one (case counts); the dialog never ends with IDOK and
// an empty name.
#include <QString>

#include "uikit/OwnCaptionDialog.h"

class CFlatEdit;
class CSkinButton;
class QLabel;

class CRenameDlg : public COwnCaptionDialog {
    Q_OBJECT
public:
    enum Result { IDOK = 1, IDCANCEL = 2 };

    explicit CRenameDlg(QWidget* parent = nullptr);
    int DoModal();

    QString m_name;

    CFlatEdit* NameEdit() const { return m_edit; }
    CSkinButton* OkButton() const { return m_ok; }
    CSkinButton* CancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnNameChanged();
    void OnOK();

    QLabel* m_label = nullptr;
    CFlatEdit* m_edit = nullptr;
    CSkinButton* m_ok = nullptr;
    CSkinButton* m_cancel = nullptr;
    bool m_initialised = false;
};
