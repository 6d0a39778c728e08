#include "pages/SplitDocumentCommand.h"

#include <QDir>
#include <QFileInfo>

#include "pages/PageOrganiseText.h"
#include "pages/SplitEngine.h"
#include "pages/SplitPDFDlg.h"
#include "services/LangService.h"
#include "uikit/ProgressPopup.h"

namespace {

constexpr int kNamesInReport = 5;

SplitEngine::Naming NamingOf(const CSplitOutputDlg& output, const QString& baseName)
{
    SplitEngine::Naming naming;
    naming.useLabel = output.m_bUseLabel != 0;
    naming.labelBefore = output.m_nNaming == CSplitOutputDlg::kLabelBefore;
    naming.label = output.m_strLabel;
    naming.separator = output.m_bUseSeparator ? output.m_strSeparator : QString();
    naming.baseName = baseName;
    naming.overwrite = output.m_bOverwrite != 0;
    return naming;
}

SplitEngine::Outcome Split(const CSplitPDFDlg& dialog, const QString& path, const QString& password,
                           const QString& folder, const QString& baseName, CProgressPopup& progress)
{
    const auto step = [&progress](int position, int total) {
        progress.SetPos(total > 0 ? position * 100 / total : 100);
        progress.PumpMessages(true);
        return !progress.IsCancelled();
    };
    const CSplitOutputDlg& output = dialog.m_dlgOutput;
    switch (dialog.m_nSplitMode) {
    case 1:
        return SplitEngine::ByFileSize(path, password, dialog.m_nMaxMB, folder, NamingOf(output, baseName), step);
    case 2: return SplitEngine::ByTopBookmarks(path, password, folder, output.m_bOverwrite != 0, step);
    default:
        return SplitEngine::ByPageCount(path, password, dialog.m_nPagesPerPart, folder, NamingOf(output, baseName),
                                        step);
    }
}

void Report(const SplitEngine::Outcome& outcome, const QString& path, const QString& folder,
            const SplitCommandPrompts& prompts)
{
    switch (outcome.status) {
    case SplitEngine::kDone: prompts.openFolder(folder); return;
    case SplitEngine::kCancelled: return;
    case SplitEngine::kOpenFailed: prompts.message(LangText(PageText::kCannotOpen).arg(path)); return;
    case SplitEngine::kNothingToSplit: prompts.message(LangText(PageText::kNothingToSplit)); return;
    default: {
        QStringList names = outcome.failed.mid(0, kNamesInReport);
        if (outcome.failed.size() > kNamesInReport)
            names.append(QStringLiteral("…"));
        prompts.message(LangText(PageText::kPartsNotWritten).arg(outcome.failed.size()).arg(names.join(u", ")));
        return;
    }
    }
}

}  // namespace

void RunSplitCommand(QWidget* owner, const QString& path, const QString& password, const SplitCommandPrompts& prompts)
{
    CSplitPDFDlg dialog(owner);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QFileInfo source(path);
    const CSplitOutputDlg& output = dialog.m_dlgOutput;
    const QString parent = output.m_bSameFolder ? source.absolutePath() : output.m_strFolder;
    const QString folder = SplitEngine::MakePartsFolder(parent, source.completeBaseName());
    if (folder.isEmpty()) {
        prompts.message(LangText(PageText::kFolderNotMade).arg(QDir(parent).filePath(source.completeBaseName())));
        return;
    }
    SplitEngine::Outcome outcome;
    {
        CProgressPopup progress(owner, LangText(PageText::kSplitting), true, true);
        progress.SetText(LangText(PageText::kSplitting));
        progress.SetRange(0, 100, 1);
        progress.BeginModal(QStringLiteral("Progress"), true);
        outcome = Split(dialog, path, password, folder, source.completeBaseName(), progress);
        progress.Hide();
    }
    if (outcome.written.isEmpty())
        QDir().rmdir(folder);  // only when it is empty
    Report(outcome, path, folder, prompts);
}
