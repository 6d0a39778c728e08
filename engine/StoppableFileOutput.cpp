#include "engine/StoppableFileOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orvend::engine {
namespace {

struct OutputState {
    FILE* file = nullptr;
    std::function<bool()> stop;
};

void Write(fz_context* ctx, void* opaque, const void* data, size_t n)
{
    auto* state = static_cast<OutputState*>(opaque);
    if (state->stop && state->stop())
        fz_throw(ctx, FZ_ERROR_GENERIC, "the save was stopped");
    if (n && std::fwrite(data, 1, n, state->file) != n)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot write the file: %s", std::strerror(errno));
}

void SeekOutput(fz_context* ctx, void* opaque, int64_t offset, int whence)
{
    if (fseeko(static_cast<OutputState*>(opaque)->file, static_cast<off_t>(offset), whence) != 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek in the file: %s", std::strerror(errno));
}

int64_t Tell(fz_context* ctx, void* opaque)
{
    const off_t at = ftello(static_cast<OutputState*>(opaque)->file);
    if (at < 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot tell in the file: %s", std::strerror(errno));
    return at;
}

void Close(fz_context* ctx, void* opaque)
{
    auto* state = static_cast<OutputState*>(opaque);
    FILE* file = state->file;
    state->file = nullptr;
    if (file && std::fclose(file) != 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot close the file: %s", std::strerror(errno));
}

void DropOutput(fz_context*, void* opaque)
{
    auto* state = static_cast<OutputState*>(opaque);
    if (state->file)
        std::fclose(state->file);
    delete state;
}

}  // namespace

fz_output* NewStoppableFileOutput(fz_context* ctx, const char* path, const std::function<bool()>& stop)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot open %s: %s", path, std::strerror(errno));
    auto* state = new OutputState{file, stop};
    fz_output* out = nullptr;
    fz_try(ctx)
    {
        out = fz_new_output(ctx, 8192, state, Write, Close, DropOutput);
    }
    fz_catch(ctx)
    {
        DropOutput(ctx, state);
        fz_rethrow(ctx);
    }
    out->seek = SeekOutput;
    out->tell = Tell;
    return out;
}

void SaveDocumentStoppably(fz_context* ctx, pdf_document* doc, const char* path, const pdf_write_options* options,
                           const std::function<bool()>& stop)
{
    fz_output* out = NewStoppableFileOutput(ctx, path, stop);
    fz_try(ctx)
    {
        pdf_write_document(ctx, doc, out, options);
        fz_close_output(ctx, out);
    }
    fz_always(ctx)
    {
        fz_drop_output(ctx, out);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

}  // namespace orvend::engine
