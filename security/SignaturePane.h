#pragma once
// CSignaturePane: the drop-down of the sign command's tool-pane button while "PlaceSign" is
// current. It lists the stored signatures (CSignatureStore) as five picture buttons, newest
// first, and offers a button that makes a new signature (CPlaceSignDlg). Choosing a stored
// signature, or making one, hands its file to the tool through IHost::PlaceSignatureFile and
// closes the pane. With no signature stored, the slots give way to a picture and a hint that
// names how many signatures the store keeps. The store is read again each time the pane shows.
#include <QImage>
#include <QWidget>

class COrvEdt_PDFView;
class CPaneHideRules;
class CSignSlotButton;
class IHost;
class QLabel;
class QPushButton;

class CSignaturePane : public QWidget {
public:
    explicit CSignaturePane(IHost* host, QWidget* parent = nullptr);

    void SetCommand(unsigned commandId);
    // The page view whose main window's tool pane the pane watches (and which takes its keys).
    void SetView(COrvEdt_PDFView* view);
    // Reads the store into the slots; the number of stored signatures.
    int ScanStore();
    int StoredCount() const { return m_count; }

    CSignSlotButton* Slot(int index) const { return m_slots[index]; }
    QPushButton* NewButton() const { return m_new; }
    QLabel* Hint() const { return m_hint; }
    const QImage& NoSignaturePicture() const { return m_noSignature; }

    // Makes a new signature with the dialog; chooses it when one was stored.
    void CreateNew();
    // Chooses the signature of slot index (nothing for an empty slot).
    void Choose(int index);

    // The picture shown when the store is empty: the skin's picture on white, or plain white
    // when the skin has none (never memory nobody drew into).
    static QImage MakeNoSignaturePicture(const QString& path, const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    IHost* m_host;
    CPaneHideRules* m_rules = nullptr;
    CSignSlotButton* m_slots[5] = {};
    QPushButton* m_new = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_hint = nullptr;
    QImage m_noSignature;
    QRect m_noSignatureRect;
    int m_count = 0;
};
