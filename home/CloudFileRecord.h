#pragma once
// One cloud document as the web service listed it, and the helpers its fields need.
#include <QDateTime>
#include <QString>

struct CCloudFileRecord {
    QString objectKey;
    QString name;        // as the service sent it; see SafeCloudFileName before using it on disk
    QString md5;         // lower-case hexadecimal
    QString updateTime;  // "YYYY-MM-DD HH:MM:SS", local time
    QString id;
    QString size;        // display text, see CloudSizeText
};

// Whether the last cloud request failed, and why: no usable answer at all, or the service's
// refusal with its code and message.
struct CCloudFailure {
    bool failed = false;
    bool answered = false;
    int code = 0;
    QString message;
    // The service's code for "the access token has expired: refresh it".
    bool TokenExpired() const { return failed && answered && code == 1003; }
};

// "%.2f MB" from 1,048,576 bytes, "%.2f KB" from 1,024 bytes, else "1 KB".
QString CloudSizeText(qint64 bytes);

// "YYYY-MM-DD HH:MM:SS" as local time; an invalid value for a text without a blank.
QDateTime ParseCloudTime(const QString& text);

// A name that the service sent, made one safe file-name component: only the part after the last
// "/" or "\" is kept, characters that file systems refuse and control characters become "_",
// blanks and dots at the ends go; "", "." and ".." become "document.pdf".
QString SafeCloudFileName(const QString& name);

// The MD5 digest of the file's content as 32 lower-case hexadecimal digits, read in pieces; ""
// when the file cannot be read.
QString FileMd5Text(const QString& path);

// Whether an address the service handed out lies on the service's own site (same scheme, host
// and port as WebServiceSite(), which is https or loopback http).
bool IsOnServiceSite(const QString& address);
