#pragma once
// Helpers of the invoice assistant's tests: answering modal dialogs and popup menus with real
// keys from the event loop, a protected PDF, and the pages of a PDF read back with the engine.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace orvend::test {

// The next modal window gets answer(window), run from the event loop.
void AnswerNextModal(std::function<void(QWidget*)> answer);
// The next popup menu gets the item path (a submenu's item after its menu's) picked with keys.
void PickFromNextPopup(const QStringList& path);
// Runs the event loop until done() or ms pass; returns done().
bool WaitFor(const std::function<bool()>& done, int ms = 60000);
// The invoice PDF at source saved with an open password.
bool WriteProtectedCopy(const QString& source, const QString& target);

}  // namespace orvend::test
