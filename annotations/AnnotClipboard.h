#pragma once
// Copy, cut, paste, delete and the arrow-key moves of the selected annotations, implemented once
// and embedded in every annotation handler, whose operations forward here. They always act on
// the document's whole annotation selection. Annotations travel through the clipboard as the
// engine's XML under a MIME type of the program's own; what comes back from the clipboard may
// have been put there by another program and is rebuilt only through the engine's checks.
#include <QByteArray>
#include <QString>

#include "contracts/IAnnotOperation.h"
#include "engine/EngineTypes.h"

class IAnnotPaneHooks;
class IHost;

class CAnnotClipboard : public IAnnotOperation {
public:
    // The clipboard format of copied annotations.
    static const char* const kMimeType;
    // Clipboard data larger than this is not read (bytes).
    static constexpr qsizetype kMaxClipboardBytes = 16 * 1024 * 1024;
    // Each paste of one copy lands this much further (page units, y up).
    static constexpr float kPasteStep = 4.0f;
    // A paste takes at most this many annotations (popups included); the user is told when the
    // clipboard held more. Its undo still takes them off one by one (a few seconds for as many).
    static constexpr int kMaxPastedAnnots = 2000;
    // A paste of this many annotations or more runs behind the progress window.
    static constexpr int kPasteProgressFrom = 500;
    // The largest page height a copied annotation's PageHeight may give (PDF's largest page).
    static constexpr float kMaxPageHeight = 14400.0f;

    CAnnotClipboard(IHost* host, IAnnotPaneHooks* panes) : m_host(host), m_panes(panes) {}

    QString GetName() override { return QStringLiteral("Annot"); }
    int CanDelete(IDocument* /*document*/, IDocItem* /*item*/) override { return 1; }
    int Delete(IDocument* document, IDocItem* item) override;
    int CanCopy(IDocument* document, IDocItem* item) override;
    int CanCut(IDocument* document, IDocItem* item) override { return CanCopy(document, item); }
    int Copy(IDocument* document, IDocItem* item) override;
    int Cut(IDocument* document, IDocItem* item) override;
    int CanPaste(IDocument* document) override;
    int Paste(IDocument* document) override;
    int OnKeyDown(IDocument* document, IDocItem* item, unsigned key, unsigned flags) override;

    // Where the next paste lands, relative to the copied place (process-wide).
    static PointF PasteOffset();

private:
    // The XML of the selected annotations and their popups; empty when none exports.
    QByteArray ExportSelection(IDocument* document);
    int MoveSelection(IDocument* document, float dx, float dy);

    IHost* m_host;
    IAnnotPaneHooks* m_panes;
};
