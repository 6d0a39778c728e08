#include "service/SlideFit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace SlideFit {

namespace {

const double kEmuPerPoint = 12700;
// Sizes closer than this (points) are one: the import rounds the page's size to its own units.
const double kSameSize = 1;

long long Emu(double points) { return std::llround(points * kEmuPerPoint); }

void SetPoint(pugi::xml_node frame, const char* name, const char* x, const char* y, long long xValue, long long yValue) {
    pugi::xml_node node = frame.append_child(name);
    node.append_attribute(x) = xValue;
    node.append_attribute(y) = yValue;
}

// The text's sizes and spacing and the lines' widths scaled as the group scales its shapes: a
// group scales the place and size of what it holds, not the size of the letters in it nor the
// width its lines are drawn in (a table's rules and a chart's strokes stood out thicker).
void ScaleTextAndLines(pugi::xml_node group, double scale) {
    for (pugi::xpath_node found : group.select_nodes(".//a:rPr | .//a:endParaRPr | .//a:defRPr")) {
        pugi::xml_node props = found.node();
        if (pugi::xml_attribute size = props.attribute("sz"))
            size = std::max(100, static_cast<int>(std::floor(size.as_double() * scale)));
        if (pugi::xml_attribute spacing = props.attribute("spc"))
            spacing = static_cast<int>(std::lround(spacing.as_double() * scale));
    }
    for (pugi::xpath_node found : group.select_nodes(".//a:ln[@w]")) {
        pugi::xml_attribute width = found.node().attribute("w");
        width = std::llround(width.as_double() * scale);
    }
    for (pugi::xpath_node found : group.select_nodes(".//a:bodyPr"))
        for (const char* inset : {"lIns", "tIns", "rIns", "bIns"})
            if (pugi::xml_attribute attribute = found.node().attribute(inset))
                attribute = std::llround(attribute.as_double() * scale);
}

// The highest shape id on the slide, so that the group's is its own.
unsigned HighestId(const pugi::xml_document& slide) {
    unsigned highest = 0;
    for (pugi::xpath_node found : slide.select_nodes("//p:cNvPr")) highest = std::max(highest, found.node().attribute("id").as_uint());
    return highest;
}

} // namespace

Size DeckSize(const pugi::xml_document& presentation) {
    pugi::xml_node size = presentation.child("p:presentation").child("p:sldSz");
    return {size.attribute("cx").as_double() / kEmuPerPoint, size.attribute("cy").as_double() / kEmuPerPoint};
}

bool FitPage(pugi::xml_document& slide, Size pageSize, Size deckSize) {
    pugi::xml_node tree = slide.child("p:sld").child("p:cSld").child("p:spTree");
    if (!tree || pageSize.width <= 0 || pageSize.height <= 0 || deckSize.width <= 0 || deckSize.height <= 0 ||
        (std::abs(pageSize.width - deckSize.width) < kSameSize && std::abs(pageSize.height - deckSize.height) < kSameSize))
        return false;
    std::vector<pugi::xml_node> shapes;
    for (pugi::xml_node child : tree.children())
        if (std::strcmp(child.name(), "p:nvGrpSpPr") != 0 && std::strcmp(child.name(), "p:grpSpPr") != 0 &&
            std::strcmp(child.name(), "p:extLst") != 0)
            shapes.push_back(child);
    if (shapes.empty()) return false;

    const double scale = std::min(deckSize.width / pageSize.width, deckSize.height / pageSize.height);
    const double width = pageSize.width * scale, height = pageSize.height * scale;
    pugi::xml_node group = tree.insert_child_before("p:grpSp", shapes.front());
    pugi::xml_node names = group.append_child("p:nvGrpSpPr");
    pugi::xml_node name = names.append_child("p:cNvPr");
    name.append_attribute("id") = HighestId(slide) + 1;
    name.append_attribute("name") = "";
    names.append_child("p:cNvGrpSpPr");
    names.append_child("p:nvPr");
    pugi::xml_node frame = group.append_child("p:grpSpPr").append_child("a:xfrm");
    SetPoint(frame, "a:off", "x", "y", Emu((deckSize.width - width) / 2), Emu((deckSize.height - height) / 2));
    SetPoint(frame, "a:ext", "cx", "cy", Emu(width), Emu(height));
    SetPoint(frame, "a:chOff", "x", "y", 0, 0);
    SetPoint(frame, "a:chExt", "cx", "cy", Emu(pageSize.width), Emu(pageSize.height));
    for (pugi::xml_node shape : shapes) group.append_move(shape);
    ScaleTextAndLines(group, scale);
    return true;
}

} // namespace SlideFit
