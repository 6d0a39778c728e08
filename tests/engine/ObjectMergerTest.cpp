// The optimiser's merge of identical objects: what is written alike becomes one object that every
// reference names, objects that differed only by naming merged ones merge in turn, streams are
// left to the pass that compares their bytes, and the caller's stop ends the pass.
#include <gtest/gtest.h>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <string>
#include <vector>

#include "engine/EngineContext.h"
#include "engine/PDSDK.h"
#include "engine/optimize/ObjectMerger.h"

namespace {

using orvend::engine::optimize::ObjectMerger;

class ObjectMergerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(0, PDF_LoadSDK(nullptr)); }
    void SetUp() override
    {
        m_ctx = orvend::engine::ThreadContext();
        m_doc = pdf_create_document(m_ctx);
    }
    void TearDown() override { pdf_drop_document(m_ctx, m_doc); }

    pdf_obj* Parse(const std::string& text)
    {
        fz_stream* stream = fz_open_memory(m_ctx, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        pdf_lexbuf lexbuf;
        pdf_lexbuf_init(m_ctx, &lexbuf, PDF_LEXBUF_SMALL);
        pdf_obj* obj = pdf_parse_stm_obj(m_ctx, m_doc, stream, &lexbuf);
        pdf_lexbuf_fin(m_ctx, &lexbuf);
        fz_drop_stream(m_ctx, stream);
        return obj;
    }
    // Adds the object parsed from text; returns its number.
    int Add(const std::string& text)
    {
        pdf_obj* obj = Parse(text);
        pdf_obj* ref = pdf_add_object_drop(m_ctx, m_doc, obj);
        const int number = pdf_to_num(m_ctx, ref);
        pdf_drop_obj(m_ctx, ref);
        return number;
    }
    int AddStream(const std::string& dict, const std::string& data)
    {
        fz_buffer* buffer = fz_new_buffer_from_copied_data(m_ctx, reinterpret_cast<const unsigned char*>(data.data()), data.size());
        pdf_obj* obj = Parse(dict);
        pdf_obj* ref = pdf_add_stream(m_ctx, m_doc, buffer, obj, 0);
        pdf_drop_obj(m_ctx, obj);
        fz_drop_buffer(m_ctx, buffer);
        const int number = pdf_to_num(m_ctx, ref);
        pdf_drop_obj(m_ctx, ref);
        return number;
    }
    // The number the entry key of object holder names.
    int Named(int holder, const char* key)
    {
        pdf_obj* obj = pdf_load_object(m_ctx, m_doc, holder);
        const int number = pdf_to_num(m_ctx, pdf_dict_gets(m_ctx, obj, key));
        pdf_drop_obj(m_ctx, obj);
        return number;
    }

    fz_context* m_ctx = nullptr;
    pdf_document* m_doc = nullptr;
};

TEST_F(ObjectMergerTest, IdenticalObjectsBecomeOneThatEveryReferenceNames)
{
    const int border1 = Add("<< /Type /Border /W 0 >>");
    const int border2 = Add("<< /Type /Border /W 0 >>");
    const int other = Add("<< /Type /Border /W 1 >>");
    // Two actions that differ only by which border they name: alike once the borders are one.
    const int action1 = Add("<< /S /URI /URI (https://example.org/) /BS " + std::to_string(border1) + " 0 R >>");
    const int action2 = Add("<< /S /URI /URI (https://example.org/) /BS " + std::to_string(border2) + " 0 R >>");
    const int holder = Add("<< /A " + std::to_string(action2) + " 0 R /B " + std::to_string(border2) + " 0 R /C " +
                           std::to_string(other) + " 0 R >>");
    // Streams with one dictionary and other bytes stay apart.
    const int stream1 = AddStream("<< /Length 3 >>", "abc");
    const int stream2 = AddStream("<< /Length 3 >>", "xyz");
    const int streams = Add("<< /S1 " + std::to_string(stream1) + " 0 R /S2 " + std::to_string(stream2) + " 0 R >>");
    pdf_dict_put_drop(m_ctx, pdf_trailer(m_ctx, m_doc), PDF_NAME(Info), pdf_new_indirect(m_ctx, m_doc, border2, 0));

    ObjectMerger merger(m_ctx, m_doc);
    ASSERT_TRUE(merger.Run([] { return false; }));
    EXPECT_EQ(2, merger.Merged());
    EXPECT_EQ(action1, Named(holder, "A"));
    EXPECT_EQ(border1, Named(holder, "B"));
    EXPECT_EQ(other, Named(holder, "C"));
    EXPECT_EQ(border1, Named(action1, "BS"));
    EXPECT_EQ(border1, pdf_to_num(m_ctx, pdf_dict_get(m_ctx, pdf_trailer(m_ctx, m_doc), PDF_NAME(Info))));
    EXPECT_EQ(stream1, Named(streams, "S1"));
    EXPECT_EQ(stream2, Named(streams, "S2"));
}

// The pass asks its caller whether to stop as it goes, so that a file of many objects ends when
// its time bound says (MuPDF's own merge, inside its save, could not be stopped).
TEST_F(ObjectMergerTest, TheStopEndsThePass)
{
    for (int i = 0; i < 2000; ++i)
        Add("<< /Type /StructElem /S /Link /K " + std::to_string(i % 2) + " >>");
    int asked = 0;
    ObjectMerger merger(m_ctx, m_doc);
    EXPECT_FALSE(merger.Run([&] { return ++asked >= 2; }));
    EXPECT_EQ(2, asked);
}

}  // namespace
