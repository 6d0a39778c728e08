#include "app/services/SettingsIniFile.h"

#include <QList>

#include <algorithm>

namespace {

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsBelow(const QString& path, const QString& ancestor)
{
    return path.size() > ancestor.size() && path.at(ancestor.size()) == u'\\' &&
        path.startsWith(ancestor, Qt::CaseInsensitive);
}

QString Quote(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default: out += c;
        }
    }
    return out + u'"';
}

// Reads a quoted text starting at pos (on the opening quote); pos ends after the closing one.
bool Unquote(const QString& line, qsizetype& pos, QString& out)
{
    if (pos >= line.size() || line.at(pos) != u'"')
        return false;
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line.at(pos);
        if (c == u'"') {
            ++pos;
            return true;
        }
        if (c != u'\\' || pos + 1 >= line.size()) {
            out += c;
            continue;
        }
        const QChar next = line.at(++pos);
        switch (next.unicode()) {
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        default: out += next;  // \\ and \" and anything else stand for the character itself
        }
    }
    return false;
}

QString FormatValue(const SettingsValue& value)
{
    switch (value.kind) {
    case SettingsValue::Kind::Int:
        return QStringLiteral("dword:%1").arg(static_cast<uint32_t>(value.number), 8, 16, QChar(u'0'));
    case SettingsValue::Kind::Binary: {
        QStringList bytes;
        for (char b : value.bytes)
            bytes << QStringLiteral("%1").arg(static_cast<unsigned char>(b), 2, 16, QChar(u'0'));
        return QStringLiteral("hex:") + bytes.join(u',');
    }
    case SettingsValue::Kind::String: break;
    }
    return Quote(value.text);
}

bool ParseValue(const QString& text, SettingsValue& value)
{
    if (text.startsWith(u'"')) {
        qsizetype pos = 0;
        value.kind = SettingsValue::Kind::String;
        return Unquote(text, pos, value.text);
    }
    if (text.startsWith(QStringLiteral("dword:"))) {
        bool ok = false;
        const uint32_t number = text.mid(6).trimmed().toUInt(&ok, 16);
        value.kind = SettingsValue::Kind::Int;
        value.number = static_cast<int32_t>(number);
        return ok;
    }
    if (text.startsWith(QStringLiteral("hex:"))) {
        value.kind = SettingsValue::Kind::Binary;
        value.bytes.clear();
        const QString list = text.mid(4).trimmed();
        if (list.isEmpty())
            return true;
        for (const QString& part : list.split(u',')) {
            bool ok = false;
            const uint byte = part.trimmed().toUInt(&ok, 16);
            if (!ok || byte > 0xFF)
                return false;
            value.bytes.append(static_cast<char>(byte));
        }
        return true;
    }
    return false;
}

}  // namespace

QString CSettingsIniFile::NormaliseSection(const QString& section)
{
    return section.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

CSettingsIniFile CSettingsIniFile::Parse(const QByteArray& utf8)
{
    CSettingsIniFile file;
    QString currentPath;
    const QStringList lines = QString::fromUtf8(utf8).split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.lastIndexOf(u']');
            const QString path = NormaliseSection(line.mid(1, close < 0 ? -1 : close - 1));
            currentPath = path;
            if (!path.isEmpty())
                file.SectionFor(path);
            continue;
        }
        // A damaged line is dropped; the rest of the file still counts.
        qsizetype pos = 0;
        QString name;
        if (currentPath.isEmpty() || !Unquote(line, pos, name) || pos >= line.size() || line.at(pos) != u'=')
            continue;
        SettingsValue value;
        if (ParseValue(line.mid(pos + 1).trimmed(), value))
            file.Set(currentPath, name, value);
    }
    return file;
}

QByteArray CSettingsIniFile::Serialise() const
{
    QString out;
    for (const Section& section : m_sections) {
        out += u'[' + section.path + QStringLiteral("]\n");
        for (const auto& [name, value] : section.values)
            out += Quote(name) + u'=' + FormatValue(value) + u'\n';
        out += u'\n';
    }
    return out.toUtf8();
}

