#include "WatermarkStep.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "common/EventPump.h"
#include "contracts/CommandIds.h"
#include "pages/WatermarkDlg.h"

bool AddTextWatermark(const std::function<void(unsigned menu, unsigned item)>& chooseFromMenu, const QString& text)
{
    bool applied = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CWatermarkDlg*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        watch.stop();
        QTest::mouseClick(dialog->TextEdit()->viewport(), Qt::LeftButton);
        QTest::keyClicks(dialog->TextEdit(), text);
        QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
        applied = true;
    });
    watch.start();
    chooseFromMenu(cmd::kWatermarkMenu, cmd::kWatermarkAdd);
    return PumpUntil([&] { return applied && !QApplication::activeModalWidget(); }, 60000);
}
