#include "service/DocxWriter.h"

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <sstream>
#include <vector>

namespace {

const char kContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Default Extension=\"png\" ContentType=\"image/png\"/>"
    "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "</Types>";

const char kPackageRelations[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

const char kDocumentRelations[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>";
const char kImageRelation[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// No spacing around paragraphs unless a paragraph asks for it: the page's own gaps are given to
// each paragraph, and an office suite's default spacing would push the text onto further pages.
const char kStyles[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/></w:rPr></w:rPrDefault>"
    "<w:pPrDefault><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr>"
    "</w:pPrDefault></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "</w:styles>";

const char kWordNamespace[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const char kDrawingNamespace[] = "http://schemas.openxmlformats.org/drawingml/2006/main";
const char kPictureNamespace[] = "http://schemas.openxmlformats.org/drawingml/2006/picture";
// English Metric Units, in which drawings are sized: 12,700 a point.
const double kEmuPerPoint = 12700;
const float kLargestSide = DocxWriter::kLargestSide;
const float kSmallestSide = 72;

std::string Twips(float points) { return std::to_string(static_cast<long>(std::lround(std::max(0.0f, points) * 20))); }

void SetValue(pugi::xml_node node, const char* value) { node.append_attribute("w:val") = value; }

bool XmlCharacter(unsigned code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// The length of the well-formed UTF-8 sequence at text[at] and its code point; 0 for a byte that
// starts none.
size_t Utf8Sequence(const std::string& text, size_t at, unsigned& code) {
    unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (size_t k = 1; k < length; ++k) {
        unsigned char next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3Fu);
    }
    static const unsigned kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    return code < kSmallest[length] ? 0 : length;
}

// A document with a character XML 1.0 cannot hold (a control character, U+FFFF, a surrogate,
// bytes that are no UTF-8) does not open at all: such characters, which a PDF's text can map its
// glyphs to, are left out.
std::string XmlText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        unsigned code = 0;
        size_t length = Utf8Sequence(text, at, code);
        if (length > 0 && XmlCharacter(code)) out.append(text, at, length);
        at += std::max<size_t>(length, 1);
    }
    return out;
}

void AddRunText(pugi::xml_node run, const std::string& text) {
    size_t start = 0;
    for (;;) {
        size_t tab = text.find('\t', start);
        std::string piece = XmlText(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (!piece.empty()) {
            pugi::xml_node t = run.append_child("w:t");
            t.append_attribute("xml:space") = "preserve";
            t.text() = piece.c_str();
        }
        if (tab == std::string::npos) return;
        run.append_child("w:tab");
        start = tab + 1;
    }
}

// The pictures of the document: each file once in the package, under a relation of its own.
struct Media {
    struct Entry {
        std::string relation;  // "rId2" …
        std::string name;  // "media/image1.png" …
        std::string path;  // the file it is read from
    };
    std::map<std::string, Entry> byPath;
    std::vector<Entry> entries;
    int drawings = 0;

    // The relation of the picture file; empty when the file is neither a JPEG nor a PNG.
    std::string Relation(const std::string& path) {
        auto known = byPath.find(path);
        if (known != byPath.end()) return known->second.relation;
        const char* extension = KindOf(path);
        if (!extension) return {};
        Entry entry = {"rId" + std::to_string(entries.size() + 2),
                       "media/image" + std::to_string(entries.size() + 1) + "." + extension, path};
        entries.push_back(entry);
        byPath.emplace(path, entry);
        return entry.relation;
    }

    // "jpeg" or "png" by the file's first bytes, else null.
    static const char* KindOf(const std::string& path) {
        unsigned char head[4] = {0, 0, 0, 0};
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            size_t got = std::fread(head, 1, sizeof head, file);
            std::fclose(file);
            if (got == sizeof head && head[0] == 0xFF && head[1] == 0xD8) return "jpeg";
            if (got == sizeof head && head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G') return "png";
        }
        return nullptr;
    }
};

std::string Emu(float points) { return std::to_string(std::llround(std::max(0.0, static_cast<double>(points) * kEmuPerPoint))); }

void SetExtent(pugi::xml_node node, const char* name, const DocxWriter::Picture& picture) {
    pugi::xml_node extent = node.append_child(name);
    extent.append_attribute("cx") = Emu(picture.width).c_str();
    extent.append_attribute("cy") = Emu(picture.height).c_str();
}

// The picture itself (DrawingML), the same inline and anchored.
void AddGraphic(pugi::xml_node parent, const DocxWriter::Picture& picture, const std::string& relation, int id) {
    std::string name = "Picture " + std::to_string(id);
    pugi::xml_node properties = parent.append_child("wp:docPr");
    properties.append_attribute("id") = id;
    properties.append_attribute("name") = name.c_str();
    pugi::xml_node data = parent.append_child("a:graphic");
    data.append_attribute("xmlns:a") = kDrawingNamespace;
    data = data.append_child("a:graphicData");
    data.append_attribute("uri") = kPictureNamespace;
    pugi::xml_node pic = data.append_child("pic:pic");
    pic.append_attribute("xmlns:pic") = kPictureNamespace;
    pugi::xml_node names = pic.append_child("pic:nvPicPr");
    pugi::xml_node common = names.append_child("pic:cNvPr");
    common.append_attribute("id") = id;
    common.append_attribute("name") = name.c_str();
    names.append_child("pic:cNvPicPr");
    pugi::xml_node fill = pic.append_child("pic:blipFill");
    fill.append_child("a:blip").append_attribute("r:embed") = relation.c_str();
    pugi::xml_node crop = fill.append_child("a:srcRect");
    const char* sides[] = {"l", "t", "r", "b"};
    for (int k = 0; k < 4; ++k)
        if (picture.crop[k] > 0) crop.append_attribute(sides[k]) = std::lround(std::min(1.0f, picture.crop[k]) * 100000);
    fill.append_child("a:stretch").append_child("a:fillRect");
    pugi::xml_node shape = pic.append_child("pic:spPr");
    pugi::xml_node frame = shape.append_child("a:xfrm");
    pugi::xml_node offset = frame.append_child("a:off");
    offset.append_attribute("x") = 0;
    offset.append_attribute("y") = 0;
    SetExtent(frame, "a:ext", picture);
    pugi::xml_node geometry = shape.append_child("a:prstGeom");
    geometry.append_attribute("prst") = "rect";
    geometry.append_child("a:avLst");
}

void SetDistances(pugi::xml_node node) {
    for (const char* side : {"distT", "distB", "distL", "distR"}) node.append_attribute(side) = 0;
}

// An anchored picture lies behind the text (or in front of it) at its place of the page, so the
// text flows as it would without it.
void AddDrawing(pugi::xml_node run, const DocxWriter::Picture& picture, Media& media) {
    std::string relation = media.Relation(picture.path);
    if (relation.empty()) return;
    int id = ++media.drawings;
    pugi::xml_node drawing = run.append_child("w:drawing");
    if (!picture.anchored) {
        pugi::xml_node inl = drawing.append_child("wp:inline");
        SetDistances(inl);
        SetExtent(inl, "wp:extent", picture);
        AddGraphic(inl, picture, relation, id);
        return;
    }
    pugi::xml_node anchor = drawing.append_child("wp:anchor");
    SetDistances(anchor);
    anchor.append_attribute("simplePos") = 0;
    anchor.append_attribute("relativeHeight") = id;
    anchor.append_attribute("behindDoc") = picture.inFront ? 0 : 1;
    anchor.append_attribute("locked") = 0;
    anchor.append_attribute("layoutInCell") = 1;
    anchor.append_attribute("allowOverlap") = 1;
    pugi::xml_node simple = anchor.append_child("wp:simplePos");
    simple.append_attribute("x") = 0;
    simple.append_attribute("y") = 0;
    for (const auto& [axis, at] : {std::pair<const char*, float>{"wp:positionH", picture.x}, {"wp:positionV", picture.y}}) {
        pugi::xml_node position = anchor.append_child(axis);
        position.append_attribute("relativeFrom") = "page";
        position.append_child("wp:posOffset").text() = Emu(at).c_str();
    }
    SetExtent(anchor, "wp:extent", picture);
    pugi::xml_node effect = anchor.append_child("wp:effectExtent");
    for (const char* side : {"l", "t", "r", "b"}) effect.append_attribute(side) = 0;
    anchor.append_child("wp:wrapNone");
    AddGraphic(anchor, picture, relation, id);
}

void AddRun(pugi::xml_node paragraph, const DocxWriter::Run& source, Media& media) {
    if (!source.picture.path.empty()) {
        AddDrawing(paragraph.append_child("w:r"), source.picture, media);
        return;
    }
    pugi::xml_node run = paragraph.append_child("w:r");
    pugi::xml_node format = run.append_child("w:rPr");
    if (!source.font.empty()) {
        pugi::xml_node fonts = format.append_child("w:rFonts");
        for (const char* slot : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"}) {
            bool eastAsian = std::string(slot) == "w:eastAsia" && !source.eastAsianFont.empty();
            fonts.append_attribute(slot) = (eastAsian ? source.eastAsianFont : source.font).c_str();
        }
    }
    if (source.bold) format.append_child("w:b");
    if (source.italic) format.append_child("w:i");
    std::string halfPoints = std::to_string(std::clamp(static_cast<long>(std::lround(source.size * 2)), 2L, 3276L));
    SetValue(format.append_child("w:sz"), halfPoints.c_str());
    SetValue(format.append_child("w:szCs"), halfPoints.c_str());
    if (source.underline) SetValue(format.append_child("w:u"), "single");
    AddRunText(run, source.text);
}

// A frame at its place of the page that the text around it flows beside (or under); paragraphs in
// a row with the same frame share it.
void AddFrame(pugi::xml_node properties, const DocxWriter::Paragraph::Frame& frame) {
    pugi::xml_node node = properties.append_child("w:framePr");
    node.append_attribute("w:w") = Twips(frame.width).c_str();
    // LibreOffice lays out "through" as text wrapping around the frame, which pushed the flow aside
    // (a form's foot line onto a page of its own); "none" is the overlay the flow runs under.
    node.append_attribute("w:wrap") = frame.through ? "none" : "around";
    node.append_attribute("w:vAnchor") = "page";
    node.append_attribute("w:hAnchor") = "page";
    node.append_attribute("w:x") = Twips(frame.x).c_str();
    node.append_attribute("w:y") = Twips(frame.y).c_str();
    if (frame.height > 0) {
        node.append_attribute("w:h") = Twips(frame.height).c_str();
        node.append_attribute("w:hRule") = "exact";
    }
}

// Properties in the order the schema gives them: frame, tabs, spacing, indentation.
void AddParagraph(pugi::xml_node body, const DocxWriter::Paragraph& source, Media& media) {
    pugi::xml_node paragraph = body.append_child("w:p");
    pugi::xml_node properties = paragraph.append_child("w:pPr");
    if (source.frame.width > 0) AddFrame(properties, source.frame);
    if (!source.tabs.empty() || source.leaderTab > 0) {
        pugi::xml_node tabs = properties.append_child("w:tabs");
        for (float stop : source.tabs) {
            pugi::xml_node tab = tabs.append_child("w:tab");
            SetValue(tab, "left");
            tab.append_attribute("w:pos") = Twips(stop).c_str();
        }
        if (source.leaderTab > 0) {
            pugi::xml_node tab = tabs.append_child("w:tab");
            SetValue(tab, "right");
            tab.append_attribute("w:leader") = "dot";
            tab.append_attribute("w:pos") = Twips(source.leaderTab).c_str();
        }
    }
    pugi::xml_node spacing = properties.append_child("w:spacing");
    spacing.append_attribute("w:before") = Twips(source.spaceBefore).c_str();
    spacing.append_attribute("w:after") = "0";
    if (source.lineHeight > 0) {
        spacing.append_attribute("w:line") = Twips(std::max(1.0f, source.lineHeight)).c_str();
        spacing.append_attribute("w:lineRule") = "exact";
    }
    if (source.indent > 0 || source.rightIndent > 0) {
        pugi::xml_node indentation = properties.append_child("w:ind");
        if (source.indent > 0) indentation.append_attribute("w:left") = Twips(source.indent).c_str();
        if (source.rightIndent > 0) indentation.append_attribute("w:right") = Twips(source.rightIndent).c_str();
    }
    if (source.frame.width > 0 && (source.frame.turns == 1 || source.frame.turns == 3))
        SetValue(properties.append_child("w:textDirection"), source.frame.turns == 1 ? "btLr" : "tbRl");
    for (const DocxWriter::Run& run : source.runs) AddRun(paragraph, run, media);
}

// The section's page: its size and margins, always begun on a new page.
void AddSection(pugi::xml_node parent, const DocxWriter::Page& page) {
    float width = std::clamp(page.width, kSmallestSide, kLargestSide);
    float height = std::clamp(page.height, kSmallestSide, kLargestSide);
    // At least a sixth of each side stays for the text.
    float left = std::clamp(page.left, 0.0f, width * 0.5f), right = std::clamp(page.right, 0.0f, width / 3);
    float top = std::clamp(page.top, 0.0f, height * 0.5f), bottom = std::clamp(page.bottom, 0.0f, height / 3);
    pugi::xml_node section = parent.append_child("w:sectPr");
    SetValue(section.append_child("w:type"), "nextPage");
    pugi::xml_node size = section.append_child("w:pgSz");
    size.append_attribute("w:w") = Twips(width).c_str();
    size.append_attribute("w:h") = Twips(height).c_str();
    if (width > height) size.append_attribute("w:orient") = "landscape";
    pugi::xml_node margins = section.append_child("w:pgMar");
    margins.append_attribute("w:top") = Twips(top).c_str();
    margins.append_attribute("w:right") = Twips(right).c_str();
    margins.append_attribute("w:bottom") = Twips(bottom).c_str();
    margins.append_attribute("w:left") = Twips(left).c_str();
    margins.append_attribute("w:header") = "0";
    margins.append_attribute("w:footer") = "0";
    margins.append_attribute("w:gutter") = "0";
}

// Adds one file to the package; the bytes must stay until the package is closed.
bool AddFile(zip_t* package, const char* name, const std::string& bytes) {
    zip_source_t* source = zip_source_buffer(package, bytes.data(), bytes.size(), 0);
    if (!source) return false;
    if (zip_file_add(package, name, source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(source);
        return false;
    }
    return true;
}

// Adds a picture file to the package, read when the package is closed; stored as it is (JPEG and
// PNG are compressed already).
bool AddPictureFile(zip_t* package, const Media::Entry& entry) {
    zip_source_t* source = zip_source_file(package, entry.path.c_str(), 0, -1);
    if (!source) return false;
    std::string name = "word/" + entry.name;
    zip_int64_t index = zip_file_add(package, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    return zip_set_file_compression(package, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) == 0;
}

} // namespace

struct DocxWriter::Body {
    Media media;
    pugi::xml_document document;
    pugi::xml_node body;
    pugi::xml_node lastParagraph;
    Page lastPage;
};

DocxWriter::DocxWriter() : m_body(std::make_unique<Body>()) {
    pugi::xml_node root = m_body->document.append_child("w:document");
    root.append_attribute("xmlns:w") = kWordNamespace;
    root.append_attribute("xmlns:r") = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    root.append_attribute("xmlns:wp") = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
    m_body->body = root.append_child("w:body");
}

DocxWriter::~DocxWriter() = default;

void DocxWriter::AddPage(const Page& page) {
    // The section a paragraph closes is given in that paragraph's properties; the last section's
    // in the body's, after its paragraphs.
    if (m_pending) AddSection(m_body->lastParagraph.child("w:pPr"), m_body->lastPage);
    for (const Paragraph& paragraph : page.paragraphs) AddParagraph(m_body->body, paragraph, m_body->media);
    if (page.paragraphs.empty()) AddParagraph(m_body->body, Paragraph(), m_body->media);
    m_body->lastParagraph = m_body->body.last_child();
    m_body->lastPage = page;
    m_body->lastPage.paragraphs.clear();
    m_pending = true;
}

bool DocxWriter::Save(const std::string& path, std::string& error) {
    if (!m_pending) AddPage(Page());
    AddSection(m_body->body, m_body->lastPage);
    m_pending = false;
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    m_body->document.save(xml, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    std::string relations = kDocumentRelations;
    for (const Media::Entry& entry : m_body->media.entries)
        relations += "<Relationship Id=\"" + entry.relation + "\" Type=\"" + kImageRelation + "\" Target=\"" + entry.name + "\"/>";
    relations += "</Relationships>";
    const std::deque<std::pair<const char*, std::string>> files = {{"[Content_Types].xml", kContentTypes},
                                                                   {"_rels/.rels", kPackageRelations},
                                                                   {"word/_rels/document.xml.rels", relations},
                                                                   {"word/styles.xml", kStyles},
                                                                   {"word/document.xml", xml.str()}};
    int status = 0;
    zip_t* package = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &status);
    if (!package) return error = "the document could not be written", false;
    bool written = true;
    for (const auto& [name, bytes] : files) written = written && AddFile(package, name, bytes);
    for (const Media::Entry& entry : m_body->media.entries) written = written && AddPictureFile(package, entry);
    if (!written) {
        zip_discard(package);
        std::remove(path.c_str());
        return error = "the document could not be written", false;
    }
    if (zip_close(package) != 0) {
        zip_discard(package);
        std::remove(path.c_str());
        return error = "the document could not be written", false;
    }
    return true;
}
