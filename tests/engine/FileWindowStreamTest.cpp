// The windowed file stream documents read through: every seek, inside the window or not, from the
// start or the end, gives the file's own bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "RenderFixtures.h"
#include "engine/EngineContext.h"
#include "engine/FileWindowStream.h"
#include "engine/PDSDK.h"

namespace orvend::test {
namespace {

class FileWindowStreamTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(PDF_LoadSDK(nullptr), 0); }

    // Bytes that differ from their neighbours, so a read from a wrong offset shows.
    static std::string Pattern(size_t size)
    {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
        return bytes;
    }

    ScratchFolder m_folder{"stream"};
};

TEST_F(FileWindowStreamTest, SeeksAndReadsGiveTheFileBytes)
{
    constexpr int64_t kSize = 200 * 1024 + 123;  // several windows and a bit
    const std::string bytes = Pattern(kSize);
    const std::string path = m_folder.Path() + "/bytes.bin";
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    fz_context* ctx = orvend::engine::ThreadContext();
    ASSERT_TRUE(ctx);
    fz_stream* stream = orvend::engine::OpenFileWindowStream(ctx, path.c_str());
    ASSERT_TRUE(stream);
    struct Seek {
        int64_t offset;
        int whence;
        int64_t expected;  // the position it should land on
    };
    // A read after a seek outside the window fills the window from there: after the seek to 50,
    // it holds [50, 50 + W). Forwards and backwards within it, onto its last byte and just past
    // it, just before the new window, far ahead, back to the start, from the end and onto the end.
    constexpr int64_t W = static_cast<int64_t>(orvend::engine::kFileWindowBytes);
    const Seek seeks[] = {{50, SEEK_SET, 50},          {100, SEEK_SET, 100},
                          {60, SEEK_SET, 60},          {50 + W - 1, SEEK_SET, 50 + W - 1},
                          {50 + W, SEEK_SET, 50 + W},  {50 + W - 1, SEEK_SET, 50 + W - 1},
                          {150000, SEEK_SET, 150000},  {0, SEEK_SET, 0},
                          {-10, SEEK_END, kSize - 10}, {5, SEEK_CUR, kSize - 10 + 3 + 5},
                          {0, SEEK_END, kSize}};
    for (const Seek& seek : seeks) {
        SCOPED_TRACE(testing::Message() << "seek " << seek.offset << " whence " << seek.whence);
        fz_seek(ctx, stream, seek.offset, seek.whence);
        ASSERT_EQ(fz_tell(ctx, stream), seek.expected);
        unsigned char read[3] = {};
        const size_t count = fz_read(ctx, stream, read, sizeof read);
        const size_t expectedCount = static_cast<size_t>(std::min<int64_t>(3, kSize - seek.expected));
        ASSERT_EQ(count, expectedCount);
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(read[i], static_cast<unsigned char>(bytes[static_cast<size_t>(seek.expected) + i])) << i;
        EXPECT_EQ(fz_tell(ctx, stream), seek.expected + static_cast<int64_t>(count));
    }
    // A read across a window's end continues with the next window's bytes.
    fz_seek(ctx, stream, 1000, SEEK_SET);
    fz_read_byte(ctx, stream);  // the window is now [1000, 1000 + W)
    fz_seek(ctx, stream, 1000 + W - 20, SEEK_SET);
    std::string across(40, '\0');
    ASSERT_EQ(fz_read(ctx, stream, reinterpret_cast<unsigned char*>(across.data()), across.size()), across.size());
    EXPECT_EQ(across, bytes.substr(static_cast<size_t>(1000 + W - 20), 40));
    fz_drop_stream(ctx, stream);
}

TEST_F(FileWindowStreamTest, MissingFileThrows)
{
    fz_context* ctx = orvend::engine::ThreadContext();
    ASSERT_TRUE(ctx);
    fz_stream* stream = nullptr;
    bool thrown = false;
    // Made before the try: the engine's error jumps past the destructors of temporaries.
    const std::string missing = m_folder.Path() + "/missing";
    fz_var(stream);
    fz_var(thrown);
    fz_try(ctx)
    {
        stream = orvend::engine::OpenFileWindowStream(ctx, missing.c_str());
    }
    fz_catch(ctx)
    {
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(stream, nullptr);
}

}  // namespace
}  // namespace orvend::test
