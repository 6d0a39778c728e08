#pragma once
// One open PDF file: owns its engine document and the state that tools and panes share
// (passwords, protection for the next save, selection, modified flag, undo manager), and is the
// IDocument through which they reach it.
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "contracts/IDocument.h"
#include "document/model/DocSecuritySettings.h"
#include "document/model/DocumentServices.h"
#include "document/model/DocumentSourceFile.h"
#include "document/undo/IHostedDocument.h"
#include "engine/EngineRef.h"

class IHost;
class CUndoManager;
class IDocumentPageSource;

class COrvendPDFDoc : public QObject, public IDocument, public IHostedDocument {
    Q_OBJECT
public:
    // Asks for a file to save to; the proposed name is the document title. "" when cancelled.
    using SaveFileChooser = std::function<QString(const QString& proposedName)>;

    COrvendPDFDoc();
    ~COrvendPDFDoc() override;

    // Opens the file: the engine's load runs on a worker behind the progress window
    // (COpenOnWorker), passwords are asked up to three times between loads, failures get the
    // open-error prompt (a cancelled password prompt or opening ends quietly), and an opened file
    // joins the recent list.
    bool OnOpenDocument(const QString& path);
    // After a failed OnOpenDocument: true when the user ended it (Cancel at the password prompt
    // or the opening) or did not know the password, or the file went to the offer to convert it
    // (an OFD file), rather than the file failing to open.
    bool OpenDeclined() const { return m_openDeclined; }
    bool OnNewDocument() { return true; }
    // Every route to saving ends in the program's own save, to the document's own file.
    bool OnSaveDocument(const QString& /*path*/) { return Save(); }
    // Stops the page work of the document that runs now on any thread (a page that takes
    // minutes, a pane's worker), first thing when the document closes: nothing that then waits
    // for a worker waits for a runaway page.
    void StopPageWork();
    // Stops the page work, then tells the document listeners that the document is closing; its
    // owner then deletes it.
    void OnCloseDocument();

    // Takes ownership of an engine document built in memory; the document is untitled until its
    // first save. 0 (nothing changes) for a null document.
    int AttachEngineDocument(IPD_Document* document, const QString& title);
    // Replaces the engine document by a fresh load of the file, which becomes the path name.
    // A file that does not load leaves the document as it was (false).
    bool Reload(const QString& path);

    QString GetOpenPassword() const { return m_openPassword; }
    DocSecuritySettings* GetSecurity() { return &m_security; }
    QString GetTitle() const { return m_title; }
    void SetTitle(const QString& title);
    // Sets the path and the title (its file name); addToRecent also lists it as a recent file.
    void SetPathName(const QString& path, bool addToRecent);
    bool IsUntitled() const { return m_untitled != 0; }

    // What the document needs from the program around it; the template sets it before opening.
    void SetServices(const CDocumentServices& services) { m_services = services; }
    const CDocumentServices& Services() const { return m_services; }
    // Registries and notifications; null when the document runs without a host (tests).
    IHost* Host() const override { return m_services.host; }

    // The page view that shows the document registers itself here (null when it goes).
    void SetPageSource(IDocumentPageSource* source) { m_pageSource = source; }
    // Replaces the file dialog of Save and Save As (tests, scripted saves). It is handed what
    // the dialog would start with: the title in the document's folder, or the title alone for a
    // new document.
    void SetSaveFileChooser(SaveFileChooser chooser) { m_chooseSaveFile = std::move(chooser); }

