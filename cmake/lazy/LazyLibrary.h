/* One library loaded at its first call (cmake/lazy/LazyLibrary.c). */
#ifndef ORVEND_LAZY_LIBRARY_H
#define ORVEND_LAZY_LIBRARY_H

struct OrvLazyLibrary {
    const char* soname;
    const char* const* names;
    void** table; /* where each function's jump goes: its first-call entry, then the function */
    unsigned long count;
    int loaded;
};

/* Opens the library once (every thread waits for the first), fills its table and returns the
 * address of function `index`. Ends the program when the library or a function is missing. */
__attribute__((visibility("hidden"))) void* OrvLazyResolve(struct OrvLazyLibrary* library, unsigned long index);

#endif
