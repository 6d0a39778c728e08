#pragma once
// The main window's "save to cloud": the open document's file uploaded as a new cloud document
// behind the window's modal progress. The transfer runs on a worker thread; the calling (UI)
// thread keeps the progress moving and its Cancel working until the worker ends.
#include <QString>

#include <functional>

class CAccountClient;
class CProgressPopup;
class QWidget;

// True when the file arrived. Signed out, showLogin is offered first; still signed out: false.
bool UploadFileToCloud(CAccountClient* account, const std::function<void(QWidget*)>& showLogin, const QString& path,
                       const QString& name, CProgressPopup* progress);
