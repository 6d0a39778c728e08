/*
 * Binds the box handler to square annotations without changing its behaviour.
 */
#include "annotations/handlers/AnnotRectHandler.h"

#include "engine/IPD_Annot.h"

CAnnotRectHandler::CAnnotRectHandler(const CAnnotServices& services)
    : CAnnotBoxHandler(services, PD_ANNOT_SQUARE, "Annot_Rect")
{
}
