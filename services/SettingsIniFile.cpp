#include "services/SettingsIniFile.h"

#include <QList>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Section paths and value names compare ignoring case; the hash keys are their case-folded form.
QString Folded(const QString& name)
{
    return name.toCaseFolded();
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

// A line is read as UTF-8 when it is valid UTF-8, else as Latin-1 (a file edited by hand in
// another encoding), so that no byte turns into U+FFFD.
QString DecodeLine(QByteArrayView raw)
{
    const bool ascii = std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return QString::fromLatin1(raw);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(raw);
    return decoder.hasError() ? QString::fromLatin1(raw) : text;
}

bool IsComment(const QString& trimmed)
{
    return trimmed.startsWith(u';') || trimmed.startsWith(u'#');
}

QByteArray FormatLine(const QString& name, const SettingsValue& value)
{
    return (Quote(name) + u'=' + FormatValue(value)).toUtf8();
}

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

}  // namespace

bool SettingsValue::operator==(const SettingsValue& other) const
{
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::String: return text == other.text;
    case Kind::Int: return number == other.number;
    case Kind::Binary: return bytes == other.bytes;
    }
    return false;
}

QString CSettingsIniFile::NormaliseSection(const QString& section)
{
    return section.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

CSettingsIniFile CSettingsIniFile::Parse(const QByteArray& bytes)
{
    CSettingsIniFile file;
    // UTF-16 and UTF-32 text and binary data hold NUL bytes; no settings line ever does.
    if (bytes.contains('\0')) {
        file.m_unreadable = true;
        return file;
    }
    QByteArrayView rest(bytes);
    if (rest.startsWith(kUtf8Bom))
        rest = rest.sliced(kUtf8Bom.size());
    Section* current = nullptr;
    bool sawSection = false;
    bool sawOther = false;
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView raw = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        const QString trimmed = DecodeLine(raw).trimmed();
        if (trimmed.isEmpty())
            continue;
        if (trimmed.startsWith(u'['))
            sawSection = true;
        else if (!IsComment(trimmed))
            sawOther = true;
        file.ParseLine(raw.toByteArray(), trimmed, current);
    }
    file.m_unreadable = !sawSection && sawOther;
    return file;
}

void CSettingsIniFile::ParseLine(const QByteArray& raw, const QString& trimmed, Section*& current)
{
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.lastIndexOf(u']');
        const QString path = NormaliseSection(trimmed.mid(1, close < 0 ? -1 : close - 1));
        if (path.isEmpty()) {
            // A header without a name: it and its lines are kept as they stand, out of sight.
            m_sections.push_back(Section{QString(), raw, {}, {}});
            current = &m_sections.back();
            return;
        }
        current = &SectionFor(path);
        if (current->rawHeader.isEmpty())
            current->rawHeader = raw;
        return;
    }
    Line line;
    line.raw = raw;
    qsizetype pos = 0;
    const bool named = current && !current->path.isEmpty() && !IsComment(trimmed) && Unquote(trimmed, pos, line.name) &&
        pos < trimmed.size() && trimmed.at(pos) == u'=';
    line.isValue = named && ParseValue(trimmed.mid(pos + 1).trimmed(), line.value);
    std::vector<Line>* lines = current ? &current->lines : nullptr;
    if (!line.isValue) {
        if (lines)
            lines->push_back(std::move(line));
        else
            m_preamble.push_back(raw);
        return;
    }
    // A name written twice: the later line counts, in the place of the first.
    const QString key = Folded(line.name);
    const auto found = current->valueIndex.constFind(key);
    if (found != current->valueIndex.constEnd()) {
        Line& earlier = current->lines[*found];
        earlier.value = std::move(line.value);
        earlier.raw = std::move(line.raw);
        return;
    }
    current->valueIndex.insert(key, current->lines.size());
    current->lines.push_back(std::move(line));
}

QByteArray CSettingsIniFile::Serialise() const
{
    QByteArray out;
    for (const QByteArray& raw : m_preamble)
        out += raw + '\n';
    for (const Section& section : m_sections) {
        out += section.rawHeader.isEmpty() ? (u'[' + section.path + u']').toUtf8() : section.rawHeader;
        out += '\n';
        for (const Line& line : section.lines) {
            out += line.raw.isEmpty() ? FormatLine(line.name, line.value) : line.raw;
            out += '\n';
        }
        out += '\n';
    }
    return out;
}

CSettingsIniFile::Section* CSettingsIniFile::FindSection(const QString& normalised)
{
    if (normalised.isEmpty())
        return nullptr;
    const auto found = m_sectionIndex.constFind(Folded(normalised));
    return found == m_sectionIndex.constEnd() ? nullptr : &m_sections[*found];
}

const CSettingsIniFile::Section* CSettingsIniFile::FindSection(const QString& normalised) const
{
    return const_cast<CSettingsIniFile*>(this)->FindSection(normalised);
}

CSettingsIniFile::Section& CSettingsIniFile::SectionFor(const QString& normalised)
{
    if (Section* found = FindSection(normalised))
        return *found;
    m_sectionIndex.insert(Folded(normalised), m_sections.size());
    m_sections.push_back(Section{normalised, {}, {}, {}});
    return m_sections.back();
}

void CSettingsIniFile::ReindexSections()
{
    m_sectionIndex.clear();
    for (size_t i = 0; i < m_sections.size(); ++i) {
        if (!m_sections[i].path.isEmpty())
            m_sectionIndex.insert(Folded(m_sections[i].path), i);
    }
}

