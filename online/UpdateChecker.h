#pragma once
// The update check against the web service (services/WebServiceAddress.h): its update
// description at /pdf/api/version/pc/Update/ini and the installer it names.
#include "contracts/IUpdateChecker.h"

#include <QByteArray>

class CUpdateChecker : public IUpdateChecker {
public:
    // installedVersion: the running program's version, "major.minor.patch.build".
    explicit CUpdateChecker(QString installedVersion) : m_installed(std::move(installedVersion)) {}

    bool CheckForUpdate(CUpdateInfo* info, const std::atomic<bool>& cancel) override;
    UpdateDownload DownloadInstaller(const CUpdateInfo& info, const QString& folder, const Progress& progress,
                                     const std::atomic<bool>& cancel, QString* savedPath) override;

    // Reads a description (INI text) into info; false when it lacks what a download must be
    // checked against (a usable installer address, a SHA-256 digest, a size) or when its
    // version is not above installed.
    static bool ReadDescription(const QByteArray& text, const QString& installed, CUpdateInfo* info);
    // The name the installer is saved under: the last segment of its address when that is a plain
    // file name, else one made from the version.
    static QString InstallerFileName(const CUpdateInfo& info);

private:
    QString m_installed;
};
