#include "service/PptxFinish.h"

#include "engine/EngineRef.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_Paragraph.h"
#include "engine/IPD_TextPage.h"
#include "engine/PDSDK.h"
#include "engine/PDSDK_PagePictures.h"
#include "engine/PDSDK_TextWidth.h"
#include "service/ShownPage.h"
#include "service/SlideFit.h"
#include "service/WordFonts.h"

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace PptxFinish {

namespace {

const double kEmuPerPoint = 12700;
// A box's inner margin when the shape names none (0.1 inch).
const long long kDefaultInset = 91440;
// Closer setting beyond this share of the font size runs the letters into each other; a line that
// needs more is set smaller instead.
const double kMostCloser = 0.1;
// Nor is a line set at less than this share of its size: a box that narrow is none of a line's.
const double kLeastScale = 0.5;
// A page's pictures beyond this many are left as the import wrote them.
const int kMostPictures = 200;

PD_StandardFace StandardFace(const std::string& face) {
    if (face == "Arial") return PD_FACE_SANS;
    if (face == "Courier New") return PD_FACE_FIXED;
    return PD_FACE_SERIF;
}

size_t CodePoints(const std::string& text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

bool Flag(pugi::xml_node props, const char* name) {
    const char* value = props.attribute(name).value();
    return std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0;
}

pugi::xml_attribute Attribute(pugi::xml_node node, const char* name) {
    pugi::xml_attribute attribute = node.attribute(name);
    return attribute ? attribute : node.append_attribute(name);
}

// The run's Latin face, named as one every office suite has or matches in width.
std::string NameStandardFace(pugi::xml_node props) {
    pugi::xml_node latin = props.child("a:latin");
    if (!latin) {
        // The schema's order: the Latin face before the East Asian and the rest.
        pugi::xml_node before;
        for (const char* next : {"a:ea", "a:cs", "a:sym", "a:hlinkClick", "a:hlinkMouseOver", "a:rtl", "a:extLst"})
            if ((before = props.child(next))) break;
        latin = before ? props.insert_child_before("a:latin", before) : props.append_child("a:latin");
    }
    const std::string face = WordFonts::LatinFace(latin.attribute("typeface").value(), false);
    Attribute(latin, "typeface") = face.c_str();
    return face;
}

struct Run {
    pugi::xml_node props;
    double size = 18, spacing = 0;  // points
    double glyphs = 0;              // the width of its letters, points
    size_t letters = 0;
};

std::vector<Run> Runs(pugi::xml_node paragraph) {
    std::vector<Run> runs;
    for (pugi::xml_node node : paragraph.children("a:r")) {
        Run run;
        run.props = node.child("a:rPr") ? node.child("a:rPr") : node.prepend_child("a:rPr");
        const std::string text = node.child("a:t").text().get();
        run.size = run.props.attribute("sz").as_double(1800) / 100;
        run.spacing = run.props.attribute("spc").as_double(0) / 100;
        const std::string face = NameStandardFace(run.props);
        const float ems = PDSDK_StandardTextWidth(StandardFace(face), Flag(run.props, "b"), Flag(run.props, "i"), text.c_str());
        run.glyphs = std::max(0.0f, ems) * run.size;
        run.letters = CodePoints(text);
        runs.push_back(run);
    }
    return runs;
}

// Sets the paragraph's runs closer, then smaller, until the line is no wider than available.
bool FitParagraph(pugi::xml_node paragraph, double available) {
    std::vector<Run> runs = Runs(paragraph);
    double glyphs = 0, spacing = 0, smallest = 0;
    size_t letters = 0;
    for (const Run& run : runs) {
        glyphs += run.glyphs;
        spacing += run.spacing * static_cast<double>(run.letters);
        letters += run.letters;
        smallest = smallest > 0 ? std::min(smallest, run.size) : run.size;
    }
    const double excess = glyphs + spacing - available;
    if (letters == 0 || glyphs <= 0 || available <= 0 || excess <= 0.01) return false;
    double closer = excess / static_cast<double>(letters), scale = 1;
    if (closer > kMostCloser * smallest) {
        closer = kMostCloser * smallest;
        scale = std::max(kLeastScale, (available - spacing + closer * static_cast<double>(letters)) / glyphs);
    }
    for (Run& run : runs) {
        Attribute(run.props, "spc") = static_cast<int>(std::floor((run.spacing - closer) * 100));
        if (scale < 1) Attribute(run.props, "sz") = std::max(100, static_cast<int>(std::floor(run.size * scale * 100)));
    }
    return true;
}

ShownPage::Box BoxOf(pugi::xml_node frame) {
    ShownPage::Box box;
    box.left = static_cast<float>(frame.child("a:off").attribute("x").as_double() / kEmuPerPoint);
    box.top = static_cast<float>(frame.child("a:off").attribute("y").as_double() / kEmuPerPoint);
    box.right = box.left + static_cast<float>(frame.child("a:ext").attribute("cx").as_double() / kEmuPerPoint);
    box.bottom = box.top + static_cast<float>(frame.child("a:ext").attribute("cy").as_double() / kEmuPerPoint);
    return box;
}

// The box a picture's frame covers on the slide: a frame turned a quarter lies across its unturned
// box, about the same centre.
ShownPage::Box ShownBoxOf(pugi::xml_node frame) {
    ShownPage::Box box = BoxOf(frame);
    const long long quarters = std::llround(frame.attribute("rot").as_double(0) / 5400000);  // 60,000ths of a degree
    if (quarters % 2 == 0) return box;
    const float x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
    const float halfWidth = (box.bottom - box.top) / 2, halfHeight = (box.right - box.left) / 2;
    return {x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight};
}

// Sets the frame upright and unmirrored over the box: a picture written as the page shows it is
// turned already, and turned again by the frame it stood upside down.
void SetUprightFrame(pugi::xml_node frame, const ShownPage::Box& box) {
    for (const char* name : {"rot", "flipH", "flipV"}) frame.remove_attribute(name);
    Attribute(frame.child("a:off"), "x") = std::llround(box.left * kEmuPerPoint);
    Attribute(frame.child("a:off"), "y") = std::llround(box.top * kEmuPerPoint);
    Attribute(frame.child("a:ext"), "cx") = std::llround((box.right - box.left) * kEmuPerPoint);
    Attribute(frame.child("a:ext"), "cy") = std::llround((box.bottom - box.top) * kEmuPerPoint);
}

long long Inset(pugi::xml_node body, const char* name) { return body.attribute(name).as_llong(kDefaultInset); }

bool IsBlank(const std::string& character) {
    return character.find_first_not_of(" \t\r\n\xC2\xA0") == std::string::npos;
}

// A character of the page as it is shown, blanks left out.
struct SourceChar {
    std::string text;
    ShownPage::Box box;
};

std::vector<SourceChar> SourceChars(IPD_Page* page, const IPD_Matrix* view) {
    std::vector<SourceChar> chars;
    IPD_TextPage* text = page->GetTextPage();
    if (!text) return chars;
    text->Load();
    const int count = text->CountChars();
    for (int i = 0; i < count; ++i) {
        const char* got = text->GetText(i, 1);
        std::string character = got ? got : "";
        PointF upperLeft, lowerRight;
        if (IsBlank(character) || text->GetCharBox(i, &upperLeft, &lowerRight) != 0)
            continue;
        chars.push_back({character, ShownPage::Rect(FloatRect{upperLeft.x, lowerRight.y, lowerRight.x, upperLeft.y}, view)});
    }
    text->Release();
    return chars;
}

std::string WithoutBlanks(const std::string& text) {
    std::string kept;
    for (char c : text)
        if (c != ' ' && c != '\t') kept += c;
    return kept;
}

// Where the source's line of the box's text ends: its characters in the page's order from the one
// at the box's top left, until they spell the text. 0 when the page has no such line.
double SourceRight(const std::vector<SourceChar>& chars, const std::string& text, const ShownPage::Box& box) {
    const std::string wanted = WithoutBlanks(text);
    const float height = box.bottom - box.top;
    for (size_t first = 0; first < chars.size(); ++first) {
        const ShownPage::Box& at = chars[first].box;
        if (std::abs(at.left - box.left) > std::max(2.0f, 0.5f * height) || at.bottom < box.top || at.top > box.bottom ||
            wanted.compare(0, chars[first].text.size(), chars[first].text) != 0)
            continue;
        std::string spelt;
        double right = 0;
        for (size_t i = first; i < chars.size() && spelt.size() < wanted.size(); ++i) {
            spelt += chars[i].text;
            right = std::max<double>(right, chars[i].box.right);
        }
        if (spelt == wanted) return right;
    }
    return 0;
}

std::string TextOf(pugi::xml_node paragraph) {
    std::string text;
    for (pugi::xml_node run : paragraph.children("a:r")) text += run.child("a:t").text().get();
    return text;
}

int FitShape(pugi::xml_node shape, const std::vector<SourceChar>& chars) {
    pugi::xml_node text = shape.child("p:txBody"), body = text.child("a:bodyPr");
    pugi::xml_node frame = shape.child("p:spPr").child("a:xfrm");
    long long width = frame.child("a:ext").attribute("cx").as_llong(-1);
    if (width < 0 || !text.child("a:p").child("a:r")) return 0;
    const long long insets = Inset(body, "lIns") + Inset(body, "rIns");
    const bool oneLine = !text.child("a:p").next_sibling("a:p");
    // The import sizes a box to its own setting of the text in the face it chose; the width the
    // line has on the page is the source's.
    if (oneLine) {
        const ShownPage::Box box = BoxOf(frame);
        const double right = SourceRight(chars, TextOf(text.child("a:p")), box);
        if (right > box.left) {
            width = static_cast<long long>(std::llround((right - box.left) * kEmuPerPoint)) + insets;
            Attribute(frame.child("a:ext"), "cx") = width;
        }
        // A box of one line keeps it one line: a break would push its end under the box, over
        // the text below.
        if (body) Attribute(body, "wrap") = "none";
    }
    const double available = static_cast<double>(width - insets) / kEmuPerPoint;
    int fitted = 0;
    for (pugi::xml_node paragraph : text.children("a:p"))
        if (FitParagraph(paragraph, available)) ++fitted;
    return fitted;
}

// A character the page sets, and whether it shows it.
struct SetChar {
    ShownPage::Box box;
    bool invisible = false;
};

std::vector<SetChar> SetChars(IPD_Page* page, const IPD_Matrix* view) {
    std::vector<SetChar> chars;
    EngineRef<IPD_LogicalStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
    if (!analyser || analyser->Analyse(page) != 0) return chars;
    const int paragraphs = analyser->CountParagraphs();
    for (int p = 0; p < paragraphs; ++p) {
        IPD_Paragraph* paragraph = analyser->GetParagraph(p);
        const int count = paragraph ? paragraph->CountChars() : 0;
        for (int i = 0; i < count; ++i) {
            const char* got = paragraph->GetText(i, i);
            PointF upperLeft, lowerRight;
            if (!got || IsBlank(got) || paragraph->GetCharPosition(i, &upperLeft, &lowerRight) != 0) continue;
            view->TransformPoint(upperLeft);
            view->TransformPoint(lowerRight);
            SetChar set;
            set.box = {std::min(upperLeft.x, lowerRight.x), std::min(upperLeft.y, lowerRight.y),
                       std::max(upperLeft.x, lowerRight.x), std::max(upperLeft.y, lowerRight.y)};
            set.invisible = paragraph->IsInvisibleAt(i + 1) != 0;
            chars.push_back(set);
        }
    }
    return chars;
}

// The size of the largest letters of the box's text, in points; 0 when its runs name none.
double LargestTextSize(pugi::xml_node text) {
    double largest = 0;
    for (pugi::xpath_node found : text.select_nodes(".//a:r/a:rPr[@sz]"))
        largest = std::max(largest, found.node().attribute("sz").as_double() / 100);
    return largest;
}

// Whether the box's text is the page's invisible text: most characters the page sets within it,
// in about the size of its letters, are set invisibly (a scan's recognised text over its picture,
// a footer written unshown). The import draws such text visibly, over what the page shows there.
// Letters of another size are another text the box only spans: a line of invisible letters 120
// points high reaches over a table's rows, whose visible figures outnumbered it.
bool SetInvisibly(const ShownPage::Box& box, double size, const std::vector<SetChar>& chars) {
    const double kOtherSize = 2;
    int invisible = 0, visible = 0;
    for (const SetChar& set : chars) {
        const float x = (set.box.left + set.box.right) / 2, y = (set.box.top + set.box.bottom) / 2;
        if (x < box.left || x > box.right || y < box.top || y > box.bottom) continue;
        const double height = set.box.bottom - set.box.top;
        if (size > 0 && (height * kOtherSize < size || height > size * kOtherSize)) continue;
        ++(set.invisible ? invisible : visible);
    }
    return invisible > visible;
}

// Takes the text boxes the page sets invisibly off the slide, so that it shows what the page
// shows. Returns how many.
int RemoveInvisibleText(pugi::xml_document& slide, const std::vector<SetChar>& chars) {
    if (std::none_of(chars.begin(), chars.end(), [](const SetChar& set) { return set.invisible; })) return 0;
    int removed = 0;
    for (pugi::xpath_node found : slide.select_nodes("//p:sp[p:txBody]")) {
        pugi::xml_node shape = found.node();
        const pugi::xml_node text = shape.child("p:txBody");
        if (!text.child("a:p").child("a:r") ||
            !SetInvisibly(BoxOf(shape.child("p:spPr").child("a:xfrm")), LargestTextSize(text), chars))
            continue;
        shape.parent().remove_child(shape);
        ++removed;
    }
    return removed;
}

// The package's parts, read and written in place; what is written stays in memory until closed.
class Package {
public:
    explicit Package(const std::string& path) {
        int status = 0;
        m_zip = zip_open(path.c_str(), 0, &status);
    }
    ~Package() {
        if (m_zip) zip_discard(m_zip);
    }
    bool Opened() const { return m_zip != nullptr; }
    bool Has(const std::string& name) const { return zip_name_locate(m_zip, name.c_str(), 0) >= 0; }
    bool Read(const std::string& name, pugi::xml_document& xml) const {
        zip_file_t* file = zip_fopen(m_zip, name.c_str(), 0);
        if (!file) return false;
        std::string bytes;
        char buffer[65536];
        zip_int64_t got = 0;
        while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(got));
        zip_fclose(file);
        return got == 0 && xml.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_declaration);
    }
    bool Write(const std::string& name, const pugi::xml_document& xml) {
        std::ostringstream out;
        xml.save(out, "", pugi::format_raw | pugi::format_no_declaration);
        m_kept.push_back(out.str());
        return Add(name, zip_source_buffer(m_zip, m_kept.back().data(), m_kept.back().size(), 0));
    }
    bool AddFile(const std::string& name, const std::string& path) {
        return Add(name, zip_source_file(m_zip, path.c_str(), 0, -1));
    }
    bool Close() {
        zip_t* zip = m_zip;
        m_zip = nullptr;
        if (zip_close(zip) == 0) return true;
        zip_discard(zip);
        return false;
    }

private:
    bool Add(const std::string& name, zip_source_t* source) {
        if (!source) return false;
        if (zip_file_add(m_zip, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) >= 0) return true;
        zip_source_free(source);
        return false;
    }
    zip_t* m_zip = nullptr;
    std::deque<std::string> m_kept;
};

// Whether the PNG file has transparency: an alpha channel or a transparent colour.
bool HasAlpha(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[8];
    if (!in.read(reinterpret_cast<char*>(head), 8) || std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) != 0) return false;
    unsigned char chunk[8];
    while (in.read(reinterpret_cast<char*>(chunk), 8)) {
        const unsigned long length = (static_cast<unsigned long>(chunk[0]) << 24) | (chunk[1] << 16) | (chunk[2] << 8) | chunk[3];
        const std::string type(reinterpret_cast<char*>(chunk + 4), 4);
        if (type == "tRNS") return true;
        if (type == "IDAT") return false;
        unsigned char colourType = 0;
        if (type == "IHDR" && length >= 10) {
            in.seekg(9, std::ios::cur);
            in.read(reinterpret_cast<char*>(&colourType), 1);
            if (colourType == 4 || colourType == 6) return true;
            in.seekg(static_cast<std::streamoff>(length) - 10 + 4, std::ios::cur);
        } else {
            in.seekg(static_cast<std::streamoff>(length) + 4, std::ios::cur);
        }
    }
    return false;
}