CSettingsIniFile::Section* CSettingsIniFile::FindSection(const QString& normalised)
{
    for (Section& section : m_sections) {
        if (SameName(section.path, normalised))
            return &section;
    }
    return nullptr;
}

const CSettingsIniFile::Section* CSettingsIniFile::FindSection(const QString& normalised) const
{
    return const_cast<CSettingsIniFile*>(this)->FindSection(normalised);
}

CSettingsIniFile::Section& CSettingsIniFile::SectionFor(const QString& normalised)
{
    if (Section* found = FindSection(normalised))
        return *found;
    m_sections.push_back(Section{normalised, {}});
    return m_sections.back();
}

const SettingsValue* CSettingsIniFile::Find(const QString& section, const QString& name) const
{
    const Section* found = FindSection(NormaliseSection(section));
    if (!found)
        return nullptr;
    for (const auto& [valueName, value] : found->values) {
        if (SameName(valueName, name))
            return &value;
    }
    return nullptr;
}

void CSettingsIniFile::Set(const QString& section, const QString& name, const SettingsValue& value)
{
    const QString path = NormaliseSection(section);
    if (path.isEmpty())
        return;
    Section& target = SectionFor(path);
    for (auto& [valueName, existing] : target.values) {
        if (SameName(valueName, name)) {
            existing = value;
            return;
        }
    }
    target.values.emplace_back(name, value);
}

void CSettingsIniFile::SetInt(const QString& section, const QString& name, int32_t value)
{
    SettingsValue stored;
    stored.kind = SettingsValue::Kind::Int;
    stored.number = value;
    Set(section, name, stored);
}

void CSettingsIniFile::SetString(const QString& section, const QString& name, const QString& value)
{
    SettingsValue stored;
    stored.kind = SettingsValue::Kind::String;
    stored.text = value;
    Set(section, name, stored);
}

bool CSettingsIniFile::RemoveValue(const QString& section, const QString& name)
{
    Section* found = FindSection(NormaliseSection(section));
    if (!found)
        return false;
    const auto before = found->values.size();
    std::erase_if(found->values, [&](const auto& entry) { return SameName(entry.first, name); });
    return found->values.size() != before;
}

bool CSettingsIniFile::RemoveTree(const QString& section)
{
    const QString path = NormaliseSection(section);
    if (path.isEmpty())
        return false;
    const auto before = m_sections.size();
    std::erase_if(m_sections, [&](const Section& s) { return SameName(s.path, path) || IsBelow(s.path, path); });
    return m_sections.size() != before;
}

bool CSettingsIniFile::AddSection(const QString& section)
{
    const QString path = NormaliseSection(section);
    if (path.isEmpty() || HasSection(path))
        return false;
    SectionFor(path);
    return true;
}

bool CSettingsIniFile::HasSection(const QString& section) const
{
    const QString path = NormaliseSection(section);
    if (path.isEmpty())
        return false;
    return std::any_of(m_sections.begin(), m_sections.end(),
                       [&](const Section& s) { return SameName(s.path, path) || IsBelow(s.path, path); });
}

QStringList CSettingsIniFile::ChildSections(const QString& section) const
{
    const QString path = NormaliseSection(section);
    QStringList children;
    if (path.isEmpty())
        return children;
    for (const Section& s : m_sections) {
        if (!IsBelow(s.path, path))
            continue;
        const QString child = s.path.mid(path.size() + 1).section(u'\\', 0, 0);
        const bool known =
            std::any_of(children.begin(), children.end(), [&](const QString& c) { return SameName(c, child); });
        if (!known)
            children << child;
    }
    std::sort(children.begin(), children.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return children;
}

QStringList CSettingsIniFile::ValueNames(const QString& section) const
{
    QStringList names;
    if (const Section* found = FindSection(NormaliseSection(section))) {
        for (const auto& entry : found->values)
            names << entry.first;
    }
    return names;
}
