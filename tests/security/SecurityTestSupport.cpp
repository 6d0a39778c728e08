#include "tests/security/SecurityTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "mainframe/MainFrame.h"
#include "uikit/DropDownBox.h"
#include "uikit/FlatEdit.h"
#include "uikit/PopupListDlg.h"
#include "uikit/PopupListItem.h"

namespace security_test {

void CSecurityProgram::SetUp()
{
    CRunningProgram::SetUp();
    m_poll.setInterval(20);
    QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
    m_poll.start();
}

void CSecurityProgram::TearDown()
{
    m_poll.stop();
    CRunningProgram::TearDown();
}

void CSecurityProgram::Reactivate()
{
    QWidget* frame = Frame();
    frame->activateWindow();
    (void)QTest::qWaitForWindowActive(frame, 2000);
    ProcessEvents();
}

void CSecurityProgram::OpenFile(const QString& path)
{
    Reactivate();
    OpenWithKeys(path);
}

void CSecurityProgram::Expect(const char* className, std::function<void(QWidget*)> answer)
{
    m_answers[QString::fromLatin1(className)].push_back(std::move(answer));
}

void CSecurityProgram::Poll()
{
    QWidget* window = QApplication::activePopupWidget();
    if (!window)
        window = QApplication::activeModalWidget();
    if (!window || !window->isVisible())
        return;
    for (const QPointer<QWidget>& done : m_handled)
        if (done == window)
            return;
    const QString name = QString::fromLatin1(window->metaObject()->className());
    // The save's progress window closes by itself; menus are answered by AnswerNextMenu.
    if (name == QStringLiteral("CProgressPopup") || name == QStringLiteral("QMenu"))
        return;
    m_handled << window;
    m_seen << name;
    auto found = m_answers.find(name);
    std::function<void(QWidget*)> answer;
    if (found != m_answers.end() && !found->second.empty()) {
        answer = std::move(found->second.front());
        found->second.pop_front();
    } else {
        m_unexpected << name;
        answer = [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); };
    }
    // Answered from the event loop: the answer may open further windows, which this poll
    // (a timer never fires inside its own slot) must see.
    QPointer<QWidget> target = window;
    QTimer::singleShot(0, [target, answer] {
        if (target)
            answer(target);
    });
}

void CSecurityProgram::ClickWidget(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    Click(widget, widget->rect().center());
}

void CSecurityProgram::TypeInto(CFlatEdit* edit, const QString& text)
{
    ASSERT_NE(edit, nullptr);
    Click(edit, edit->rect().center());
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void CSecurityProgram::PressEnter(QWidget* widget)
{
    QTest::keyClick(widget, Qt::Key_Return);
}

void CSecurityProgram::ChooseFromList(CDropDownBox* box, int index)
{
    Expect("CPopupListDlg", [index](QWidget* w) {
        auto* list = static_cast<CPopupListDlg*>(w);
        const QPoint at = list->GetItem(index)->GetRect().center();
        QTest::mouseMove(list, at);
        QTest::mousePress(list, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(list, Qt::LeftButton, Qt::NoModifier, at);
    });
    QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
}

QString CSecurityProgram::NewPdf(const QString& name)
{
    const QString path = mainframe_test::ScratchPath(name);
    EXPECT_TRUE(mainframe_test::WriteTextPdf(path, {{QStringLiteral("Protected page")}}));
    return path;
}

QString CSecurityProgram::Run(const QString& program, const QStringList& arguments, int* exitCode)
{
    QProcess tool;
    tool.start(program, arguments);
    EXPECT_TRUE(tool.waitForFinished(60000)) << program.toStdString();
    if (exitCode)
        *exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

QString CSecurityProgram::Qpdf(const QStringList& arguments, int* exitCode)
{
    return Run(QStringLiteral("qpdf"), arguments, exitCode);
}

QString CSecurityProgram::EncryptedCopy(const QString& source, const QString& name, const QString& user,
                                        const QString& owner, int bits, const QStringList& restrictions)
{
    const QString target = mainframe_test::ScratchPath(name);
    // The weak ciphers are what some tests need to read.
    QStringList arguments = {
        QStringLiteral("--allow-weak-crypto"), source, QStringLiteral("--encrypt"), user, owner, QString::number(bits)};
    arguments << restrictions << QStringLiteral("--") << target;
    int exitCode = -1;
    Qpdf(arguments, &exitCode);
    EXPECT_EQ(exitCode, 0);
    return target;
}

}  // namespace security_test
