// Saving: the document's own file (Save) and a copy the user chooses (Save As), with the
// protection chosen for the next save. The engine writes a private temporary file beside the
// target and renames it over the target only when complete, so a failed or cancelled save
// leaves the target as it was.
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "app/Host.h"
#include "services/LangService.h"
#include "services/SingleInstanceHold.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/model/SavePause.h"
#include "document/model/SaveProgress.h"
#include "engine/IPD_Creator.h"
#include "uikit/ProgressPopup.h"

namespace {
// Streams compressed, fonts and images too. Objects nothing refers to any more (the fonts, pictures
// and forms of removed stamps, replaced content) are left out, so removing things never leaves the
// file bigger; object numbers are kept, so the open document's pages stay valid.
constexpr int kSaveFlags = PD_CREATE_COMPRESS | PD_CREATE_COMPRESS_RESOURCES | PD_CREATE_REMOVE_UNUSED;
// "The document could not be saved: %s".
constexpr unsigned kSaveFailedTextId = 34492;

// The language string that names why a save failed; 0 when the reason has no text of its own.
unsigned SaveFailureTextId(int reason)
{
    switch (reason) {
    case PD_SAVE_FAILURE_NO_PERMISSION: return 34493;
    case PD_SAVE_FAILURE_READ_ONLY: return 63204;  // 这里的文件系统是只读的，无法写入。
    case PD_SAVE_FAILURE_NO_SPACE: return 34494;
    case PD_SAVE_FAILURE_GONE: return 34495;
    default: return 0;
    }
}

QString WithPdfExtension(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".pdf");
}
}  // namespace

void COrvendPDFDoc::SetModDateNow()
{
    if (m_engine)
        m_engine->SetModDate(ModDateText(QDateTime::currentDateTime()).toUtf8().constData());
}

QString COrvendPDFDoc::ChooseSaveFile()
{
    // A document read from a file is offered its own folder; a new one only its title.
    const QString proposed =
        (m_untitled || m_pathName.isEmpty()) ? m_title : QFileInfo(m_pathName).absoluteDir().filePath(m_title);
    if (m_chooseSaveFile)
        return WithPdfExtension(m_chooseSaveFile(proposed));
    // The dialog asks before replacing an existing file.
    return WithPdfExtension(
        QFileDialog::getSaveFileName(m_services.PromptOwner(), QString(), proposed, LangText(62120)));
}

COrvendPDFDoc::WriteResult COrvendPDFDoc::WriteDocument(const QString& path, WriteFailure* failure)
{
    failure->status = PD_SAVE_NO_DOCUMENT;
    EngineRef<IPD_Creator> creator(m_engine ? PDSDK_NewCreator() : nullptr);
    if (!creator || creator->Attach(m_engine.get(), kSaveFlags) != 0)
        return WriteResult::Failed;

    if (m_security.mode == DocSecuritySettings::RemoveSecurity) {
        creator->ClearSecurity();
    } else if (m_security.mode == DocSecuritySettings::SetPasswords) {
        const QByteArray user = m_security.openPasswordSet ? m_security.openPassword.toUtf8() : QByteArray();
        const QByteArray owner =
            m_security.permissionPasswordSet ? m_security.permissionPassword.toUtf8() : QByteArray();
        creator->ClearSecurity();
        if (creator->SetEncryption(m_security.permissions, owner.constData(), user.constData(), m_security.cipher,
                                   m_security.keyLength, m_security.encryptMetadata) != 0) {
            // Never write the file unprotected when protection was asked for.
            failure->status = PD_SAVE_BAD_SETTINGS;
            return WriteResult::Failed;
        }
    }

    // A file handed over meanwhile opens after the save, not in the middle of it.
    CSingleInstanceHold holdHandOvers(m_services.handOvers ? m_services.handOvers() : nullptr);
    CSavePause pause(50);
    const QString title = LoadLangString("OrvendPDF", 34073);
    CProgressPopup window(m_services.PromptOwner(), title, false, true, true);
    window.SetText(title);
    window.BeginModal(QStringLiteral("Progress"), false);
    CSaveProgress progress(&window);
    failure->status = creator->Save(path.toUtf8().constData(), &pause, &progress);
    if (progress.IsCancelled() || failure->status == PD_SAVE_CANCELLED)
        return WriteResult::Cancelled;
    if (failure->status == PD_SAVE_OK)
        return WriteResult::Written;
    failure->reason = creator->GetFailureReason();
    failure->systemMessage = QString::fromUtf8(creator->GetFailureMessage());
    return WriteResult::Failed;
}

