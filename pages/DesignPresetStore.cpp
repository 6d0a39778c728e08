#include "pages/DesignPresetStore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

#include "engine/IPD_XmlElement.h"

namespace {

const char* FolderOf(int kind)
{
    switch (kind) {
    case 0: return "Background";
    case 1: return "Watermark";
    case 2: return "HeaderFooter";
    default: return "BatesNumbering";
    }
}

}  // namespace

CDesignPresetStore::CDesignPresetStore(int kind)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty())
        m_folder = data + QStringLiteral("/OrvendPDF/PageDesign/") + QLatin1String(FolderOf(kind));
}

QList<DesignPreset> CDesignPresetStore::List() const
{
    QList<DesignPreset> presets;
    if (m_folder.isEmpty())
        return presets;
    const QFileInfoList files = QDir(m_folder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files)
        presets.append({file.completeBaseName(), file.absoluteFilePath()});
    return presets;
}

bool CDesignPresetStore::IsValidName(const QString& name)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|]"));
    if (name.isEmpty() || name.size() > 100 || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(forbidden);
}

QString CDesignPresetStore::Save(const QString& name, IPD_XmlElement* element) const
{
    if (m_folder.isEmpty() || !element || !IsValidName(name) || !QDir().mkpath(m_folder))
        return {};
    const int size = element->OutputToBuffer(nullptr, -1);
    if (size <= 0)
        return {};
    QByteArray bytes(size, '\0');
    element->OutputToBuffer(bytes.data(), size);
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    const QString path = m_folder + QLatin1Char('/') + name + QStringLiteral(".xml");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {};
    return path;
}

IPD_XmlElement* CDesignPresetStore::Load(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.read(4 * 1024 * 1024);  // a preset is a few hundred bytes
    if (bytes.isEmpty())
        return nullptr;
    return PDSDK_ParseXmlFromBuf(bytes.constData(), static_cast<int>(bytes.size()));
}

bool CDesignPresetStore::Remove(const QString& path)
{
    return !path.isEmpty() && QFile::remove(path);
}
