/*
 * Runs ellipse annotations through the shared box handler and adds nothing itself.
 */
#include "annotations/handlers/AnnotEllipseHandler.h"

#include "engine/IPD_Annot.h"

CAnnotEllipseHandler::CAnnotEllipseHandler(const CAnnotServices& services)
    : CAnnotBoxHandler(services, PD_ANNOT_CIRCLE, "Annot_Ellipse")
{
}
