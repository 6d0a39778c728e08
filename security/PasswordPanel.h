#pragma once
// One card of the protection dialog: a password with its confirmation and, folded away under
// "more options", the cipher and the metadata choice; the permissions card also holds what the
// permissions password guards (printing, changes, copying, screen readers).
#include <QWidget>

#include "uikit/StateIcon.h"

class CDropDownBox;
class CFlatEdit;
class CImageButton;
class QLabel;

class CPasswordPanel : public QWidget {
    Q_OBJECT
public:
    enum Kind { OpenPanel, PermissionPanel };

    CPasswordPanel(Kind kind, QWidget* parent);

    // password goes into both boxes; algorithmPosition is the cipher list position (0..2).
    void SetValues(const QString& password, int algorithmPosition, int permissions, bool metadataNotEncrypted);
    // False, the outputs untouched, when the password is empty or differs from its confirmation;
    // else the password, the chosen PD_Cipher and 0 when the metadata stays unencrypted.
    bool Collect(QString* password, int* cipher, int* encryptMetadata) const;
    // The P word the permission choices make (all reserved bits set).
    int BuildPermissions() const;
    // The PD_Cipher chosen in the list (0 for none) and whether the metadata box asks to leave
    // the metadata unencrypted (never for a cipher that cannot, whose box is disabled).
    int ChosenCipher() const;
    bool MetadataLeftUnencrypted() const;
    QString ConfirmationLabel() const;

    // Folds the more-options part away; notify: tell the dialog how much the height changed.
    void Collapse(bool notify);
    bool IsCollapsed() const { return m_collapsed; }
    // The "more options" header that folds and unfolds them.
    QRect ToggleRect() const;

    // The cipher list position of what the engine reports for a document (GetEncryptionInfo):
    // 0 RC4-128, 1 AES-128, 2 AES-256; 128-bit RC4 stands for the 40-bit key it can no longer
    // write, and an unencrypted document is offered the strongest cipher.
    static int AlgorithmPosition(int cipher, int keyBytes);
    // The list choices that show a P word: print position, change position, copy and
    // screen-reader boxes.
    static void ChoicesOf(int permissions, int* print, int* change, bool* copy, bool* screenReader);
    static int PermissionsOf(int print, int change, bool copy, bool screenReader);

    CFlatEdit* PasswordEdit() const { return m_password; }
    CFlatEdit* ConfirmEdit() const { return m_confirm; }
    CDropDownBox* AlgorithmList() const { return m_algorithm; }
    CDropDownBox* PrintList() const { return m_print; }
    CDropDownBox* ChangeList() const { return m_change; }
    CImageButton* CopyBox() const { return m_copy; }
    CImageButton* ScreenReaderBox() const { return m_screenReader; }
    CImageButton* MetadataBox() const { return m_metadata; }
    // The show/hide eye beside the password box (0) and the confirmation box (1).
    QRect EyeRect(int box) const { return m_eyes[box].GetRect(); }

Q_SIGNALS:
    void heightChanged(int delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Each row is placed at *y and moves *y past itself and the gap that follows it.
    QLabel* AddLabel(unsigned textId, int* y);
    CDropDownBox* AddList(int* y, const QList<QPair<unsigned, int>>& entries);
    CImageButton* AddBox(unsigned textId, int* y, int gap);
    void SetFolded(bool folded);
    // Enables the metadata box for the ciphers that can leave the metadata in clear.
    void FollowCipher();
    void ToggleEye(int box);

    Kind m_kind;
    bool m_collapsed = false;
    int m_collapsedHeight = 0;
    int m_fullHeight = 0;
    // The rows' width: the lists' longest entry widens it, and the panel with it.
    int m_fieldWidth = 0;
    int m_toggleTop = 0;
    CFlatEdit* m_password = nullptr;
    CFlatEdit* m_confirm = nullptr;
    CDropDownBox* m_algorithm = nullptr;
    CDropDownBox* m_print = nullptr;
    CDropDownBox* m_change = nullptr;
    CImageButton* m_copy = nullptr;
    CImageButton* m_screenReader = nullptr;
    CImageButton* m_metadata = nullptr;
    bool m_metadataWish = true;  // the box's choice while a cipher that cannot carry it is chosen
    CStateIcon m_eyes[2];
    int m_pressedEye = -1;
};
