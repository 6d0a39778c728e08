// MuPDF's headers check the order in which its locks are taken whenever NDEBUG is not defined,
// through functions that only a debug build of MuPDF has. The library the engine links is a
// release build, so a debug build of ours supplies them, checking nothing.
#include <mupdf/fitz.h>

#ifdef FITZ_DEBUG_LOCKING
void fz_assert_lock_held(fz_context*, int) {}
void fz_assert_lock_not_held(fz_context*, int) {}
void fz_lock_debug_lock(fz_context*, int) {}
void fz_lock_debug_unlock(fz_context*, int) {}
#endif