struct Picture {
    std::string path;
    ShownPage::Box box;    // where the whole picture is drawn
    ShownPage::Box shown;  // the part of it its clip shows
    bool masked = false;   // has transparency
};

// The page's pictures in painting order, on the page as shown.
std::vector<Picture> PagePictures(IPD_Page* page, const IPD_Matrix* view, const std::string& stem) {
    std::vector<PD_PagePicture> found;
    PDSDK_SavePagePictures(page, stem, kMostPictures, found);
    std::vector<Picture> pictures;
    for (const PD_PagePicture& picture : found)
        pictures.push_back({picture.path, ShownPage::Rect(picture.placed, view), ShownPage::Rect(picture.shown, view),
                            HasAlpha(picture.path)});
    return pictures;
}

// The same place, give or take the rounding of the import (a point and a half, or 2 %).
bool SamePlace(const ShownPage::Box& a, const ShownPage::Box& b) {
    const float slack = std::max(1.5f, 0.02f * std::max(a.right - a.left, a.bottom - a.top));
    return std::abs(a.left - b.left) <= slack && std::abs(a.top - b.top) <= slack && std::abs(a.right - b.right) <= slack &&
           std::abs(a.bottom - b.bottom) <= slack;
}

const char kImageRelation[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// Crops the slide's picture to the part of it the page's clip shows: the import draws a picture
// whole, over the frame and the title beside the part the page shows. Only a frame drawn upright
// is cut (a turned frame's crop would be its own unturned sides). Returns whether it cut.
bool CropToShown(pugi::xml_node pic, const Picture& picture) {
    pugi::xml_node frame = pic.child("p:spPr").child("a:xfrm"), fill = pic.child("p:blipFill");
    const ShownPage::Box& whole = picture.box;
    const ShownPage::Box shown = {std::max(whole.left, picture.shown.left), std::max(whole.top, picture.shown.top),
                                  std::min(whole.right, picture.shown.right), std::min(whole.bottom, picture.shown.bottom)};
    const float width = whole.right - whole.left, height = whole.bottom - whole.top;
    const float least = 0.5f;  // points: less is the rounding of the page's own clip
    if (!fill || frame.attribute("rot") || frame.attribute("flipH") || frame.attribute("flipV") || width <= 0 || height <= 0 ||
        shown.right <= shown.left || shown.bottom <= shown.top ||
        (shown.left - whole.left < least && shown.top - whole.top < least && whole.right - shown.right < least &&
         whole.bottom - shown.bottom < least))
        return false;
    // Shares of the whole in thousandths of a per cent, the schema's unit.
    auto share = [](float part, float all) { return std::llround(100000.0 * part / all); };
    pugi::xml_node crop = fill.child("a:srcRect");
    if (!crop) crop = fill.child("a:blip") ? fill.insert_child_after("a:srcRect", fill.child("a:blip")) : fill.prepend_child("a:srcRect");
    Attribute(crop, "l") = share(shown.left - whole.left, width);
    Attribute(crop, "t") = share(shown.top - whole.top, height);
    Attribute(crop, "r") = share(whole.right - shown.right, width);
    Attribute(crop, "b") = share(whole.bottom - shown.bottom, height);
    SetUprightFrame(frame, shown);
    return true;
}

// Points the slide's picture at the page's picture, masked as the page draws it, each stored
// once. media: the package's pictures so far, by the file they came from; relations: the slide's
// own, by the file. False when the picture could not be stored.
bool UseMaskedPicture(Package& package, pugi::xml_node pic, pugi::xml_document& rels, const Picture& picture,
                      std::map<std::string, std::string>& media, std::map<std::string, std::string>& relations) {
    std::string& stored = media[picture.path];
    if (stored.empty()) {
        stored = "orvend-picture" + std::to_string(media.size()) + ".png";
        if (!package.AddFile("ppt/media/" + stored, picture.path)) return false;
    }
    std::string& id = relations[picture.path];
    if (id.empty()) {
        id = "rIdOrvend" + std::to_string(relations.size());
        pugi::xml_node relation = rels.child("Relationships").append_child("Relationship");
        relation.append_attribute("Id") = id.c_str();
        relation.append_attribute("Type") = kImageRelation;
        relation.append_attribute("Target") = ("../media/" + stored).c_str();
    }
    Attribute(pic.child("p:blipFill").child("a:blip"), "r:embed") = id.c_str();
    SetUprightFrame(pic.child("p:spPr").child("a:xfrm"), picture.box);
    return true;
}

// Matches each picture of the slide with its picture of the page, the first not yet taken at its
// place: a masked one is replaced by the page's picture, masked (the import keeps a mask as coarse
// as the picture's colours), and a clipped one cropped to what the clip shows. Pictures drawn at
// one place (a layer each, shown through its own mask or clip) are taken in painting order, the
// import's and the page's alike: the first of them for all showed one layer six times over.
// media: the package's pictures so far, by the file they came from. Returns how many pictures
// were replaced, -1 when the package could not be written.
int ReplacePictures(Package& package, int number, pugi::xml_document& slide, const std::vector<Picture>& pictures,
                    std::map<std::string, std::string>& media) {
    const std::string relsName = "ppt/slides/_rels/slide" + std::to_string(number) + ".xml.rels";
    pugi::xml_document rels;
    const bool anyMasked = std::any_of(pictures.begin(), pictures.end(), [](const Picture& p) { return p.masked; });
    const bool relsRead = anyMasked && package.Read(relsName, rels);
    std::vector<bool> taken(pictures.size(), false);
    std::map<std::string, std::string> relations;  // by the file
    int replaced = 0;
    for (pugi::xpath_node found : slide.select_nodes("//p:pic")) {
        pugi::xml_node pic = found.node();
        const ShownPage::Box box = ShownBoxOf(pic.child("p:spPr").child("a:xfrm"));
        size_t at = 0;
        while (at < pictures.size() && (taken[at] || !SamePlace(pictures[at].box, box))) ++at;
        if (at == pictures.size()) continue;
        taken[at] = true;
        const Picture& match = pictures[at];
        if (relsRead && match.masked && pic.child("p:blipFill").child("a:blip")) {
            if (!UseMaskedPicture(package, pic, rels, match, media, relations)) return -1;
            ++replaced;
        }
        CropToShown(pic, match);
    }
    return replaced > 0 && !package.Write(relsName, rels) ? -1 : replaced;
}

// The package names PNG pictures' type (an import without PNG pictures names none).
bool NamePngType(Package& package) {
    pugi::xml_document types;
    if (!package.Read("[Content_Types].xml", types)) return false;
    pugi::xml_node root = types.child("Types");
    if (root.find_child_by_attribute("Default", "Extension", "png")) return true;
    pugi::xml_node png = root.prepend_child("Default");
    png.append_attribute("Extension") = "png";
    png.append_attribute("ContentType") = "image/png";
    return package.Write("[Content_Types].xml", types);
}

// The page's size as the import places it: its media box, turned as the page is shown.
SlideFit::Size ImportedSize(IPD_Page* page) {
    const FloatRect box = page->GetPageBox();
    const double width = std::abs(box.right - box.left), height = std::abs(box.top - box.bottom);
    return page->GetRotation() % 2 != 0 ? SlideFit::Size{height, width} : SlideFit::Size{width, height};
}

int FitText(pugi::xml_document& slide, const std::vector<SourceChar>& chars) {
    int fitted = 0;
    for (pugi::xpath_node shape : slide.select_nodes("//p:sp[p:txBody]")) fitted += FitShape(shape.node(), chars);
    return fitted;
}

} // namespace

