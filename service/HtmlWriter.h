#pragma once
// Writes a web page of pages (.html.zip: "index.html" and its pictures in "pictures/"): each page
// a box of its size in points, holding its paragraphs, headings, tables and pictures at their
// places, in reading order, so that a browser shows each page as it was laid out while the text
// reads (and copies, and is read aloud) in order. Knows nothing of PDF; places are in points from
// a page's upper-left corner, y downwards.
#include "service/DocxWriter.h"

#include <string>
#include <variant>
#include <vector>

class HtmlWriter {
public:
    using Run = DocxWriter::Run;
    // A paragraph, or a heading (level 1 to 3); its lines wrap within its width unless it is one
    // line, which stays one line.
    struct Block {
        float left = 0, top = 0, width = 0, height = 0;
        int level = 0;  // 0: a paragraph
        int lines = 1;
        float lineHeight = 0;
        bool justified = false;
        int turns = 0;  // quarter turns of its lines counter-clockwise; the box is where they lie turned
        std::vector<Run> runs;
    };
    struct Cell {
        std::vector<Run> runs;
        bool number = false;  // set flush right, as amounts are
    };
    struct Table {
        float left = 0, top = 0, width = 0, height = 0;
        std::vector<float> rowHeights, columnWidths;
        std::vector<float> columnGaps;  // the room between a column's text and the next column
        std::vector<std::vector<Cell>> rows;  // every row as many cells as the table has columns
    };
    // A picture file (JPEG, PNG or an SVG drawing) drawn over the box, of which the shares crop (left, top, right,
    // bottom) are cut off; a figure behind the text. Pictures behind the text lie one over another
    // by layer, the larger over the smaller, whatever their place in reading order.
    struct Picture {
        float left = 0, top = 0, width = 0, height = 0;
        std::string path;
        float crop[4] = {0, 0, 0, 0};
        bool behind = false;
        int layer = 0;
    };
    using Item = std::variant<Block, Table, Picture>;
    struct Page {
        float width = 612, height = 792;
        std::vector<Item> items;  // in reading order
    };

    // The page's title (the PDF's own); without one the browser names the page by its file.
    void SetTitle(std::string title) { m_title = std::move(title); }
    void AddPage(Page page) { m_pages.push_back(std::move(page)); }
    // The page as HTML, the pictures named "pictures/<file name>".
    std::string Html() const;
    // Writes the zipped page with its pictures to path (replacing it). False with the reason in error.
    bool Save(const std::string& path, std::string& error) const;

private:
    std::string m_title;
    std::vector<Page> m_pages;
};
