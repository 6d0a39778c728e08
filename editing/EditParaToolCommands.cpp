// CEditParaTool: copy, cut, paste, delete, select all and the moves of the multi-selection.
#include "editing/EditParaTool.h"

#include <QFile>
#include <QWidget>

#include "contracts/IDocItem.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "contracts/IUndoManager.h"
#include "document/undo/ContentObjectUndo.h"
#include "document/items/ContentDocItem.h"
#include "editing/EditClipboard.h"
#include "editing/EditSelItem.h"
#include "editing/ImageObjectHandler.h"
#include "editing/ParaUndo.h"
#include "editing/ParagraphCommit.h"
#include "engine/EngineRef.h"
#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_PageObject.h"
#include "engine/IPD_ParaUndoItem.h"
#include "engine/IPD_Paragraph.h"
#include "engine/IPD_XmlElement.h"

namespace {

void Refresh(IPage* page)
{
    if (IPageView* view = page ? page->GetView() : nullptr) {
        view->RefreshView();
        view->Invalidate();
    }
}

// Text as the paragraph gives it ("\r\n" at line ends) in the clipboard's form.
QString ClipboardText(const char* utf8)
{
    QString text = QString::fromUtf8(utf8 ? utf8 : "");
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

}  // namespace

int CEditParaTool::CopyOrCut(IPage* page, bool cut)
{
    IDocument* document = page ? page->GetDocument() : nullptr;
    if (!document)
        return 0;
    if (m_edit.para && HasSelection()) {
        int from = 0, to = 0;
        OrderedSelection(&from, &to);
        // GetText takes both ends inclusive; the selection ends before its larger end.
        const QString text = ClipboardText(m_edit.para->GetText(from, to - 1));
        if (text.isEmpty())
            return 0;
        CEditClipboard::PutText(text);
        if (!cut)
            return 1;
        const QRect before = ParagraphBox(m_edit.page, m_edit.para).adjusted(-22, -22, 22, 22);
        auto* record = NewParaRecord(m_edit.page);
        const int deleted = m_edit.para->DeleteRange(from, to, record->GetEngineItem(PD_PARA_CHANGE_DELETE));
        AddRecord(m_edit.page, record);
        if (deleted > 0) {
            m_edit.anchor = m_edit.para->GetEditPosition();
            m_edit.selEnd = m_edit.paintedEnd = -1;
            AfterTextEdit(before);
        }
        return 1;
    }
    IDocItem* item = SelectedObjectItem(page);
    auto* object = item ? static_cast<IPD_PageObject*>(item->GetObject()) : nullptr;
    if (!object)
        return 0;
    m_clipboard->PutObject(object);
    if (!cut)
        return 1;
    IPD_Page* engine = page->GetEnginePage();
    if (!engine)
        return 1;
    if (IUndoManager* undo = document->GetUndoManager())
        undo->Add(new CObjectDeleteUndo(document, page, object));
    page->SetFlags(page->GetFlags() | kPageObjectsChanged);
    document->ClearSelection();
    if (page->GetSpareValue2() == reinterpret_cast<long long>(object))
        page->SetSpareValue2(0);
    m_imageHandler->CloseImagePane();
    engine->RemoveObject(object);
    document->SetModified(1);
    Refresh(page);
    return 1;
}

int CEditParaTool::Paste(IPage* page)
{
    const bool textPaste = page && page == m_edit.page && m_edit.para &&
        (HasSelection() || (m_edit.anchor >= 0 && (m_edit.selEnd == m_edit.anchor || m_edit.selEnd == -1)));
    return textPaste ? PasteText(page) : PasteObject(page);
}

int CEditParaTool::PasteObject(IPage* page)
{
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    IDocument* document = page ? page->GetDocument() : nullptr;
    if (!engine || !document)
        return 1;
    EngineRef<IPD_XmlElement> xml(m_clipboard->ReadObject());
    if (!xml)
        return 1;
    const QByteArray folder = QFile::encodeName(m_clipboard->ImageFolder());
    IPD_PageObject* object = PDSDK_NewPageObjectFromXML(xml.get(), engine, engine->GetWidth() / 2,
                                                        engine->GetHeight() / 2, folder.constData());
    if (!object)
        return 1;
    // Centred on the page's centre point.
    FloatRect bounds;
    if (object->GetBounds(&bounds) == 0)
        object->Translate(-bounds.Width() / 2, bounds.Height() / 2);
    object->SetId(0);
    if (engine->InsertObject(engine->CountObjects(), object) != 0) {
        object->Release();
        return 1;
    }
    EnsureContentObjectId(engine, object);
    // A pasted object is a step like an added one: Undo takes it off the page again.
    if (IUndoManager* undo = document->GetUndoManager())
        undo->Add(new CObjectAddUndo(document, page, object));
    if (IPageView* view = page->GetView()) {
        QRect shown;
        if (object->GetBounds(&bounds) == 0)
            page->PageToDeviceRect(bounds, &shown);
        const QWidget* window = view->GetWindow();
        if (window && !shown.isEmpty()) {
            const QPoint offset = shown.center() - window->rect().center();
            QPoint done;
            view->ScrollBy(&done, offset.x(), offset.y(), 1);
        }
    }
    document->ClearSelection();
    CContentDocItem item(object, page);
    document->AddSelection(&item);
    Refresh(page);
    document->SetModified(1);
    page->SetFlags(page->GetFlags() | kPageObjectsChanged);
    return 1;
}

int CEditParaTool::PasteText(IPage* page)
{
    const QString text = CEditClipboard::Text();
    IDocument* document = page->GetDocument();
    if (text.isEmpty() || !document)
        return 0;
    IUndoManager* undo = document->GetUndoManager();
    if (undo)
        undo->BeginGroup(QStringLiteral("Paste Text"), 1);
    IPD_Paragraph* para = m_edit.para;
    const QRect before = ParagraphBox(page, para).adjusted(-22, -22, 22, 22);
    bool changed = false;
    if (HasSelection()) {
        int from = 0, to = 0;
        OrderedSelection(&from, &to);
        auto* record = NewParaRecord(page);
        para->DeleteRange(from, to, record->GetEngineItem(PD_PARA_CHANGE_DELETE));
        changed |= record->HasChange() != 0;
        AddRecord(page, record);
        m_edit.anchor = changed ? para->GetEditPosition() : from;
        m_edit.selEnd = -1;
        m_edit.format.font = para->GetFontAt(m_edit.anchor);
    }
    const TextFormatRecord& f = m_edit.format;
    const int style = (f.bold ? 1 : 0) | (f.italic ? 2 : 0);
    const int decoration = f.underline ? 1 : 0;
    // Lines end at CR, LF or CR LF; tabs are dropped; a last line break leaves no empty line.
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    normalised.remove(QLatin1Char('\t'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    const bool endsWithBreak = normalised.endsWith(QLatin1Char('\n'));
    if (endsWithBreak)
        lines.removeLast();
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].isEmpty()) {
            auto* record = NewParaRecord(page);
            const QByteArray utf8 = lines[i].toUtf8();
            para->InsertText(m_edit.anchor, FontForTyping(), f.size, f.color, utf8.constData(), style, decoration,
                             f.script, record->GetEngineItem(PD_PARA_CHANGE_INSERT));
            const bool inserted = record->HasChange() != 0;
            changed |= inserted;
            AddRecord(page, record);
            m_edit.anchor = m_edit.selEnd = para->GetEditPosition();
            if (!inserted && para->LastEditRanIntoText()) {
                TellIfNoRoom(page, para);
                break;
            }
        }
        if (i + 1 < lines.size() || endsWithBreak) {
            auto* record = NewParaRecord(page);
            para->BreakLine(m_edit.anchor, record->GetEngineItem(PD_PARA_CHANGE_LINE_BREAK));
            changed |= record->HasChange() != 0;
            AddRecord(page, record);
            m_edit.anchor = m_edit.selEnd = para->GetEditPosition();
        }
    }
    if (undo)
        undo->EndGroup();
    if (!changed)
        return 0;
    AfterTextEdit(before);
    return 1;
}

