// The file on disk against what the document was read from: another program that rewrites the
// file in place takes the bytes of the pages not yet read, and one that puts another version
// under the name would lose that version to the next save here. The user decides, never the
// program: the change is told on the next page load and asked about before a save.
#include "document/model/OrvendPDFDoc.h"
#include "document/undo/UndoManager.h"

void COrvendPDFDoc::TakeSource(const QString& path)
{
    m_source.Take(path);
    m_sourceChangeTold = false;
}

void COrvendPDFDoc::TellOpenElsewhere()
{
    if (m_source.IsOpenElsewhere() && m_services.tellOpenElsewhere)
        m_services.tellOpenElsewhere(m_pathName);
}

COrvendPDFDoc::SourceChoice COrvendPDFDoc::AskAboutSourceChange(CDocumentSourceFile::Change change, bool saving)
{
    // With nobody to ask, nothing is written and nothing reloaded.
    if (!m_services.askAboutSourceChange)
        return SourceChoice::Stop;
    CDocumentServices::SourceChangeQuestion question;
    question.path = m_pathName;
    question.change = int(change);
    question.bytesGone = change == CDocumentSourceFile::Change::Overwritten;
    question.saving = saving;
    m_askingAboutSource = true;
    const CDocumentServices::SourceAnswer answer = m_services.askAboutSourceChange(question);
    m_askingAboutSource = false;
    m_sourceChangeTold = true;
    switch (answer) {
    case CDocumentServices::SourceAnswer::SaveAs: return SourceChoice::SaveAs;
    case CDocumentServices::SourceAnswer::Reload: return ReloadFromDisk() ? SourceChoice::Reloaded : SourceChoice::Stop;
    // Writing over bytes that are gone is never offered: what would be written is not this
    // document any more.
    case CDocumentServices::SourceAnswer::Replace:
        return saving && !question.bytesGone ? SourceChoice::Save : SourceChoice::Stop;
    case CDocumentServices::SourceAnswer::Stop: break;
    }
    return SourceChoice::Stop;
}

COrvendPDFDoc::SourceChoice COrvendPDFDoc::ChooseBeforeSaving()
{
    if (m_untitled)
        return SourceChoice::Save;
    const CDocumentSourceFile::Change change = m_source.Check(m_pathName);
    if (change == CDocumentSourceFile::Change::None)
        return SourceChoice::Save;
    return AskAboutSourceChange(change, true);
}

void COrvendPDFDoc::CheckSourceAfterPageLoad()
{
    if (m_untitled || m_sourceChangeTold || m_askingAboutSource || !m_engine)
        return;
    const CDocumentSourceFile::Change change = m_source.Check(m_pathName);
    if (change == CDocumentSourceFile::Change::None)
        return;
    if (AskAboutSourceChange(change, false) == SourceChoice::SaveAs)
        SaveAs();
}

// The file as it is now replaces the document; what was changed here is dropped, as the user
// chose, and so are the undo steps that belonged to the old pages.
bool COrvendPDFDoc::ReloadFromDisk()
{
    if (!Reload(m_pathName)) {
        ShowOpenError();
        return false;
    }
    if (m_undoManager)
        m_undoManager->Clear();
    SetModified(0);
    return true;
}
