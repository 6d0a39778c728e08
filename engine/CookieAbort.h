#pragma once
// Internal to the engine: the abort flag of a MuPDF cookie, set on one thread (the watchdog, an
// abort, a Stop from the UI) while another runs the work under it. MuPDF's own code reads the flag
// as a plain int between operators; our code sets and reads it through an atomic reference so that
// the stop is seen at once and the access from two threads is defined.
#include <mupdf/fitz.h>

#include <atomic>

namespace orvend::engine {

inline void AbortCookie(fz_cookie* cookie)
{
    std::atomic_ref<int>(cookie->abort).store(1);
}

// False for no cookie. The cookie itself is never const: only this look at it is.
inline bool CookieAborted(const fz_cookie* cookie)
{
    return cookie && std::atomic_ref<int>(const_cast<int&>(cookie->abort)).load() != 0;
}

}  // namespace orvend::engine
