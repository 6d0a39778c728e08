#pragma once
// A real orvend-service on loopback whose operator offers a release: release.ini and the installer
// in its updates folder. The program is pointed at it through ORVEND_SERVICE_ADDRESS.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

class CUpdateService {
public:
    CUpdateService();
    ~CUpdateService();
    bool Start();
    int Port() const { return m_port; }
    QString Site() const;
    // Offers version with an installer of these bytes under name (notes "0" and "6").
    void Offer(const QString& version, const QByteArray& installer, const QString& name = QStringLiteral("setup.bin"),
               const QString& notes0 = QString(), const QString& notes6 = QString());
    // Offers version with notes in several languages: "id=text" lines of the description.
    void OfferNotes(const QString& version, const QByteArray& installer, const QStringList& notes);
    // Rewrites the offered installer's bytes (a tampered file on the server).
    void ReplaceInstaller(const QByteArray& bytes, const QString& name = QStringLiteral("setup.bin"));
    QString Folder() const { return m_folder; }

private:
    QString m_folder;
    QProcess m_process;
    int m_port = 0;
};

// Bytes that are not all alike, so that a changed byte changes the digest.
QByteArray PatternBytes(int size, char seed = 0);
