#pragma once
// Watches for an account pop-up that opens by itself after a sign-in (none may); notes that it
// came and closes it, so that the test goes on.
#include <QApplication>
#include <QTimer>

#include "online/AccountPopup.h"

class CAccountPopupWatch {
public:
    CAccountPopupWatch()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* popup = qobject_cast<CAccountPopup*>(QApplication::activePopupWidget());
            if (!popup)
                popup = qobject_cast<CAccountPopup*>(QApplication::activeModalWidget());
            if (!popup || !popup->isVisible())
                return;
            m_seen = true;
            popup->close();
        });
        m_timer.start();
    }
    bool Seen() const { return m_seen; }

private:
    QTimer m_timer;
    bool m_seen = false;
};