void CSettingsIniFile::ReindexValues(Section& section)
{
    section.valueIndex.clear();
    for (size_t i = 0; i < section.lines.size(); ++i) {
        if (section.lines[i].isValue)
            section.valueIndex.insert(Folded(section.lines[i].name), i);
    }
}

const SettingsValue* CSettingsIniFile::Find(const QString& section, const QString& name) const
{
    const Section* found = FindSection(NormaliseSection(section));
    if (!found)
        return nullptr;
    const auto line = found->valueIndex.constFind(Folded(name));
    return line == found->valueIndex.constEnd() ? nullptr : &found->lines[*line].value;
}

bool CSettingsIniFile::Set(const QString& section, const QString& name, const SettingsValue& value)
{
    const QString path = NormaliseSection(section);
    if (path.isEmpty())
        return false;
    Section& target = SectionFor(path);
    const QString key = Folded(name);
    const auto found = target.valueIndex.constFind(key);
    if (found != target.valueIndex.constEnd()) {
        Line& existing = target.lines[*found];
        if (existing.value == value)
            return false;
        existing.value = value;
        existing.raw.clear();
        return true;
    }
    target.valueIndex.insert(key, target.lines.size());
    target.lines.push_back(Line{true, name, value, {}});
    return true;
}

bool CSettingsIniFile::SetInt(const QString& section, const QString& name, int32_t value)
{
    SettingsValue stored;
    stored.kind = SettingsValue::Kind::Int;
    stored.number = value;
    return Set(section, name, stored);
}

bool CSettingsIniFile::SetString(const QString& section, const QString& name, const QString& value)
{
    SettingsValue stored;
    stored.kind = SettingsValue::Kind::String;
    stored.text = value;
    return Set(section, name, stored);
}

bool CSettingsIniFile::RemoveValue(const QString& section, const QString& name)
{
    Section* found = FindSection(NormaliseSection(section));
    if (!found)
        return false;
    const auto line = found->valueIndex.constFind(Folded(name));
    if (line == found->valueIndex.constEnd())
        return false;
    found->lines.erase(found->lines.begin() + static_cast<std::ptrdiff_t>(*line));
    ReindexValues(*found);
    return true;
}

bool CSettingsIniFile::RemoveTree(const QString& section)
{
    const QString path = NormaliseSection(section);
    if (path.isEmpty())
        return false;
    const auto before = m_sections.size();
    std::erase_if(m_sections, [&](const Section& s) {
        return !s.path.isEmpty() && (s.path.compare(path, Qt::CaseInsensitive) == 0 || IsBelow(s.path, path));
    });
    if (m_sections.size() == before)
        return false;
    ReindexSections();
    return true;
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
    if (FindSection(path))
        return true;
    return std::any_of(m_sections.begin(), m_sections.end(), [&](const Section& s) { return IsBelow(s.path, path); });
}

QStringList CSettingsIniFile::ChildSections(const QString& section) const
{
    const QString path = NormaliseSection(section);
    QStringList children;
    if (path.isEmpty())
        return children;
    QSet<QString> known;
    for (const Section& s : m_sections) {
        if (!IsBelow(s.path, path))
            continue;
        const QString child = s.path.mid(path.size() + 1).section(u'\\', 0, 0);
        const QString key = Folded(child);
        if (!known.contains(key)) {
            known.insert(key);
            children << child;
        }
    }
    std::sort(children.begin(), children.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return children;
}

QStringList CSettingsIniFile::ValueNames(const QString& section) const
{
    QStringList names;
    if (const Section* found = FindSection(NormaliseSection(section))) {
        for (const Line& line : found->lines) {
            if (line.isValue)
                names << line.name;
        }
    }
    return names;
}

int CSettingsIniFile::FindListEntry(const QString& list, const QString& name, const QString& text) const
{
    const QString path = NormaliseSection(list);
    const int count = static_cast<int>(ChildSections(path).size());
    for (int index = 0; index < count; ++index) {
        const SettingsValue* value = Find(path + u'\\' + QString::number(index + 1), name);
        if (value && value->kind == SettingsValue::Kind::String && value->text == text)
            return index;
    }
    return -1;
}

void CSettingsIniFile::InsertListEntryOnTop(const QString& list)
{
    const QString path = NormaliseSection(list);
    if (path.isEmpty())
        return;
    const int count = static_cast<int>(ChildSections(path).size());
    for (int number = count; number >= 1; --number)
        MoveValues(path + u'\\' + QString::number(number), path + u'\\' + QString::number(number + 1));
    SectionFor(path + QStringLiteral("\\1"));
}

void CSettingsIniFile::MoveValues(const QString& from, const QString& to)
{
    Section* source = FindSection(from);
    std::vector<Line> moved;
    if (source) {
        for (Line& line : source->lines) {
            if (line.isValue)
                moved.push_back(std::move(line));
        }
        std::erase_if(source->lines, [](const Line& line) { return line.isValue; });
        source->valueIndex.clear();
    }
    Section& target = SectionFor(to);  // may move the sections: source is not used after this
    std::erase_if(target.lines, [](const Line& line) { return line.isValue; });
    for (Line& line : moved)
        target.lines.push_back(std::move(line));
    ReindexValues(target);
}
