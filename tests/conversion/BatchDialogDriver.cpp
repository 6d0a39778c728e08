#include "BatchDialogDriver.h"
#include "common/WaitFor.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include "conversion/BatchTexts.h"
#include "conversion/MultiplDlg.h"
#include "security/PasswordPromptDlg.h"
#include "services/LangService.h"
#include "uikit/FlatEdit.h"
#include "uikit/SkinButton.h"

namespace batchtest {

const QString kPassword = QStringLiteral("pässwörd ✓");


// Runs answer on the next modal window of class className once it is the active modal one.
QTimer* WhenModal(const char* className, std::function<void(QWidget*)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, className, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->inherits(className) || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
    return timer;
}

void EndWatch(QTimer* watch)
{
    if (watch) {
        watch->stop();
        watch->deleteLater();
    }
}

// A press and release with the pointer moved there first, as the program's own buttons expect.
void ClickAt(QWidget* widget)
{
    const QPoint point = widget->rect().center();
    QTest::mouseMove(widget, point);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, point);
}

void TypeInto(QWidget* widget, const QString& text)
{
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(widget, Qt::Key_Delete);
    // Characters beyond ASCII arrive as key events that carry their text, as from an input method.
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClicks(widget, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// After a pause in which the chooser handles what the last Return started, the completion list
// is closed and Return pressed again. The pause paces the presses; the callers wait for the
// chooser's state, not for the pause.
void PressReturnAgain(QLineEdit* name)
{
    QTest::qWait(50);
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    QTest::keyClick(name, Qt::Key_Return);
}

// Types folder into the chooser's name box until the chooser shows it (or closes, when it chooses
// folders and takes the typed one).
void GoToFolder(QFileDialog* chooser, QLineEdit* name, const QString& folder)
{
    TypeInto(name, folder);
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(orvend::test::WaitFor(
        [&] {
            if (!chooser->isVisible() || chooser->directory().absolutePath() == folder)
                return true;
            PressReturnAgain(name);
            return false;
        },
        "the chooser in the folder"));
}

void ChooseFolder(CMultiplDlg* dialog, const QString& folder)
{
    bool chosen = false;
    QPointer<QTimer> watch = WhenModal("QFileDialog", [&](QWidget* modal) {
        auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        (void)QTest::qWaitForWindowActive(modal, 2000);
        QTest::qWait(100);
        GoToFolder(static_cast<QFileDialog*>(modal), name, folder);
        // Still open on the folder: its accept button takes it.
        if (modal->isVisible()) {
            auto* buttons = modal->findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            ClickAt(buttons->buttons().first());
        }
        chosen = !modal->isVisible();
    });
    QTest::mouseClick(dialog->AddFolderButton(), Qt::LeftButton);
    EndWatch(watch);
    EXPECT_TRUE(chosen);
}

// Chooses files of folder in the add-files chooser by typing, as a user does; the password prompt
// that follows for a protected file is answered with the password.
void ChooseFiles(CMultiplDlg* dialog, const QString& folder, const QStringList& names, bool promptFollows)
{
    bool chosen = false;
    QPointer<QTimer> promptWatch;
    QPointer<QTimer> chooserWatch = WhenModal("QFileDialog", [&](QWidget* modal) {
        auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // The chooser reads its starting folder first; the user types once it is up.
        (void)QTest::qWaitForWindowActive(modal, 2000);
        QTest::qWait(100);
        GoToFolder(static_cast<QFileDialog*>(modal), name, folder);
        QStringList quoted;
        for (const QString& file : names)
            quoted << QLatin1Char('"') + file + QLatin1Char('"');
        TypeInto(name, quoted.join(QLatin1Char(' ')));
        if (promptFollows)
            promptWatch = WhenModal("CPasswordPromptDlg", [](QWidget* prompt) {
                auto* dlg = static_cast<CPasswordPromptDlg*>(prompt);
                TypeInto(dlg->PasswordEdit(), kPassword);
                ClickAt(dlg->OkButton());
            });
        // The name box's completion list may take the first Return; the user presses it again.
        QTest::keyClick(name, Qt::Key_Return);
        const bool closed = orvend::test::WaitFor(
            [&] {
                if (!modal->isVisible())
                    return true;
                PressReturnAgain(name);
                return false;
            },
            "the chooser closed");
        if (!closed) {
            ADD_FAILURE() << "chooser still open: dir " << static_cast<QFileDialog*>(modal)->directory().absolutePath().toStdString()
                          << " text " << name->text().toStdString() << " focus "
                          << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
            static_cast<QDialog*>(modal)->reject();
            return;
        }
        chosen = true;
    });
    QTest::mouseClick(dialog->AddButton(), Qt::LeftButton);
    EndWatch(chooserWatch);
    EndWatch(promptWatch);
    EXPECT_TRUE(chosen);
}

// Clicks Start and waits for the run's counts.
void StartAndWait(CMultiplDlg* dialog)
{
    QTest::mouseClick(dialog->StartButton(), Qt::LeftButton);
    EXPECT_TRUE(orvend::test::WaitFor([dialog] { return !dialog->IsRunning() && !dialog->ResultLabel()->text().isEmpty(); },
                                      "the run's counts shown", std::chrono::minutes(2)));
}

QString CountsText(int done, int failed, int skipped)
{
    return LangText(kBatchTextCounts).arg(done).arg(failed).arg(skipped);
}

}  // namespace batchtest
