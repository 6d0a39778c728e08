// CMainFrame: closing with the save questions, the hand-over of a later start, dropped files
// and full screen.
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QStackedWidget>
#include <QTimer>

#include <utility>

#include "services/LangService.h"
#include "contracts/IHost.h"
#include "contracts/IDocument.h"
#include "document/frame/ChildFrame.h"
#include "document/frame/OrvendPDFView.h"
#include "document/model/OrvendPDFDoc.h"
#include "mainframe/MainFrame.h"
#include "mainframe/TitleBar.h"

namespace {

// The argument a restarted program carries; never a document.
const QString kRestartSwitch = QStringLiteral("/restart");

}  // namespace

bool CMainFrame::ConfirmCloseAll()
{
    const QList<CChildFrame*> frames = ChildFrames();
    // The find bar of the first tab closes before the save questions.
    if (!frames.isEmpty())
        if (COrvendPDFView* view = frames.front()->GetDocView())
            view->OnFindClose();
    // Last tab first; a cancel, or a save that did not complete, keeps everything open.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (!(*it)->ConfirmClose(m_savePrompt))
            return false;
    }
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!ConfirmCloseAll()) {
        event->ignore();
        return;
    }
    for (CChildFrame* frame : ChildFrames())
        frame->CloseWithoutAsking();
    m_updateTimer.stop();
    m_cancelUpdate = true;
    event->accept();
}

void CMainFrame::OnCopyData(const QStringList& arguments)
{
    bool opened = false;
    // Files that are not there are told in one message: thirty hand-overs of a missing file (a
    // file manager starting the program once per selected file) or one hand-over of thirty
    // would otherwise be thirty messages in a row.
    QStringList missing;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Switches are no documents, and neither is the restart mark of a restarted copy.
        if (argument.isEmpty() || argument.startsWith(u'-') || argument == kRestartSwitch)
            continue;
        if (!QFileInfo::exists(argument)) {
            missing << argument;
            continue;
        }
        IDocument* document = m_services.host ? m_services.host->OpenDocumentFile(argument) : nullptr;
        if (!document)
            continue;
        opened = true;
        // A file open already answers with its document: its tab comes to the front.
        for (CChildFrame* frame : ChildFrames())
            if (frame->GetActiveDocument() == document)
                ActivateChildFrame(frame);
    }
    if (!missing.isEmpty())
        TellMissingFiles(missing);
    if (!opened)
        return;
    // The window comes to the front as the user left it: never maximised by a hand-over.
    BringToFront();
}

void CMainFrame::TellMissingFiles(const QStringList& missing)
{
    m_missingFiles << missing;
    // The message already on screen takes the new names; else one is shown once the hand-overs
    // waiting in the event loop are in.
    if (m_missingFilesBox) {
        m_missingFilesBox->setText(MissingFilesText());
        return;
    }
    if (std::exchange(m_missingFilesShowing, true))
        return;
    QTimer::singleShot(0, this, [this] {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("OrvendPDF"), MissingFilesText(), QMessageBox::Ok, this);
        // The names come from another process: never rich text.
        box.setTextFormat(Qt::PlainText);
        m_missingFilesBox = &box;
        box.exec();
        m_missingFilesBox = nullptr;
        m_missingFiles.clear();
        m_missingFilesShowing = false;
    });
}

QString CMainFrame::MissingFilesText() const
{
    // A long list names its first files and counts the rest, so the message fits on the screen.
    constexpr qsizetype kNamed = 15;
    QStringList lines = m_missingFiles.mid(0, kNamed);
    if (m_missingFiles.size() > kNamed)
        lines << LoadLangString("OrvendPDF", 63601).arg(m_missingFiles.size() - kNamed);
    return LoadLangString("OrvendPDF", 63600).arg(lines.join(u'\n'));
}

bool CMainFrame::IsImageFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return false;
    const QString extension = name.mid(dot + 1);
    for (const char* image : {"png", "jpg", "bmp", "gif", "tiff"})
        if (extension.compare(QLatin1String(image), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void CMainFrame::OnDropFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    QStringList images;
    for (const QString& path : paths)
        if (IsImageFile(path))
            images << path;
    if (images.isEmpty()) {
        activateWindow();
        for (const QString& path : paths)
            if (m_services.host)
                m_services.host->OpenDocumentFile(path);
        return;
    }
    // Pictures go to the active document; the other files of the same drop are left alone.
    COrvendPDFView* view = GetActiveDocView();
    if (!view || m_homePageShown)
        return;
    if (!view->InsertImages(images))
        QMessageBox::information(this, QStringLiteral("OrvendPDF"), LoadLangString("OrvendPDF", 34606));
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data && data->hasUrls()) {
        for (const QUrl& url : data->urls())
            if (url.isLocalFile()) {
                event->acceptProposedAction();
                return;
            }
    }
    QWidget::dragEnterEvent(event);
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    QStringList paths;
    if (const QMimeData* data = event->mimeData())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                paths << url.toLocalFile();
    if (paths.isEmpty()) {
        QWidget::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    OnDropFiles(paths);
}

void CMainFrame::EnterFullScreen()
{
    if (m_fullScreen || !GetActiveChildFrame() || !GetActiveDocView())
        return;
    m_wasMaximized = isMaximized();
    m_savedGeometry = geometry();
    m_fullScreen = 1;
    // Outside full screen the window keeps its minimum size; the screen may be smaller.
    setMinimumSize(0, 0);
    LayOutParts();
    showFullScreen();
}

void CMainFrame::ExitFullScreen()
{
    if (!m_fullScreen)
        return;
    m_fullScreen = 0;
    setUpdatesEnabled(false);
    if (m_wasMaximized) {
        showMaximized();
    } else {
        showNormal();
        setGeometry(m_savedGeometry);
    }
    setMinimumSize(kMinimumSize, kMinimumSize);
    LayOutParts();
    setUpdatesEnabled(true);
    update();
}
