#include "services/ViewHistoryList.h"

#include "services/AppSettings.h"
#include "services/SettingsIniFile.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

const QString kHistorySection = QStringLiteral("History");

QString RecordSection(int number)
{
    return QStringLiteral("History\\%1").arg(number);
}

}  // namespace

void CViewHistoryList::Add(const CViewHistoryItem& record)
{
    const auto same = std::find_if(m_items.begin(), m_items.end(),
                                   [&](const auto& item) { return item->filePath == record.filePath; });
    if (same != m_items.end())
        m_items.erase(same);
    m_items.insert(m_items.begin(), std::make_unique<CViewHistoryItem>(record));
}

CViewHistoryItem* CViewHistoryList::Find(const QString& path) const
{
    for (const auto& item : m_items) {
        if (item->filePath == path)
            return item.get();
    }
    return nullptr;
}

void CViewHistoryList::Clear()
{
    m_items.clear();
}

void CViewHistoryList::Load()
{
    Clear();
    CAppSettings settings;
    const int count = std::min(settings.GetSubKeyCount(kHistorySection), kMaxStoredRecords);
    // Records are read by number: a missing number reads as an empty path and is skipped.
    for (int number = 1; number <= count; ++number) {
        const QString section = RecordSection(number);
        CViewHistoryItem item;
        item.filePath = settings.GetString(section, QStringLiteral("FilePath"));
        if (item.filePath.isEmpty())
            continue;
        item.page = settings.GetInt(section, QStringLiteral("Page"), -1);
        item.showMode = settings.GetInt(section, QStringLiteral("ShowMode"), 0);
        item.facing = settings.GetInt(section, QStringLiteral("Facing"), 1);
        item.posX = ParsePosition(settings.GetString(section, QStringLiteral("PosX"), QStringLiteral("0")));
        item.posY = ParsePosition(settings.GetString(section, QStringLiteral("PosY"), QStringLiteral("0")));
        item.scale = ParsePosition(settings.GetString(section, QStringLiteral("Scale"), QStringLiteral("100")));
        m_items.push_back(std::make_unique<CViewHistoryItem>(item));
    }
}

bool CViewHistoryList::Save() const
{
    // One write for the whole history: a crash or a second process never sees half of it.
    return CAppSettings().WriteAll([this](CSettingsIniFile& contents) {
        contents.RemoveTree(kHistorySection);
        const int count = std::min(Count(), kMaxStoredRecords);
        for (int index = 0; index < count; ++index) {
            const CViewHistoryItem& item = At(index);
            const QString section = RecordSection(index + 1);
            contents.SetString(section, QStringLiteral("FilePath"), item.filePath);
            contents.SetInt(section, QStringLiteral("Page"), item.page);
            contents.SetInt(section, QStringLiteral("ShowMode"), item.showMode);
            contents.SetInt(section, QStringLiteral("Facing"), item.facing);
            contents.SetString(section, QStringLiteral("PosX"), FormatPosition(item.posX));
            contents.SetString(section, QStringLiteral("PosY"), FormatPosition(item.posY));
            contents.SetString(section, QStringLiteral("Scale"), FormatPosition(item.scale));
        }
    });
}

QString CViewHistoryList::FormatPosition(float value)
{
    // QString::number always uses '.', unlike printf under a comma-decimal LC_NUMERIC.
    return QString::number(static_cast<double>(value), 'f', 6);
}

float CViewHistoryList::ParsePosition(const QString& text)
{
    // The leading decimal number, as the C run-time's conversion reads it, but independent of
    // the process locale.
    QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.startsWith('+'))
        bytes.remove(0, 1);
    double value = 0.0;
    const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0f;
    return static_cast<float>(value);
}