int CEditParaTool::DeleteSelection(IPage* page)
{
    IDocument* document = page ? page->GetDocument() : nullptr;
    if (!document)
        return 1;
    IUndoManager* undo = document->GetUndoManager();
    IPD_LogicalStructAnalyser* analyser = page->GetStructAnalyser();
    if (page->GetContentSelectionCount() > 0) {
        if (undo)
            undo->BeginGroup(QStringLiteral("Delete Selected Content"), 1);
        bool paragraphGone = false;
        IPD_Page* engine = page->GetEnginePage();
        for (int i = 0; i < page->GetContentSelectionCount(); ++i) {
            auto* item = static_cast<CEditSelItem*>(page->GetContentSelection(i));
            if (item->GetKind() == CEditSelItem::kParagraph && analyser) {
                auto* para = static_cast<IPD_Paragraph*>(item->Object());
                ForgetObject(para, page);
                auto* record = NewParaRecord(page);
                analyser->DeleteParagraph(para, record->GetEngineItem(PD_PARA_CHANGE_DELETE_PARAGRAPH));
                paragraphGone |= record->HasChange() != 0;
                AddRecord(page, record);
            } else if (engine) {
                auto* object = static_cast<IPD_PageObject*>(item->Object());
                if (engine->IndexOfObject(object) < 0)
                    continue;
                if (undo)
                    undo->Add(new CObjectDeleteUndo(document, page, object));
                if (page->GetSpareValue2() == reinterpret_cast<long long>(object))
                    page->SetSpareValue2(0);
                engine->RemoveObject(object);
                page->SetFlags(page->GetFlags() | kPageObjectsChanged);
            }
        }
        if (undo)
            undo->EndGroup();
        page->ClearContentSelection();
        m_allSelected = 0;
        if (paragraphGone)
            page->SetFlags(page->GetFlags() | kPageTextChanged);
        document->SetModified(1);
        ParagraphCommit::CommitPage(page);
        if (paragraphGone)
            page->ReloadTextPage();
        Refresh(page);
        return 1;
    }
    if (!m_edit.para || !analyser)
        return 1;
    IPage* edited = m_edit.page ? m_edit.page : page;
    if (HasSelection()) {
        int from = 0, to = 0;
        OrderedSelection(&from, &to);
        auto* record = NewParaRecord(edited);
        m_edit.para->DeleteRange(from, to, record->GetEngineItem(PD_PARA_CHANGE_DELETE));
        AddRecord(edited, record);
    } else {
        edited->HideCaret();
        auto* record = NewParaRecord(edited);
        IPD_Paragraph* para = m_edit.para;
        ForgetObject(para, edited);
        analyser->DeleteParagraph(para, record->GetEngineItem(PD_PARA_CHANGE_DELETE_PARAGRAPH));
        AddRecord(edited, record);
    }
    edited->SetFlags(edited->GetFlags() | kPageTextChanged);
    document->SetModified(1);
    ParagraphCommit::CommitPage(edited);
    edited->ReloadTextPage();
    edited->HideCaret();
    ResetEditState();
    Refresh(edited);
    return 1;
}

