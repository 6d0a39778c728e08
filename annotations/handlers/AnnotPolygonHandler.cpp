/*
 * Sets up the shared vertex handler for closed outlines and lets keys through only while the
 * document has a current page.
 */
#include "annotations/handlers/AnnotPolygonHandler.h"

#include "contracts/IDocument.h"
#include "engine/IPD_Annot.h"

CAnnotPolygonHandler::CAnnotPolygonHandler(const CAnnotServices& services)
    : CAnnotVertexHandler(services, PD_ANNOT_POLYGON, "Annot_Polygon", true)
{
}

int CAnnotPolygonHandler::OnKeyDown(IDocument* document, IDocItem* item, unsigned key, unsigned flags)
{
    if (!document || !document->GetCurrentPage(nullptr))
        return 0;
    return CAnnotVertexHandler::OnKeyDown(document, item, key, flags);
}
