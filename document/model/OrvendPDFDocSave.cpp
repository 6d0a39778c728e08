// Saving: the document's own file (Save) and a copy the user chooses (Save As), with the
// protection chosen for the next save. The engine writes a private temporary file beside the
// target and renames it over the target only when complete, so a failed or cancelled save
// leaves the target as it was.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "services/LangService.h"
#include "services/SingleInstanceHold.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/model/SavePause.h"
#include "document/model/SaveProgress.h"
#include "contracts/HostNotices.h"
#include "engine/IPD_Creator.h"

namespace {
// Streams compressed, fonts and images too. Objects nothing refers to any more (the fonts, pictures
// and forms of removed stamps, replaced content) are left out, so removing things never leaves the
// file bigger; object numbers are kept, so the open document's pages stay valid.
constexpr int kSaveFlags = PD_CREATE_COMPRESS | PD_CREATE_COMPRESS_RESOURCES | PD_CREATE_REMOVE_UNUSED;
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
    return WithPdfExtension(m_services.chooseSaveFile ? m_services.chooseSaveFile(proposed) : QString());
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
    const std::unique_ptr<IDocumentProgress> window =
        m_services.beginProgress ? m_services.beginProgress(title) : nullptr;
    CSaveProgress progress(window.get());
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
    if (m_services.reportSaveFailure)
        m_services.reportSaveFailure({path, failure.status, failure.reason, failure.systemMessage});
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

    HostNotices::ToListeners(Host(), [&](IDocumentListener* l) { l->OnBeforeSave(this); });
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
    HostNotices::ToListeners(Host(), [&](IDocumentListener* l) { l->OnAfterSave(this); });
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

    HostNotices::ToListeners(Host(), [&](IDocumentListener* l) { l->OnBeforeSave(this); });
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
    HostNotices::ToListeners(Host(), [&](IDocumentListener* l) { l->OnAfterSave(this); });
    m_modified = 1;
    SetModified(0);
    return true;
}
