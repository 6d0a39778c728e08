#include "service/TextToPdf.h"

#include <mupdf/fitz.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

const size_t kMaxTextBytes = 32 * 1024 * 1024;

std::string TextAsHtml(const std::string& text) {
    std::string html = "<html><body>";
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        html += "<p>";
        if (line.empty()) html += "&#160;";
        for (char c : line) {
            if (c == '<') html += "&lt;";
            else if (c == '>') html += "&gt;";
            else if (c == '&') html += "&amp;";
            else if (c == '\t') html += "&#160;&#160;&#160;&#160;";
            else html += c;
        }
        html += "</p>";
    }
    return html + "</body></html>";
}

} // namespace

int TextToPdf(const std::string& input, const std::string& output, std::string& error) {
    std::ifstream in(input, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    std::string text = read.str();
    if (!in.good() && !in.eof()) {
        error = "the text could not be read";
        return 2;
    }
    if (text.size() > kMaxTextBytes) {
        error = "the text is longer than 32 MB";
        return 2;
    }
    std::string html = TextAsHtml(text);
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!ctx) {
        error = "out of memory";
        return 4;
    }
    fz_buffer* buffer = nullptr;
    fz_story* story = nullptr;
    fz_document_writer* writer = nullptr;
    volatile int result = 0;
    fz_var(buffer);
    fz_var(story);
    fz_var(writer);
    fz_try(ctx) {
        buffer = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(html.data()), html.size());
        story = fz_new_story(ctx, buffer, "p { margin: 0; font-family: sans-serif; }", 11, nullptr);
        writer = fz_new_pdf_writer(ctx, output.c_str(), "");
        const fz_rect page = {0, 0, 595, 842}; // A4
        const fz_rect area = {56, 56, 539, 786};
        int more = 1;
        for (int pages = 0; more && pages < 100000; ++pages) {
            fz_rect filled;
            more = fz_place_story(ctx, story, area, &filled);
            fz_device* device = fz_begin_page(ctx, writer, page);
            fz_draw_story(ctx, story, device, fz_identity);
            fz_end_page(ctx, writer);
            std::printf("%d %d\n", pages + 1, 0);
            std::fflush(stdout);
        }
        fz_close_document_writer(ctx, writer);
    }
    fz_always(ctx) {
        fz_drop_document_writer(ctx, writer);
        fz_drop_story(ctx, story);
        fz_drop_buffer(ctx, buffer);
    }
    fz_catch(ctx) {
        error = std::string("the PDF could not be made: ") + fz_caught_message(ctx);
        result = 4;
    }
    fz_drop_context(ctx);
    return result;
}
