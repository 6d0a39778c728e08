#pragma once
// Internal to the engine: calling MuPDF from C++ code that holds C++ objects.
//
// MuPDF reports errors with longjmp, which would jump over the destructors of the C++ objects
// between the call and the nearest fz_try. MuCall runs a lambda that only calls MuPDF (it makes
// no C++ objects of its own) inside fz_try and turns an error into a C++ exception, which
// unwinds properly.
#include <mupdf/fitz.h>

#include <stdexcept>

namespace orvend::engine::content {

struct MuPdfError : std::runtime_error {
    MuPdfError() : std::runtime_error("MuPDF error") {}
};

template <typename F>
void MuCall(fz_context* ctx, F&& call)
{
    bool failed = false;
    fz_try(ctx)
    {
        call();
    }
    fz_catch(ctx)
    {
        failed = true;
    }
    if (failed)
        throw MuPdfError();
}

}  // namespace orvend::engine::content
