// CMainFrame: the switch of the interface language with its restart, and the weekly update check.
#include <QDate>
#include <QMessageBox>

#include "services/AppSettings.h"
#include "services/LangService.h"
#include "document/frame/ChildFrame.h"
#include "document/model/OrvendPDFDoc.h"
#include "mainframe/DocTabBar.h"
#include "mainframe/MainFrame.h"
#include "mainframe/RestartDlg.h"
#include "mainframe/WindowPlacement.h"

namespace {

const QString kUpdaterSection = QStringLiteral("Updater\\Date");
const QString kLastUpdater = QStringLiteral("last_updater");
constexpr int kUpdateIntervalDays = 7;

bool IsWebAddress(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

}  // namespace

void CMainFrame::SwitchLanguage(unsigned languageCommand)
{
    const int language = LanguageOfCommand(languageCommand);
    if (language <= 0)
        return;
    // The texts are loaded at start-up: the new language applies from the next start.
    SaveLanguageSetting(static_cast<uint16_t>(language));
    CRestartDlg restart(this);
    if (restart.DoModal() == CRestartDlg::IDOK)
        OnRestart();
}

void CMainFrame::OnRestart()
{
    // Taken before the window closes: the restarted program opens the same documents again (at
    // the pages the reading history keeps for them) in a window placed as this one.
    const QStringList arguments = RestartArguments();
    m_restarting = true;
    // A user who keeps a document open in the save question keeps this program, unrestarted.
    const bool closed = close();
    m_restarting = false;
    if (closed && m_services.requestRestart)
        m_services.requestRestart(arguments);
}

QStringList CMainFrame::RestartArguments() const
{
    QStringList arguments{CWindowPlacement::Of(this).ToArgument()};
    // In tab order; a document never saved has no file to open again.
    const CDocTabBar* bar = GetTabBar();
    for (int i = 0; bar && i < bar->GetTabCount(); ++i) {
        const CChildFrame* frame = bar->GetTab(i)->frame;
        COrvendPDFDoc* document = frame ? frame->GetActiveDocument() : nullptr;
        if (document && !document->IsUntitled())
            arguments << document->GetPathName();
    }
    return arguments;
}

bool CMainFrame::IsUpdateDue(const QString& storedDate, const QDate& today)
{
    if (storedDate.isEmpty())
        return true;
    // "YYYY-MM-DD"; a value that does not read as a date counts as never checked.
    const qsizetype first = storedDate.indexOf(u'-');
    const qsizetype second = first > 0 ? storedDate.indexOf(u'-', first + 1) : -1;
    if (first <= 0 || second < 0 || second + 1 >= storedDate.size())
        return true;
    bool okYear = false, okMonth = false, okDay = false;
    const int year = storedDate.left(first).toInt(&okYear);
    const int month = storedDate.mid(first + 1, second - first - 1).toInt(&okMonth);
    const int day = storedDate.mid(second + 1).toInt(&okDay);
    const QDate date(year, month, day);
    if (!okYear || !okMonth || !okDay || !date.isValid())
        return true;
    return date.daysTo(today) >= kUpdateIntervalDays;
}

void CMainFrame::ScheduleUpdateCheck()
{
    if (!m_services.updateChecker)
        return;
    CAppSettings settings;
    const QDate today = QDate::currentDate();
    if (!IsUpdateDue(settings.GetString(kUpdaterSection, kLastUpdater), today))
        return;
    // The date is written when the check is scheduled: a check that finds nothing still counts.
    settings.WriteString(kUpdaterSection, kLastUpdater, today.toString(QStringLiteral("yyyy-MM-dd")));
    m_updateTimer.start();
}

void CMainFrame::OnUpdateTimer()
{
    // While the login dialog is open the check waits for the next tick.
    if (m_loginDialogOpen)
        return;
    m_updateTimer.stop();
    StartUpdateWorker(false);
}

void CMainFrame::OnCheckForUpdates()
{
    if (m_updateWorker.joinable() && !m_updateWorkerDone)
        return;  // a check is under way; its answer comes
    JoinUpdateWorker();
    StartUpdateWorker(true);
}

void CMainFrame::StartUpdateWorker(bool askedByUser)
{
    IUpdateChecker* checker = m_services.updateChecker;
    if (!checker || m_updateWorker.joinable())
        return;
    m_cancelUpdate = false;
    m_updateWorkerDone = false;
    m_updateWorker = std::thread([this, checker, askedByUser] {
        CUpdateInfo info;
        const bool found = checker->CheckForUpdate(&info, m_cancelUpdate);
        m_updateWorkerDone = true;
        if (m_cancelUpdate)
            return;
        // The record goes to the window's thread as a copy; the worker keeps nothing.
        if (found)
            QMetaObject::invokeMethod(
                this, [this, info] { OnUpdateAvailable(info); }, Qt::QueuedConnection);
        else if (askedByUser)
            QMetaObject::invokeMethod(
                this, [this] { QMessageBox::information(this, LangText(62137), LangText(64906)); },
                Qt::QueuedConnection);
    });
}

void CMainFrame::JoinUpdateWorker()
{
    if (m_updateWorker.joinable())
        m_updateWorker.join();
}

void CMainFrame::OnUpdateAvailable(const CUpdateInfo& info)
{
    // Without a version the prompt would show its placeholder; such an offer is not shown.
    if (info.version.trimmed().isEmpty())
        return;
    QString text = LoadLangString("OrvendPDF", m_services.updateChecker && !info.sha256.isEmpty() ? 64907 : 34607);
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, info.version);
    // The built-in texts (language 0) are Simplified Chinese, whose notes are under its id, 6.
    constexpr int kSimplifiedChinese = 6;
    const int language = GetCurrentLanguageId();
    const QString description = info.NotesFor(language ? language : kSimplifiedChinese);
    if (!description.isEmpty())
        text += QStringLiteral("\n\n") + QString(description).replace(u'|', u'\n');
    // An installer with a digest is downloaded and checked; otherwise the user gets the page.
    if (m_services.updateChecker && !info.sha256.isEmpty()) {
        if (QMessageBox::question(this, LangText(62137), text, QMessageBox::Yes | QMessageBox::No) ==
            QMessageBox::Yes)
            DownloadUpdate(info);
        return;
    }
    QUrl page(info.downloadPage);
    if (!IsWebAddress(page))
        page = QUrl(info.fileUrl);
    if (!IsWebAddress(page))
        return;
    const auto answer =
        QMessageBox::question(this, QStringLiteral("OrvendPDF"), text, QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes && m_services.openUrl)
        m_services.openUrl(page);
}
