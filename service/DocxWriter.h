#pragma once
// Writes a Word document (.docx, Office Open XML) of pages of flowing paragraphs: each page a
// section of its own with its size and margins, starting on a new page, so that the document has
// as many pages as it was given as long as each page's text fits on it. Knows nothing of PDF.
// The XML is built with pugixml and the package zipped with libzip.
#include <memory>
#include <string>
#include <vector>

class DocxWriter {
public:
    // Sizes in points.
    // A picture of a file (JPEG or PNG, by its bytes), shown at a size: in its paragraph's line, or
    // anchored behind the text (or in front of it) at a place of the page (from its upper-left
    // corner). crop: the shares of the picture cut off at its left, top, right and bottom.
    struct Picture {
        std::string path;
        float width = 0, height = 0;
        float crop[4] = {0, 0, 0, 0};
        bool anchored = false;
        bool inFront = false;  // anchored in front of the text
        float x = 0, y = 0;
    };
    struct Run {
        std::string text;  // UTF-8; "\t" goes to the next tab stop
        float size = 11;
        bool bold = false;
        bool italic = false;
        std::string font;  // face of Latin text, empty for the document's default
        std::string eastAsianFont;  // face of Chinese, Japanese and Korean text; empty: font
        bool hidden = false;  // text the page does not show (never handed to the document)
        bool underline = false;  // a single line under it, spaces too
        unsigned color = 0xFF000000;  // ARGB of its letters
        Picture picture;  // a picture instead of text when its path is not empty
    };
    struct Paragraph {
        std::vector<Run> runs;
        float spaceBefore = 0;
        float lineHeight = 0;  // exact distance of its lines; 0 for single spacing (of its font, or its picture)
        float indent = 0;  // from the left margin
        float rightIndent = 0;  // from the right margin
        std::vector<float> tabs;  // left tab stops, from the left margin
        // A tab stop that sets what follows it flush against it, the room before filled with dots
        // (a contents list's page number), from the left margin; none at 0.
        float leaderTab = 0;
        // Set in a frame at a place of the page (a sidebar beside the body) when its width is above 0;
        // following paragraphs of the same frame share it, and the page's other text flows around it.
        // Indent and tab stops are then from the frame's left edge.
        // through: the page's other text runs on under it as if it were not there (a chart's label
        // over its figure, whose place the flow does not keep).
        struct Frame {
            float x = 0, y = 0, width = 0;
            bool through = false;
            float height = 0;  // exact when above 0, else as high as its text
            int turns = 0;  // quarter turns of its text counter-clockwise (1: read upwards, 3: downwards)
        } frame;
    };
    struct Page {
        float width = 612, height = 792;
        float top = 72, right = 72, bottom = 72, left = 72;
        std::vector<Paragraph> paragraphs;
    };

    // Word takes pages up to 22 inches a side; a larger page is cut to it.
    static constexpr float kLargestSide = 1584;

    DocxWriter();
    ~DocxWriter();
    DocxWriter(const DocxWriter&) = delete;
    DocxWriter& operator=(const DocxWriter&) = delete;

    void AddPage(const Page& page);
    // Writes the document to path (replacing it); once, after the last page. False with the
    // reason in error.
    bool Save(const std::string& path, std::string& error);

private:
    struct Body;
    std::unique_ptr<Body> m_body;
    bool m_pending = false;  // a page added whose section is not closed yet
};
