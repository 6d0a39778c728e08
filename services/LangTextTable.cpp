#include "services/LangTextTable.h"

#include "services/LangService.h"
#include "engine/IPD_XmlElement.h"

#include <cstring>

namespace {

// The number an item's "id" attribute names, when it is written as QString::number writes one:
// the only ids a look-up by number finds.
bool ParseId(const char* text, unsigned* id)
{
    bool ok = false;
    const QByteArray written(text);
    *id = written.toUInt(&ok);
    return ok && QByteArray::number(*id) == written;
}

}  // namespace

CLangTextTable CLangTextTable::FromXml(IPD_XmlElement* root)
{
    CLangTextTable table;
    const int count = root ? root->CountChildren() : 0;
    for (int i = 0; i < count; ++i) {
        IPD_XmlElement* section = root->GetChild(i);
        if (!section || FindXmlChildByTag(root, section->GetTag()) != section)
            continue;  // a later section of a tag met before: look-ups find the first
        table.m_sections.push_back(Section{QByteArray(section->GetTag()), CTextTable()});
        AddItems(FindXmlChildByTag(section, "Strings"), table.m_sections.back().texts);
    }
    table.m_sections.shrink_to_fit();
    return table;
}

void CLangTextTable::AddItems(IPD_XmlElement* group, CTextTable& texts)
{
    const int count = group ? group->CountChildren() : 0;
    size_t bytes = 0;
    for (int i = 0; i < count; ++i) {
        if (IPD_XmlElement* item = group->GetChild(i))
            bytes += std::strlen(item->GetAttrString("text"));
    }
    // Unescaping only shortens a text: the bytes of the attributes are room enough.
    texts.Reserve(static_cast<size_t>(count), bytes);
    for (int i = 0; i < count; ++i) {
        IPD_XmlElement* item = group->GetChild(i);
        unsigned id = 0;
        if (item && ParseId(item->GetAttrString("id"), &id))
            texts.Add(id, UnescapeLangText(QString::fromUtf8(item->GetAttrString("text"))));
    }
    texts.Finish();
}

QString CLangTextTable::Text(const char* section, unsigned id) const
{
    for (const Section& candidate : m_sections) {
        if (qstricmp(candidate.tag.constData(), section) == 0)
            return candidate.texts.Text(id);
    }
    return QString();
}