void COrvendPDFDoc::ReportSaveFailure(const QString& path, const WriteFailure& failure)
{
    QString text = LoadLangString("OrvendPDF", kSaveFailedTextId);
    // The path is an argument, not part of the format: a "%" in it stays as it is.
    if (const qsizetype at = text.indexOf(QStringLiteral("%s")); at >= 0)
        text.replace(at, 2, QDir::toNativeSeparators(path));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("OrvendPDF"), text, QMessageBox::Ok, m_services.PromptOwner());
    // The reason in the user's language; the system's own words (in English, with the file the
    // step failed on) for whoever needs the detail, or as the reason when it has no name.
    const unsigned reasonId = SaveFailureTextId(failure.reason);
    if (reasonId != 0) {
        box.setInformativeText(LoadLangString("OrvendPDF", reasonId));
        box.setDetailedText(failure.systemMessage);
    } else {
        box.setInformativeText(failure.systemMessage);
    }
    box.setProperty("orvendSaveStatus", failure.status);
    box.setProperty("orvendSaveFailureReason", failure.reason);
    box.exec();
}

// The passwords the document is protected with after a save that changed its security.
void COrvendPDFDoc::TakePasswordsFromSavedSecurity()
{
    if (m_security.mode == DocSecuritySettings::RemoveSecurity) {
        m_openPassword.clear();
        m_security.openPassword.clear();
        m_security.permissionPassword.clear();
    } else if (m_security.mode == DocSecuritySettings::SetPasswords) {
        // The file opens with its owner password, which an empty one makes the open password.
        const QString owner = m_security.permissionPasswordSet ? m_security.permissionPassword : QString();
        const QString user = m_security.openPasswordSet ? m_security.openPassword : QString();
        m_openPassword = owner.isEmpty() ? user : owner;
    }
}

// Lets go of the old file and reads from the written one, so later saves and page loads use it.
void COrvendPDFDoc::TakeUpWrittenFile(const QString& path)
{
    m_engine->Close(1);
    const QByteArray password = m_openPassword.toUtf8();
    m_engine->SetPassword(password.constData());
    m_engine->Load(path.toUtf8().constData(), 1);
    m_fullRights = m_engine->HasOwnerRights() || m_fullRights;
    TakeSource(QFileInfo(path).absoluteFilePath());
}

bool COrvendPDFDoc::Save()
{
    if (!m_engine)
        return false;
    // Another program changed the file since it was read: nothing is written without the
    // user's word.
    switch (ChooseBeforeSaving()) {
    case SourceChoice::Save: break;
    case SourceChoice::SaveAs: return SaveAs();
    case SourceChoice::Reloaded:
    case SourceChoice::Stop: return false;
    }
    SetModDateNow();
    QString target = m_pathName;
    if (m_untitled) {
        // Asked before anything is written, so that a cancelled dialog leaves nothing behind.
        if (m_targetPath.isEmpty()) {
            const QString chosen = ChooseSaveFile();
            if (chosen.isEmpty())
                return false;
            m_targetPath = QFileInfo(chosen).absoluteFilePath();
        }
        target = m_targetPath;
    }

    if (CHost* host = Host())
        host->FireBeforeSave(this);
    WriteFailure failure;
    const WriteResult written = WriteDocument(target, &failure);
    if (written == WriteResult::Cancelled)
        return false;
    if (written == WriteResult::Failed) {
        ReportSaveFailure(target, failure);
        return false;
    }

    TakePasswordsFromSavedSecurity();
    if (m_untitled) {
        m_untitled = 0;
        m_targetPath.clear();
        if (!Reload(target)) {
            TakeUpWrittenFile(target);
            SetPathName(target, true);
        }
    } else {
        TakeUpWrittenFile(m_pathName);
    }
    if (CHost* host = Host())
        host->FireAfterSave(this);
    // Set to 0 from 1, so that the tab is re-titled with the new encryption mark in any case.
    m_modified = 1;
    SetModified(0);
    return true;
}

bool COrvendPDFDoc::SaveAs()
{
    if (!m_engine)
        return false;
    SetModDateNow();
    const QString chosen = ChooseSaveFile();
    if (chosen.isEmpty())
        return false;
    const QString target = QFileInfo(chosen).absoluteFilePath();

    if (CHost* host = Host())
        host->FireBeforeSave(this);
    WriteFailure failure;
    const WriteResult written = WriteDocument(target, &failure);
    if (written == WriteResult::Cancelled)
        return false;
    if (written == WriteResult::Failed) {
        ReportSaveFailure(target, failure);
        return false;
    }

    // The document now belongs to the written file, which holds every edit: later saves go
    // there, and the file it came from stays as it was.
    TakePasswordsFromSavedSecurity();
    m_untitled = 0;
    m_targetPath.clear();
    TakeUpWrittenFile(target);
    SetPathName(target, true);
    if (CHost* host = Host())
        host->FireAfterSave(this);
    m_modified = 1;
    SetModified(0);
    return true;
}
