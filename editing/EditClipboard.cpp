/*
 * Exchanges page objects and plain text with the system clipboard. Copying an object has the
 * engine write its XML, naming a picture file in a temporary folder that later copies reuse, and
 * then publishes the bytes; reading checks format and size before the engine parses them. The
 * copied flag is set at the very end of a successful copy, and reading depends on it.
 */
#include "editing/EditClipboard.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

#include "engine/EngineRef.h"
#include "engine/IPD_PageObject.h"
#include "engine/IPD_XmlElement.h"

const char* const CEditClipboard::kObjectFormat = "application/x-orvendpdf-xml";

CEditClipboard::CEditClipboard() = default;
CEditClipboard::~CEditClipboard() = default;

bool CEditClipboard::EnsureFolder()
{
    if (m_folder && m_folder->isValid())
        return true;
    m_folder =
        std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("orvendpdf-edit-XXXXXX")));
    // Dropping the failed folder lets the next copy try again and keeps ImageFolder from returning
    // its path.
    if (!m_folder->isValid()) {
        m_folder.reset();
        return false;
    }
    // mkdtemp makes it for the user alone already; said once more so that no umask or platform
    // difference can open it to others.
    QFile::setPermissions(m_folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

QString CEditClipboard::ImageFolder() const
{
    return m_folder ? m_folder->path() : QString();
}

bool CEditClipboard::PutObject(IPD_PageObject* object)
{
    if (!object || !EnsureFolder())
        return false;
    // Every copy gets a picture file of its own: an earlier copy's XML may still be pasted.
    const QString picture = QDir(m_folder->path()).filePath(QStringLiteral("ImgObj%1").arg(++m_pictures));
    EngineRef<IPD_XmlElement> xml(object->ExportXml(QFile::encodeName(picture).constData()));
    if (!xml)
        return false;
    // Called first without a buffer to learn the size, then again to fill one. A differing count
    // ends the copy before the clipboard is touched, so its former content stays.
    const int size = xml->OutputToBuffer(nullptr, -1);
    if (size <= 0)
        return false;
    QByteArray bytes(size, '\0');
    if (xml->OutputToBuffer(bytes.data(), size) != size)
        return false;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kObjectFormat), bytes);
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    m_copied = true;
    return true;
}

IPD_XmlElement* CEditClipboard::ReadObject() const
{
    if (!m_copied)
        return nullptr;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QString format = QString::fromLatin1(kObjectFormat);
    if (!data || !data->hasFormat(format))
        return nullptr;
    const QByteArray bytes = data->data(format);
    // The limit itself, 33554432 bytes, still passes, and it keeps the cast to int below in range.
    if (bytes.isEmpty() || bytes.size() > kMaxXmlBytes)
        return nullptr;
    return PDSDK_ParseXmlFromBuf(bytes.constData(), static_cast<int>(bytes.size()));
}

void CEditClipboard::PutText(const QString& text)
{
    if (text.isEmpty())
        QGuiApplication::clipboard()->clear();
    else
        QGuiApplication::clipboard()->setText(text);
}

QString CEditClipboard::Text()
{
    return QGuiApplication::clipboard()->text();
}
