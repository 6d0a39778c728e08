#pragma once
// The parts of a cloud download that the starred list and the cloud list share.
#include <QString>

class CTransferJob;
class QWidget;
struct CStartPageServices;

// Where a cloud document named name lands when it is opened: "OrvendPDF Cloud" under the user's
// Documents folder (made when missing), the service's name made one safe file-name component.
// An existing file there is never written over: the name gets " (2)", " (3)" ... instead.
// "" when the folder cannot be made (the user is told).
QString CloudDownloadTarget(CStartPageServices* services, const QString& name, QWidget* parent);

// A file name in folder that no file has yet, made from name.
QString UnusedFileName(const QString& folder, const QString& name);

// The worker's part: the download of job.id into job.path with the worker's own store.
void RunCloudDownload(CTransferJob& job);

// Tells the user how a download ended unless it succeeded ("Download cancelled." for a cancelled
// one); true when it succeeded.
bool ReportCloudDownload(const CTransferJob& job, QWidget* parent);
