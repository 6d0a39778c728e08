#pragma once
// A download that makes a new file and never replaces one: the body goes into a file of random
// name beside the target, which takes the target's name only when whole and only when no file
// has that name. Nothing is left behind on failure or cancel.
#include <QString>

#include "services/HttpClient.h"

class ITransferObserver;

// header: one header line or empty. True when target was written.
bool DownloadToNewFile(const QString& url, const QString& header, const QString& target, ITransferObserver* observer,
                       HttpRedirects redirects = HttpRedirects::kFollow);
