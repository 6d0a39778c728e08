/* Loading a shared library the first time one of its functions is called (cmake/OrvendLazyLibrary.cmake).
 *
 * The program links a few libraries that only some features use (HTTP, printing, the keyring,
 * QR codes, OFD packages, the optimiser, GIF output). Linked as usual, the dynamic loader maps
 * them and every library they pull in, and runs their initialisers, before main: a third of the
 * way to the first window. Each such library is replaced at link time by a table of jumps, one
 * per function the program calls, which first lead here: the library is opened, every one of its
 * functions the table names is looked up, and later calls jump straight to the library. */
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>

#include "LazyLibrary.h"

static pthread_mutex_t s_lock = PTHREAD_MUTEX_INITIALIZER;

static void Fail(const char* soname, const char* what)
{
    /* The library was there when the program was built and is gone or broken now: the call has no
     * function to go to. The program without it would not have started at all. */
    fprintf(stderr, "orvendpdf: the library %s could not be used (%s)\n", soname, what ? what : "unknown error");
    abort();
}

void* OrvLazyResolve(struct OrvLazyLibrary* library, unsigned long index)
{
    pthread_mutex_lock(&s_lock);
    if (!__atomic_load_n(&library->loaded, __ATOMIC_ACQUIRE)) {
        /* Global, so that a library opened later (a module of this one) finds its symbols too. */
        void* handle = dlopen(library->soname, RTLD_NOW | RTLD_GLOBAL);
        if (!handle)
            Fail(library->soname, dlerror());
        for (unsigned long i = 0; i < library->count; ++i) {
            void* function = dlsym(handle, library->names[i]);
            if (!function)
                Fail(library->soname, library->names[i]);
            __atomic_store_n(&library->table[i], function, __ATOMIC_RELEASE);
        }
        __atomic_store_n(&library->loaded, 1, __ATOMIC_RELEASE);
    }
    pthread_mutex_unlock(&s_lock);
    return library->table[index];
}
