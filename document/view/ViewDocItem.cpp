/*
 * Checks the type name before casting, since void* carries no type.
 */
#include "document/view/ViewDocItem.h"

#include "engine/IPD_Annot.h"

int CViewDocItem::GetId()
{
    if (m_typeName != QLatin1String("Annot") || !m_object)
        return 0;
    return static_cast<IPD_Annot*>(m_object)->GetId();
}
