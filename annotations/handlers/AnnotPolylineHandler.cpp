/*
 * Sets up the shared vertex handler so that the outline stays open.
 */
#include "annotations/handlers/AnnotPolylineHandler.h"

#include "engine/IPD_Annot.h"

CAnnotPolylineHandler::CAnnotPolylineHandler(const CAnnotServices& services)
    : CAnnotVertexHandler(services, PD_ANNOT_POLYLINE, "Annot_Polyline", false)
{
    m_tellsFillKindColor = true;
}
