#pragma once
// The modal box that asks for a document password: the open password (the message names the
// file) or the permission password. It only collects the text: callers try it on the engine and
// ask again as often as they allow.
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <array>

#include "uikit/StateIcon.h"

class CFlatEdit;
#include "uikit/MaskWnd.h"
class CSkinButton;
class QLabel;

class CPasswordPromptDlg : public QDialog {
    Q_OBJECT
public:
    enum Mode { OpenPassword = 0, PermissionPassword = 1 };
    enum Result { IDOK = 1, IDCANCEL = 2, IDCLOSE = 8 };
    // The medium black circle shown for each hidden character.
    static constexpr char16_t kPasswordCharacter = 0x26AB;

    // The owner (normally the main window) is dimmed while the prompt is open; null for none.
    explicit CPasswordPromptDlg(QWidget* parent = nullptr);
    ~CPasswordPromptDlg() override;

    // Stored before DoModal; the spare text is kept and never shown.
    void SetTexts(const QString& fileName, const QString& message, const QString& spareText);
    // Builds the window, runs it modally and returns IDOK with the typed text in m_password,
    // or IDCANCEL.
    int DoModal();

    // The message line: the override when given, else the built-in text of the mode.
    static QString MessageText(int mode, const QString& fileName, const QString& message);

    int m_mode = OpenPassword;
    int m_showMask = 1;
    QString m_password;

    // While the prompt is open (for tests and owners).
    CFlatEdit* PasswordEdit() const { return m_edit; }
    QLabel* MessageLabel() const { return m_messageLabel; }
    CSkinButton* OkButton() const { return m_okButton; }
    CSkinButton* CancelButton() const { return m_cancelButton; }
    const CStateIcon& EyeIcon() const { return m_eye; }
    bool IsTextShown() const;
    CMaskWnd* Mask() const { return m_mask; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void BuildWindow();
    void DestroyWindowParts();
    void ShowMask();
    void ToggleEye();
    // A part below the message, moved down by as much as the message grew.
    QRect Dropped(const QRect& area) const;

    QString m_fileName;
    QString m_message;
    QString m_spareText;
    CFlatEdit* m_edit = nullptr;
    QLabel* m_messageLabel = nullptr;
    CSkinButton* m_okButton = nullptr;
    CSkinButton* m_cancelButton = nullptr;
    CStateIcon m_eye;
    QRect m_iconRect;
    QImage m_securityIcon;
    bool m_eyePressed = false;
    int m_drop = 0;
    QPointer<CMaskWnd> m_mask;
};