bool Run(const std::string& pdf, const std::string& pptx, const std::string& folder, std::string& error) {
    Package package(pptx);
    if (!package.Opened()) return error = "the presentation could not be read", false;
    IPD_Document* document = PDSDK_NewDocument();
    const bool readable = document && document->Load(pdf.c_str(), 0) == PD_LOAD_OK;
    const int pages = readable ? document->CountPages() : 0;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    bool written = true, pictures = false;
    std::map<std::string, std::string> media;
    pugi::xml_document presentation;
    const SlideFit::Size deck = package.Read("ppt/presentation.xml", presentation) ? SlideFit::DeckSize(presentation) : SlideFit::Size();
    for (int number = 1; written; ++number) {
        const std::string name = "ppt/slides/slide" + std::to_string(number) + ".xml";
        pugi::xml_document slide;
        if (!package.Has(name) || !package.Read(name, slide)) break;
        IPD_Page* page = number <= pages ? document->GetPage(number - 1) : nullptr;
        float width = 0, height = 0;
        EngineRef<IPD_Matrix> view = page ? ShownPage::View(page, width, height) : nullptr;
        if (view) RemoveInvisibleText(slide, SetChars(page, view.get()));
        FitText(slide, view ? SourceChars(page, view.get()) : std::vector<SourceChar>());
        if (view) {
            const int replaced = ReplacePictures(package, number, slide,
                                                 PagePictures(page, view.get(), folder + "/page" + std::to_string(number) + "-"), media);
            written = replaced >= 0;
            pictures = pictures || replaced > 0;
            // Last: what comes before places its shapes on the page as shown.
            SlideFit::FitPage(slide, ImportedSize(page), deck);
        }
        if (page) page->Release();
        written = written && package.Write(name, slide);
    }
    if (document) PDSDK_ReleaseDocument(document);
    written = written && (!pictures || NamePngType(package)) && package.Close();
    if (!written) error = "the presentation could not be written";
    return written;
}

} // namespace PptxFinish
