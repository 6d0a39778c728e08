// The file on disk against what the document was read from: another program that rewrites the
// file in place takes the bytes of the pages not yet read, and one that puts another version
// under the name would lose that version to the next save here. The user decides, never the
// program: the change is told on the next page load and asked about before a save.
#include <QDir>
#include <QMessageBox>
#include <QPushButton>

#include "services/LangService.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/undo/UndoManager.h"

namespace {
// "“%s” was changed on disk by another program after it was opened here."
constexpr unsigned kChangedTextId = 63400;
// Why it matters: the bytes the document reads are gone / another version has the name.
constexpr unsigned kOverwrittenTextId = 63401;
constexpr unsigned kReplacedTextId = 63402;
// Buttons: Save As..., Reload, Replace It, Cancel, Not Now.
constexpr unsigned kSaveAsButtonId = 63403;
constexpr unsigned kReloadButtonId = 63404;
constexpr unsigned kReplaceButtonId = 63405;
constexpr unsigned kCancelButtonId = 63406;
constexpr unsigned kNotNowButtonId = 63407;
// "“%s” is open in another copy of OrvendPDF. ..."
constexpr unsigned kOpenElsewhereTextId = 63408;

QString Text(unsigned id)
{
    return LoadLangString("OrvendPDF", id);
}

// The path is an argument, not part of the format: a "%" in it stays as it is.
QString WithPath(QString text, const QString& path)
{
    if (const qsizetype at = text.indexOf(QStringLiteral("%s")); at >= 0)
        text.replace(at, 2, QDir::toNativeSeparators(path));
    return text;
}

QPushButton* AddButton(QMessageBox* box, unsigned textId, QMessageBox::ButtonRole role, const char* name)
{
    QPushButton* button = box->addButton(Text(textId), role);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}
}  // namespace

void COrvendPDFDoc::TakeSource(const QString& path)
{
    m_source.Take(path);
    m_sourceChangeTold = false;
}

void COrvendPDFDoc::TellOpenElsewhere()
{
    if (!m_source.IsOpenElsewhere())
        return;
    QMessageBox box(QMessageBox::Information, QStringLiteral("OrvendPDF"), WithPath(Text(kOpenElsewhereTextId), m_pathName),
                    QMessageBox::Ok, m_services.PromptOwner());
    box.setObjectName(QStringLiteral("openElsewhere"));
    box.exec();
}

COrvendPDFDoc::SourceChoice COrvendPDFDoc::AskAboutSourceChange(CDocumentSourceFile::Change change, bool saving)
{
    const bool bytesGone = change == CDocumentSourceFile::Change::Overwritten;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("OrvendPDF"), WithPath(Text(kChangedTextId), m_pathName),
                    QMessageBox::NoButton, m_services.PromptOwner());
    box.setObjectName(QStringLiteral("sourceChanged"));
    box.setProperty("orvendSourceChange", int(change));
    box.setInformativeText(Text(bytesGone ? kOverwrittenTextId : kReplacedTextId));
    QPushButton* saveAs = AddButton(&box, kSaveAsButtonId, QMessageBox::AcceptRole, "saveAs");
    QPushButton* reload = AddButton(&box, kReloadButtonId, QMessageBox::DestructiveRole, "reload");
    // Writing over another version is the user's word to give; over bytes that are gone it is
    // never offered: what would be written is not this document any more.
    QPushButton* replace = saving && !bytesGone ? AddButton(&box, kReplaceButtonId, QMessageBox::DestructiveRole, "replace")
                                               : nullptr;
    QPushButton* stop = AddButton(&box, saving ? kCancelButtonId : kNotNowButtonId, QMessageBox::RejectRole, "cancel");
    box.setDefaultButton(saveAs);
    box.setEscapeButton(stop);

    m_askingAboutSource = true;
    box.exec();
    m_askingAboutSource = false;
    m_sourceChangeTold = true;
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == saveAs)
        return SourceChoice::SaveAs;
    if (clicked == reload)
        return ReloadFromDisk() ? SourceChoice::Reloaded : SourceChoice::Stop;
    if (replace && clicked == replace)
        return SourceChoice::Save;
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
