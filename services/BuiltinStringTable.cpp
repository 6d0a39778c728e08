#include "services/BuiltinStringTable.h"

#include <QFile>

#include <QByteArrayView>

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
    // The texts take fewer bytes than the lines they are written on.
    table.m_texts.Reserve(static_cast<size_t>(utf8.count('\n') + 1), static_cast<size_t>(utf8.size()));
    const QByteArrayView all(utf8);
    for (qsizetype start = 0; start <= all.size();) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        QByteArrayView line = all.sliced(start, end - start);
        start = end + 1;
        const qsizetype tab = line.indexOf('\t');
        bool ok = false;
        const unsigned id = tab > 0 ? line.first(tab).toUInt(&ok) : 0;
        if (!ok)
            continue;
        QByteArrayView text = line.sliced(tab + 1);
        if (text.endsWith('\r'))
            text.chop(1);
        table.m_texts.Add(id, DecodeEscapes(QString::fromUtf8(text)));
    }
    table.m_texts.Finish();
    return table;
}
