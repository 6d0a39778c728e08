#pragma once
// The invoice assistant's window: an empty state with the import button (files or a whole
// folder) until invoices are listed, then the assistant itself. It goes back to the empty
// state when its list is emptied, ready for a new batch.
#include <QStringList>
#include <QWidget>

#include <functional>

class CInvoiceAssistantDlg;
class QStackedWidget;
class QToolButton;

class CInvoiceImportWnd : public QWidget {
    Q_OBJECT
public:
    explicit CInvoiceImportWnd(QWidget* parent = nullptr);

    // Pickers of the files and of the folder; by default the file dialogs. Tests give their own.
    static void SetPickers(std::function<QStringList()> files, std::function<QString()> folder);
    // The PDF and OFD files directly in the folder (no sub-folders), sorted by name.
    static QStringList FolderInvoiceFiles(const QString& folder);

    int PickFiles();
    int PickFolder();
    // Hands the chosen paths to the assistant and empties the chosen list.
    void OpenAssistant();

    const QStringList& ChosenPaths() const { return m_chosen; }
    bool ShowsEmptyState() const;
    CInvoiceAssistantDlg* Assistant() const { return m_assistant; }
    QToolButton* EmptyImportButton() const { return m_emptyImport; }

private:
    QStackedWidget* m_pages;
    QToolButton* m_emptyImport;
    CInvoiceAssistantDlg* m_assistant;
    QStringList m_chosen;
};
