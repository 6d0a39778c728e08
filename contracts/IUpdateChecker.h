#pragma once
// The check for a newer version of the program, which the online subsystem provides. The main
// window runs it once a week on a worker thread; it reports what it found and never downloads
// or starts anything itself.
#include <QString>

#include <atomic>

// What the update description offers.
struct CUpdateInfo {
    QString fileUrl;  // the installer's address (never run by the program)
    QString md5;
    QString version;
    QString size;
    QString description0;  // the description under key "0"
    QString description6;  // the description under key "6"
    QString downloadPage;  // the web page from which the user downloads the new version
};

class IUpdateChecker {
public:
    // True when a newer version is offered; info then describes it. Runs on a worker thread:
    // it touches nothing of the user interface and stops early when cancel becomes true.
    virtual bool CheckForUpdate(CUpdateInfo* info, const std::atomic<bool>& cancel) = 0;
    virtual ~IUpdateChecker() = default;
};