    // IDocument
    IPD_Document* GetEngineDocument() override { return m_engine.get(); }
    void SetEngineDocument(IPD_Document* document) override;
    int GetPageCount() override;
    IPage* GetPage(int index) override;
    IPage* FindPageById(int handle) override;
    QList<IPage*> GetVisiblePages() override;
    QList<IPage*> GetMadePages() override;
    IPage* GetCurrentPage(int* index) override;
    int IsModified() override { return m_modified; }
    void SetModified(int modified) override;
    void AddFlags(int bits) override { m_flags |= bits; }
    int GetFlags() override { return m_flags; }
    QString GetPathName() override { return m_pathName; }
    int MovePages(int position, const QList<int>& pages) override;
    int InsertPages(int position, IPD_Document* source, const QList<int>& sourcePages) override;
    int ExtractPages(const QList<int>& pages, IPD_Document* target) override;
    int DeletePages(int first, int count) override;
    int ReplacePages(int position, IPD_Document* source, const QList<int>& sourcePages) override;
    int RotatePage(int page, int rotation) override;
    int SetPageBoxes(int page, const FloatRect* firstBox, const FloatRect* secondBox) override;
    bool Save() override;
    bool SaveAs() override;
    void SetUserValue(int value) override { m_userValue = value; }
    int GetUserValue() override { return m_userValue; }
    IDocItem* GetFocusItem() override { return m_focusItem; }
    void SetFocusItem(IDocItem* item) override;
    int IsSelected(void* engineObject) override;
    int AddSelection(IDocItem* item) override;
    int GetSelectionCount() override { return int(m_selection.size()); }
    void ClearSelection() override;
    void RemoveSelection(IDocItem* item) override;
    IDocItem* GetSelection(int index) override { return m_selection.value(index); }
    void TrackSelectedAnnotsDrag(IPage* page, int handleKind, const QPoint* downPoint, const QPoint* lastPoint,
                                 const QPoint* point, int firstMove) override;
    void DropSelectedAnnots(IPage* page, int handleKind, const QPoint* downPoint, const QPoint* point) override;
    void InvalidateSelectedAnnotDrags(IPage* page, int handleKind, const QPoint* downPoint,
                                      const QPoint* point) override;
    int OnKeyDown(IPage* page, unsigned key, unsigned repeatCount, unsigned flags) override;
    int OnKeyUp(IPage* page, unsigned key, unsigned repeatCount, unsigned flags) override;
    void SetUserString(const QString& text) override { m_userString = text; }
    QString GetUserString() override { return m_userString; }
    IUndoManager* GetUndoManager() override;
    void RebindUndoItems() override;
    void GetPermissions(int* modify, int* assemble, int* annotate, int* fillForms, int* copy, int* extract,
                        int* editAnnots) override;
    int HasOwnerRights() override { return m_fullRights; }
    int AskOwnerPassword() override;

    // The modification date text of a local time: "D:YYYYMMDDHHMMSS", no UTC offset.
    static QString ModDateText(const QDateTime& localTime);

    // 1 when the file is encrypted: its tab carries the encrypted mark.
    int EncryptedMark();

    // Called when a page comes into view (its content is read from the file): when the file changed on disk since the
    // document read it, the user is told once and offered Reload or Save As.
    void CheckSourceAfterPageLoad();

Q_SIGNALS:
    // The document's own tab shows this title with these marks (sent when the modified state or
    // the title changes). The frame that holds the document re-titles its tab from it.
    void TabTitleChanged(const QString& title, int modified, int encrypted);
    // The engine document was replaced by a reload; the views rebuild over the new one.
    void EngineDocumentReplaced();

private:
    enum class WriteResult { Written, Cancelled, Failed };
    // What a failed write leaves for its message: the engine's status, and for a file error the
    // reason (IPD_Creator::GetFailureReason) and the system's own words.
    struct WriteFailure {
        int status = 0;
        int reason = 0;
        QString systemMessage;
    };

    int LoadWithPasswordPrompts(IPD_Document* engine, const QString& path);
    void ShowOpenError(const QString& message = QString());
    void AddToRecentFiles(const QString& path);
    WriteResult WriteDocument(const QString& path, WriteFailure* failure);
    void SetModDateNow();
    QString ChooseSaveFile();
    void ReportSaveFailure(const QString& path, const WriteFailure& failure);
    void TakePasswordsFromSavedSecurity();
    void TakeUpWrittenFile(const QString& path);
    void EmitTabTitle();
    // The file on disk against what the document was read from (DocumentSourceFile).
    enum class SourceChoice { Save, SaveAs, Reloaded, Stop };
    void TakeSource(const QString& path);
    void TellOpenElsewhere();
    SourceChoice AskAboutSourceChange(CDocumentSourceFile::Change change, bool saving);
    SourceChoice ChooseBeforeSaving();
    bool ReloadFromDisk();
    bool SameObject(IDocItem* a, IDocItem* b) const;

    EngineRef<IPD_Document> m_engine;
    int m_fullRights = 0;
    QString m_openPassword;
    bool m_openDeclined = false;
    DocSecuritySettings m_security;
    int m_userValue = 0;
    IDocItem* m_focusItem = nullptr;
    int m_modified = 0;
    int m_flags = 0;
    QList<IDocItem*> m_selection;
    int m_untitled = 0;
    QString m_targetPath;
    QString m_userString;
    std::unique_ptr<CUndoManager> m_undoManager;

    QString m_pathName;
    QString m_title;
    IDocumentPageSource* m_pageSource = nullptr;
    CDocumentServices m_services;
    SaveFileChooser m_chooseSaveFile;
    CDocumentSourceFile m_source;
    // The user was told of the present change of the file (page loads tell once).
    bool m_sourceChangeTold = false;
    bool m_askingAboutSource = false;
};

// A title for a new untitled document: the localised "Untitled" name, followed by the first
// number (none, 1, 2 …) for which the Documents folder holds no PDF file of that name.
QString MakeUntitledDocumentTitle();
