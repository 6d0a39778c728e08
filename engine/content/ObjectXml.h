#pragma once
// Internal to the engine: page objects as XML for the edit clipboard.
//
// <PageObject version="1" kind="image|path">
//   <Placement a= b= c= d= e= f=/>                  the CTM
//   <State fill= fillSpace= stroke= strokeSpace= lineWidth= lineCap= lineJoin= miterLimit=
//          dash= dashPhase= fillAlpha= strokeAlpha= blend=/>
//   <Clip path= evenOdd=/> …                         clipping of this object alone, page space
//   <Path path= paint=/>   or   <Image file=/>
// </PageObject>
// Paths are written as operators and numbers ("m 0 0 l 10 0 c … h r x y w h"). Colours are
// written in the device space they were set in, other colour spaces as RGB, patterns as grey;
// soft masks and marked content are not carried. The picture is a file next to the XML.
#include "engine/content/ContentState.h"

class IPD_XmlElement;

namespace orvend::engine::content {

// Null for kinds other than image and path, or when the picture cannot be written.
IPD_XmlElement* ExportObjectXml(const ObjectData& object, const char* imagePath);

}  // namespace orvend::engine::content
