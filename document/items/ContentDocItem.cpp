#include "document/items/ContentDocItem.h"

#include "engine/IPD_PageObject.h"

QString CContentDocItem::TypeNameOf(IPD_PageObject* object)
{
    if (object && object->IsImage())
        return QStringLiteral("ImgObj");
    if (object && object->IsPath())
        return QStringLiteral("PathObj");
    return QStringLiteral("PageObj");
}

QString CContentDocItem::GetTypeName()
{
    if (m_typeName.isEmpty())
        m_typeName = TypeNameOf(m_object);
    return m_typeName;
}

int CContentDocItem::GetId()
{
    const QString type = GetTypeName();
    if (type == QLatin1String("ImgObj"))
        return 1;
    return type == QLatin1String("PathObj") ? 2 : 0;
}
