#pragma once
// The document properties: a description card (file, Info entries, producer, PDF version, page
// size and count) and a security card (the protection and a summary of what the permission word
// allows). It edits nothing; "change settings" hands over to the protection commands.
#include <QDialog>
#include <QPointer>

#include <functional>

class CCardStatic;
class CMaskWnd;
class CSkinButton;
class IDocument;
class IPD_Document;
class QLabel;
class QLineEdit;

class CDocumentPropertiesDlg : public QDialog {
    Q_OBJECT
public:
    enum Tab { DescriptionTab = 0, SecurityTab = 1 };
    // The values shown, by row.
    enum Field {
        File,
        Title,
        Author,
        Subject,
        Keywords,
        Created,
        Modified,
        Producer,
        Version,
        PageSize,
        Pages,
        FieldCount
    };
    enum Restriction {
        Printing,
        Changing,
        Assembly,
        Accessibility,
        Copying,
        Extraction,
        Commenting,
        FormFilling,
        Signing,
        RestrictionCount
    };

    explicit CDocumentPropertiesDlg(QWidget* owner);
    ~CDocumentPropertiesDlg() override;

    void SetDocument(IDocument* document) { m_document = document; }
    void SetCurrentTab(int tab) { m_currentTab = tab; }
    // What "change settings" runs once the dialog has closed.
    void SetChangeSettings(std::function<void()> change) { m_changeSettings = std::move(change); }
    void DoModal();

    void SelectTab(int tab);
    int CurrentTab() const { return m_currentTab; }
    QString FieldText(int field) const;
    QString RestrictionText(int restriction) const;
    QString SecurityMethodText() const;
    QString CipherText() const;
    CCardStatic* Card(int tab) const { return m_cards[tab]; }
    CSkinButton* ChangeButton() const { return m_change; }
    QRect CloseRect() const;

    // The first line's version ("PDF-1.7" of "%PDF-1.7"): the part after the first "%", at most
    // 7 characters.
    static QString VersionOfHeader(const QByteArray& firstLine);
    // Whether each restriction row is allowed by P (the signing row also needs an unencrypted file).
    static bool Allows(int restriction, int permissions, bool encrypted);
    // The security method row of an encrypted file whose empty owner password opens it anywhere.
    static constexpr unsigned kReadableByAnyoneTextId = 63960;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static unsigned SecurityMethodTextId(IPD_Document* engine, bool encrypted);
    void Build();
    QWidget* BuildDescriptionPage();
    QWidget* BuildSecurityPage();

    IDocument* m_document = nullptr;
    int m_currentTab = DescriptionTab;
    std::function<void()> m_changeSettings;
    bool m_changeChosen = false;
    CCardStatic* m_cards[2] = {};
    QWidget* m_pages[2] = {};
    QList<QWidget*> m_fields;
    QList<QLabel*> m_restrictions;
    QLabel* m_securityMethod = nullptr;
    QLabel* m_cipher = nullptr;
    CSkinButton* m_change = nullptr;
    QPointer<CMaskWnd> m_mask;
};
