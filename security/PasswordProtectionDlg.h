#pragma once
// The protection dialog: an open password card and a permissions card, each with its own
// cipher choice. It changes nothing in the document: the caller reads its results after IDOK
// and records them for the next save.
#include <QDialog>
#include <QPointer>

class CCardStatic;
class CMaskWnd;
class CPasswordPanel;
class CSkinButton;
class IPD_Document;
class QLabel;

class CPasswordProtectionDlg : public QDialog {
    Q_OBJECT
public:
    enum Result { IDOK = 1, IDCANCEL = 2 };
    enum Tab { OpenTab = 0, PermissionTab = 1 };

    // owner is dimmed while the dialog is open and owns the password questions; null for none.
    CPasswordProtectionDlg(int initialTab, QWidget* owner);
    ~CPasswordProtectionDlg() override;

    // The document whose settings the dialog starts from; nothing for null.
    void SetDocument(IPD_Document* document);
    // 0 when there is no document or the permissions password was not proven (no change may be
    // made without it, whichever card the dialog was asked for); else IDOK or IDCANCEL.
    int DoModal();

    // In: the passwords the document is known by. Out (after IDOK): the new ones.
    QString m_openPassword;
    QString m_permissionPassword;
    // Results, valid after IDOK.
    int m_openPasswordChanged = 0;
    int m_permissionPasswordChanged = 0;
    int m_algorithm = 0;  // a PD_Cipher
    int m_metadataNotEncrypted = 0;
    int m_permissions = -4;
    int m_keyLength = 16;

    void SelectTab(int tab);
    int ActiveTab() const { return m_activeTab; }
    CPasswordPanel* Panel(int tab) const { return tab == OpenTab ? m_openPanel : m_permissionPanel; }
    CCardStatic* Card(int tab) const { return m_cards[tab == OpenTab ? 0 : 1]; }
    CSkinButton* ApplyButton() const { return m_apply; }
    CSkinButton* CancelButton() const { return m_cancel; }
    // The cipher list position the dialog starts with (from the document).
    int StartAlgorithmPosition() const { return m_algorithmPosition; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool ProveOwnerRights();
    void Build();
    int DialogWidth() const;
    void Relayout();
    void OnApply();

    IPD_Document* m_document = nullptr;
    int m_initialTab;
    int m_activeTab = -1;
    int m_ownerVerified = 0;
    int m_algorithmPosition = 2;
    int m_startPermissions = -4;
    int m_startMetadataNotEncrypted = 1;
    CCardStatic* m_cards[2] = {};
    CPasswordPanel* m_openPanel = nullptr;
    CPasswordPanel* m_permissionPanel = nullptr;
    QLabel* m_note = nullptr;
    CSkinButton* m_apply = nullptr;
    CSkinButton* m_cancel = nullptr;
    QPointer<CMaskWnd> m_mask;
};
