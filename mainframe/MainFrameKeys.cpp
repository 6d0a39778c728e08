#include "mainframe/MainFrameKeys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include "contracts/CommandIds.h"

namespace {

struct KeyCommand {
    QKeySequence keys;
    unsigned command;
};

}  // namespace

void CMainFrameKeys::Install(QWidget* window, const std::function<void(unsigned)>& runCommand)
{
    const KeyCommand keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_O), cmd::kFileOpen},
        {QKeySequence(Qt::CTRL | Qt::Key_S), cmd::kFileSave},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), cmd::kFileSaveAs},
        {QKeySequence(Qt::CTRL | Qt::Key_P), cmd::kFilePrint},
        {QKeySequence(Qt::CTRL | Qt::Key_D), cmd::kDocumentProperties},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), cmd::kAppExit},
        {QKeySequence(Qt::CTRL | Qt::Key_C), cmd::kEditCopy},
        {QKeySequence(Qt::CTRL | Qt::Key_X), cmd::kEditCut},
        {QKeySequence(Qt::CTRL | Qt::Key_V), cmd::kEditPaste},
        {QKeySequence(Qt::CTRL | Qt::Key_A), cmd::kEditSelectAll},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), cmd::kEditUndo},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), cmd::kEditRedo},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), cmd::kEditRedo},
        {QKeySequence(Qt::CTRL | Qt::Key_F), cmd::kEditFind},
        // The keys that close a tab wherever tabs are: the desktop's and Windows' habit.
        {QKeySequence(Qt::CTRL | Qt::Key_W), cmd::kFileClose},
        {QKeySequence(Qt::CTRL | Qt::Key_F4), cmd::kFileClose},
        // Plus sits on the "=" key of most keyboards: Ctrl+= zooms in without Shift.
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), cmd::kZoomIn},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), cmd::kZoomIn},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), cmd::kZoomOut},
    };
    for (const KeyCommand& entry : keys) {
        auto* shortcut = new QShortcut(entry.keys, window);
        shortcut->setContext(Qt::WindowShortcut);
        const unsigned command = entry.command;
        QObject::connect(shortcut, &QShortcut::activated, window, [runCommand, command] { runCommand(command); });
    }
}
