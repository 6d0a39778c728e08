#pragma once
// The invoice columns of a spreadsheet request ([{"header", "value": [texts], "number_format"?},
// ...]), read as a stream: every cell's text goes into one buffer and a cell is its offset and
// length there, so a request takes a small multiple of its size. A tree of the JSON took about a
// hundred bytes a value: 16 requests of 8 MB reached 955 MB.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class SpreadsheetColumns {
public:
    struct Column {
        std::string header;
        bool hasNumberFormat = false;
        std::string numberFormat;
        std::vector<std::pair<uint32_t, uint32_t>> cells; // offset and length in the texts
    };

    // Reads the body; false with the reason a client is told.
    bool Read(const std::string& body, std::string& error);
    const std::vector<Column>& Columns() const { return m_columns; }
    // The text of a cell, ended by a NUL in the buffer.
    std::string_view Cell(const Column& column, size_t row) const {
        return {m_texts.data() + column.cells[row].first, column.cells[row].second};
    }
    size_t Rows() const;

    static const size_t kMaxColumns = 64;
    static const size_t kMaxRows = 100000;
    static const size_t kMaxNumberFormat = 64;

private:
    friend class SpreadsheetReader;
    std::string m_texts;
    std::vector<Column> m_columns;
};
