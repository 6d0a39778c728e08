#include "tests/invoice/support/InvoiceUiSupport.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "engine/PDSDK.h"

namespace orvend::test {

void AnswerNextModal(std::function<void(QWidget*)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
}

namespace {

void PickStep(QStringList path, QPointer<QMenu> previous)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, path, previous] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible() || menu == previous)
            return;
        timer->stop();
        timer->deleteLater();
        for (QAction* action : menu->actions()) {
            if (action->text() != path.first())
                continue;
            menu->setActiveAction(action);
            if (action->menu() && path.size() > 1) {
                QTest::keyClick(menu, Qt::Key_Right);
                PickStep(path.mid(1), menu);
            } else {
                QTest::keyClick(menu, Qt::Key_Return);
            }
            return;
        }
        ADD_FAILURE() << "no menu item " << path.first().toStdString();
        menu->close();
    });
    timer->start();
}

}  // namespace

void PickFromNextPopup(const QStringList& path)
{
    PickStep(path, nullptr);
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

bool WriteProtectedCopy(const QString& source, const QString& target)
{
    IPD_Document* document = PDSDK_NewDocument();
    bool ok = document->Load(QFile::encodeName(source).constData(), 0) == PD_LOAD_OK;
    IPD_Creator* creator = ok ? PDSDK_NewCreator() : nullptr;
    ok = creator && creator->Attach(document, 0) == 0 &&
         creator->SetEncryption(-4, "owner-secret", "user-secret", PD_CIPHER_AES, 16, 1) == 0 &&
         creator->Save(QFile::encodeName(target).constData(), nullptr, nullptr) == PD_SAVE_OK;
    if (creator)
        creator->Release();
    PDSDK_ReleaseDocument(document);
    return ok;
}

}  // namespace orvend::test