int CEditParaTool::SelectAll(IPage*)
{
    if (!m_edit.para)
        return 0;
    const int count = m_edit.para->CountChars();
    if (count <= 1)
        return 0;
    m_edit.anchor = 0;
    m_edit.selEnd = count;
    m_edit.phase = kPhaseText;
    UpdateCaret();
    if (IPageView* view = m_edit.page ? m_edit.page->GetView() : nullptr)
        view->Invalidate();
    return 1;
}

int CEditParaTool::ClearFullSelection(IPage*)
{
    if (!m_edit.para)
        return 0;
    const int count = m_edit.para->CountChars();
    if (count <= 1)
        return 0;
    if (m_edit.anchor == 0 && m_edit.selEnd == count)
        m_edit.anchor = m_edit.selEnd = -1;
    if (IPageView* view = m_edit.page ? m_edit.page->GetView() : nullptr)
        view->Invalidate();
    return 1;
}

void CEditParaTool::MoveEditItems(IPage* page, float dx, float dy)
{
    IDocument* document = page ? page->GetDocument() : nullptr;
    IUndoManager* undo = document ? document->GetUndoManager() : nullptr;
    if (!document)
        return;
    if (undo)
        undo->BeginGroup(QStringLiteral("MoveMulti"), 1);
    bool text = false;
    for (int i = 0; i < page->GetContentSelectionCount(); ++i) {
        auto* item = static_cast<CEditSelItem*>(page->GetContentSelection(i));
        if (item->GetKind() == CEditSelItem::kParagraph) {
            MoveParagraph(page, static_cast<IPD_Paragraph*>(item->Object()), dx, dy);
            text = true;
            continue;
        }
        auto* object = static_cast<IPD_PageObject*>(item->Object());
        auto* record = new CObjectChangeUndo(document, page, object);
        if (object->Translate(dx, dy) != 0) {
            record->Release();
            continue;
        }
        record->SetAfterState(object);
        if (undo)
            undo->Add(record);
        else
            record->Release();
        page->SetFlags(page->GetFlags() | kPageObjectsChanged);
    }
    if (undo)
        undo->EndGroup();
    if (text)
        ParagraphCommit::CommitPage(page);
}
