#include "services/BuiltinStringTable.h"

#include <QFile>

#include <algorithm>

// Resources of a static library are registered explicitly (the linker would drop them).
static void RegisterBuiltinStringResource()
{
    Q_INIT_RESOURCE(builtin_strings);
}

namespace {

QString DecodeEscapes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text.at(++i);
        switch (next.unicode()) {
        case 't': out += u'\t'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case '\\': out += u'\\'; break;
        default: out += c; out += next;
        }
    }
    return out;
}

}  // namespace

const CBuiltinStringTable& CBuiltinStringTable::Instance()
{
    static const CBuiltinStringTable table = [] {
        RegisterBuiltinStringResource();
        QFile file(QStringLiteral(":/orvendpdf/strings/builtin_zh_cn.tsv"));
        file.open(QIODevice::ReadOnly);
        return FromTsv(file.readAll());
    }();
    return table;
}

CBuiltinStringTable CBuiltinStringTable::FromTsv(const QByteArray& utf8)
{
    CBuiltinStringTable table;
    for (const QString& line : QString::fromUtf8(utf8).split(u'\n')) {
        const qsizetype tab = line.indexOf(u'\t');
        bool ok = false;
        const unsigned id = line.left(tab).toUInt(&ok);
        if (tab <= 0 || !ok)
            continue;
        QString text = line.mid(tab + 1);
        if (text.endsWith(u'\r'))
            text.chop(1);
        table.m_texts[id] = DecodeEscapes(text);
    }
    return table;
}

QString CBuiltinStringTable::Text(unsigned id) const
{
    const auto found = m_texts.find(id);
    return found == m_texts.end() ? QString() : found->second;
}

std::vector<unsigned> CBuiltinStringTable::Ids() const
{
    std::vector<unsigned> ids;
    ids.reserve(m_texts.size());
    for (const auto& entry : m_texts)
        ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    return ids;
}
