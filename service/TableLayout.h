#pragma once
// Finds the table of a page from where its text lies: pieces of text on one baseline make a row,
// x-ranges that the rows' pieces share make the columns, and ruling lines, where the page draws
// them, split columns and hold the lines of one ruled cell together. Knows nothing of PDF: the
// caller hands in the pieces and rules in top-down coordinates (y grows downwards).
#include <deque>
#include <string>
#include <utility>
#include <vector>

class TableLayout {
public:
    // A word of a piece of text: where it lies across the row.
    struct Word {
        float left = 0, right = 0;
        std::string text;
        bool figure = false;
    };
    struct Piece {
        float left = 0, top = 0, right = 0, bottom = 0;
        std::string text;
        // Its words, when it has several: a line of headings set a word's space apart ("2016 % Chg"
        // over two columns) is parted where its words lie in the columns below.
        std::vector<Word> words;
        // Set along the page's y axis (a vertical column heading): its line height is its width.
        bool sideways = false;
        // A figure (a number, an amount): never joined to another figure beside it.
        bool figure = false;
    };
    // A drawn line: thin in one direction.
    struct Rule {
        float left = 0, top = 0, right = 0, bottom = 0;
    };
    using Grid = std::vector<std::vector<std::string>>;

    void AddPiece(const Piece& piece) { m_pieces.push_back(piece); }
    void AddRule(const Rule& rule) { m_rules.push_back(rule); }

    // Rows top to bottom, each with one text per column (empty where the row has none there).
    Grid Build() const;

private:
    struct Row {
        std::vector<const Piece*> pieces;
        float top = 0, bottom = 0, centre = 0;
    };
    struct Column {
        float left = 0, right = 0;
        size_t rows = 1;  // while blocks are found: how many rows' pieces fill the range
    };

    std::vector<Row> Rows() const;
    static void AddUpright(const Piece* piece, std::vector<Row>& rows);
    static void AddSideways(const Piece* piece, std::vector<Row>& rows);
    void JoinTouching(Row& row) const;
    void JoinSplitLabels(std::vector<Row>& rows) const;
    static std::vector<std::vector<const Row*>> Blocks(const std::vector<Row>& rows);
    static size_t Bin(float x, float minX, size_t bins);
    static bool Bridges(const Piece& piece, const std::vector<char>& open, float minX, const std::vector<const Row*>& rows);
    static std::vector<char> Busy(const std::vector<const Row*>& rows, bool sideways, float minX, size_t bins, size_t needed);
    std::vector<Column> Columns(const std::vector<const Row*>& rows) const;
    static std::vector<Column> Ranges(const std::vector<std::vector<const Piece*>>& rows, Column within);
    static std::vector<Column> PartFigures(const std::vector<const Row*>& rows, const std::vector<Column>& columns);
    void AddBlock(const std::vector<const Row*>& rows, Grid& grid) const;
    static size_t ColumnOf(const Piece& piece, const std::vector<Column>& columns);
    static std::vector<bool> Cuts(const std::vector<Word>& words);
    static std::vector<std::pair<size_t, std::string>> CellsOf(const Piece& piece, const std::vector<Column>& columns);
    bool RuledApart(const Row& upper, const Row& lower) const;
    bool InsideRuledGrid(const Row& upper, const Row& lower) const;

    std::vector<Piece> m_pieces;
    std::vector<Rule> m_rules;
    // Pieces made by joining others; a deque, so that rows may point into it.
    mutable std::deque<Piece> m_joined;
};
