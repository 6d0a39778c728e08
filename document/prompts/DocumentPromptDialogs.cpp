#include "document/prompts/DocumentPromptDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "document/prompts/DocumentProgressWindow.h"
#include "document/prompts/OrvEdt_OpenPDFErroDlg.h"
#include "engine/IPD_Creator.h"
#include "services/LangService.h"

namespace {
// "The document could not be saved: %s".
constexpr unsigned kSaveFailedTextId = 34492;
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

QPushButton* AddButton(QMessageBox* box, unsigned textId, QMessageBox::ButtonRole role, const char* name)
{
    QPushButton* button = box->addButton(Text(textId), role);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}
}  // namespace

void CDocumentPromptDialogs::Fill(CDocumentServices* services)
{
    // The owner is asked for at each prompt, as PromptOwner does: the main window may come and go
    // meanwhile. The services are copied into every document, so the lambdas hold their own copy.
    const std::function<QWidget*()> ownerOf = services->promptOwner;
    const auto current = [ownerOf] { return ownerOf ? ownerOf() : nullptr; };
    services->showOpenError = [current](const QString& message) { ShowOpenError(current(), message); };
    services->chooseSaveFile = [current](const QString& proposed) { return ChooseSaveFile(current(), proposed); };
    services->reportSaveFailure = [current](const CDocumentServices::SaveFailure& failure) {
        ReportSaveFailure(current(), failure);
    };
    services->tellOpenElsewhere = [current](const QString& path) { TellOpenElsewhere(current(), path); };
    services->askAboutSourceChange = [current](const CDocumentServices::SourceChangeQuestion& question) {
        return AskAboutSourceChange(current(), question);
    };
    services->beginProgress = [current](const QString& title) -> std::unique_ptr<IDocumentProgress> {
        return std::make_unique<CDocumentProgressWindow>(current(), title);
    };
}

void CDocumentPromptDialogs::ShowOpenError(QWidget* owner, const QString& message)
{
    COrvEdt_OpenPDFErroDlg prompt(owner, message);
    prompt.DoModal();
}

QString CDocumentPromptDialogs::ChooseSaveFile(QWidget* owner, const QString& proposedPath)
{
    // The dialog asks before replacing an existing file.
    return QFileDialog::getSaveFileName(owner, QString(), proposedPath, LangText(62120));
}

void CDocumentPromptDialogs::ReportSaveFailure(QWidget* owner, const CDocumentServices::SaveFailure& failure)
{
    const QString text = WithPath(Text(kSaveFailedTextId), failure.path);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("OrvendPDF"), text, QMessageBox::Ok, owner);
    // The reason in the user's language; the system's own words (in English, with the file the
    // step failed on) for whoever needs the detail, or as the reason when it has no name.
    const unsigned reasonId = SaveFailureTextId(failure.reason);
    if (reasonId != 0) {
        box.setInformativeText(Text(reasonId));
        box.setDetailedText(failure.systemMessage);
    } else {
        box.setInformativeText(failure.systemMessage);
    }
    box.setProperty("orvendSaveStatus", failure.status);
    box.setProperty("orvendSaveFailureReason", failure.reason);
    box.exec();
}

void CDocumentPromptDialogs::TellOpenElsewhere(QWidget* owner, const QString& path)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("OrvendPDF"), WithPath(Text(kOpenElsewhereTextId), path),
                    QMessageBox::Ok, owner);
    box.setObjectName(QStringLiteral("openElsewhere"));
    box.exec();
}

CDocumentServices::SourceAnswer CDocumentPromptDialogs::AskAboutSourceChange(
    QWidget* owner, const CDocumentServices::SourceChangeQuestion& question)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("OrvendPDF"), WithPath(Text(kChangedTextId), question.path),
                    QMessageBox::NoButton, owner);
    box.setObjectName(QStringLiteral("sourceChanged"));
    box.setProperty("orvendSourceChange", question.change);
    box.setInformativeText(Text(question.bytesGone ? kOverwrittenTextId : kReplacedTextId));
    QPushButton* saveAs = AddButton(&box, kSaveAsButtonId, QMessageBox::AcceptRole, "saveAs");
    QPushButton* reload = AddButton(&box, kReloadButtonId, QMessageBox::DestructiveRole, "reload");
    // Writing over another version is the user's word to give; over bytes that are gone it is
    // never offered.
    QPushButton* replace = question.saving && !question.bytesGone
                               ? AddButton(&box, kReplaceButtonId, QMessageBox::DestructiveRole, "replace")
                               : nullptr;
    QPushButton* stop =
        AddButton(&box, question.saving ? kCancelButtonId : kNotNowButtonId, QMessageBox::RejectRole, "cancel");
    box.setDefaultButton(saveAs);
    box.setEscapeButton(stop);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == saveAs)
        return CDocumentServices::SourceAnswer::SaveAs;
    if (clicked == reload)
        return CDocumentServices::SourceAnswer::Reload;
    if (replace && clicked == replace)
        return CDocumentServices::SourceAnswer::Replace;
    return CDocumentServices::SourceAnswer::Stop;
}
