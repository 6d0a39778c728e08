#pragma once
// CChildFrame: the frame of one document tab. It holds the document's container view, tells the
// main frame which document view is active, tells the document listeners when a document becomes
// active or inactive, and asks whether to save a modified document when its tab is closed.
#include <QPointer>
#include <QWidget>

#include <functional>

class IDocumentFrameHost;
class COrvendPDFDoc;
class COrvendPDFView;

class CChildFrame : public QWidget {
    Q_OBJECT
public:
    // Shows the save question for a modified document: 1 save, 7 do not save, 2 cancel.
    using SavePrompt = std::function<int(const QString& title, QWidget* parent)>;
    // Closes (and deletes) the document once its frame has closed.
    using DocumentCloser = std::function<void(COrvendPDFDoc* document)>;

    explicit CChildFrame(IDocumentFrameHost* mainFrame);
    ~CChildFrame() override;

    // Makes the frame and the views of a document and adds its tab to the main frame (none when
    // mainFrame is null). Null when the views cannot be made.
    static CChildFrame* CreateForDocument(COrvendPDFDoc* document, IDocumentFrameHost* mainFrame,
                                          DocumentCloser closer);

    void SetDocView(COrvendPDFView* view);
    COrvendPDFView* GetDocView() const;
    IDocumentFrameHost* GetMainFrame() const { return m_mainFrame; }
    // The document of the container view, null without one.
    COrvendPDFDoc* GetActiveDocument() const;
    // The document's title, or the frame's window title without a document.
    QString GetDocumentTitle() const;

    void SetDocumentCloser(DocumentCloser closer) { m_closeDocument = std::move(closer); }
    // Replaces the save question (scripted closes).
    void SetSavePrompt(SavePrompt prompt) { m_savePrompt = std::move(prompt); }

    // Asks about saving a modified document (with prompt, or the frame's own question when it is
    // empty); false when the user cancelled or the save did not complete.
    bool ConfirmClose(const SavePrompt& prompt = {});
    // Closes the tab without asking again (the main window asked already).
    void CloseWithoutAsking();

    // Tab activation: the activated frame selects its tab, becomes the tool panes' owner and the
    // active document view, and its document is announced as active; a deactivated frame
    // announces its document as inactive.
    void OnMDIActivate(bool activate, CChildFrame* activated, CChildFrame* deactivated);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnDestroyed();

    IDocumentFrameHost* m_mainFrame;
    // Guarded: the view may go before its frame (kept as QWidget so that this header needs only
    // its name).
    QPointer<QWidget> m_docView;
    SavePrompt m_savePrompt;
    DocumentCloser m_closeDocument;
    bool m_closed = false;
    bool m_askBeforeClosing = true;
};
