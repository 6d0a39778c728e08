#include "engine/EngineContext.h"

#include <atomic>
#include <mutex>

#include "engine/AllocatorTuning.h"
#include "engine/BoundedWork.h"
#include "engine/CountingAllocator.h"
#include "engine/DetachedDrawing.h"
#include "engine/FzLocks.h"
#include "engine/ImageDecodePolicy.h"
#include "engine/PDSDK.h"

namespace orvend::engine {
namespace {

FzLocks g_locks;
fz_context* g_baseContext = nullptr;
// Bumped by every load and unload, so that a thread's clone from an earlier load is not reused.
std::atomic<unsigned> g_generation{0};
std::mutex g_baseMutex;
// How long unloading waits for drawing threads that closed views let go of.
constexpr int kUnloadWaitMs = 500;

void LockFz(void*, int lock)
{
    g_locks.Lock(lock);
}
void UnlockFz(void*, int lock)
{
    g_locks.Unlock(lock);
}

fz_locks_context g_lockContext = {nullptr, LockFz, UnlockFz};

// Owns the calling thread's clone and drops it when the thread ends.
struct ThreadClone {
    fz_context* context = nullptr;
    unsigned generation = 0;
    ~ThreadClone() { Drop(); }
    void Drop()
    {
        // A clone of a family that PDF_UnLoadSDK already dropped must not be touched again.
        if (context && generation == g_generation.load())
            fz_drop_context(context);
        context = nullptr;
    }
};

thread_local ThreadClone t_clone;
thread_local fz_context* t_own = nullptr;

// An own family's store: enough for one file's fonts and images in passing.
constexpr size_t kOwnStoreBytes = size_t(64) << 20;

}  // namespace

struct OwnThreadContext::Family {
    FzLocks locks;
    fz_locks_context lockContext{};
    fz_context* context = nullptr;
};

OwnThreadContext::OwnThreadContext() : m_outer(t_own)
{
    if (!PDF_IsSDKLoaded())
        return;
    m_family = new Family;
    m_family->lockContext = {m_family, [](void* user, int lock) { static_cast<Family*>(user)->locks.Lock(lock); },
                             [](void* user, int lock) { static_cast<Family*>(user)->locks.Unlock(lock); }};
    fz_context* ctx = fz_new_context(CountingAllocator(), &m_family->lockContext, kOwnStoreBytes);
    if (ctx) {
        bool ready = true;
        fz_try(ctx)
        {
            fz_register_document_handlers(ctx);
            UseImageDecodePolicy(ctx);
        }
        fz_catch(ctx)
        {
            ready = false;
        }
        if (!ready) {
            fz_drop_context(ctx);
            ctx = nullptr;
        }
    }
    if (!ctx) {
        delete m_family;
        m_family = nullptr;
        return;
    }
    fz_set_warning_callback(ctx, nullptr, nullptr);
    fz_set_error_callback(ctx, nullptr, nullptr);
    m_family->context = ctx;
    t_own = ctx;
}

OwnThreadContext::~OwnThreadContext()
{
    if (!m_family)
        return;
    t_own = m_outer;
    fz_drop_context(m_family->context);
    delete m_family;
}

fz_context* ThreadContext()
{
    if (t_own)
        return t_own;
    const unsigned generation = g_generation.load();
    if (t_clone.context && t_clone.generation == generation)
        return t_clone.context;
    std::lock_guard guard(g_baseMutex);
    if (!g_baseContext)
        return nullptr;
    if (t_clone.context && t_clone.generation != generation)
        t_clone.context = nullptr;  // belonged to an unloaded family; its memory went with it
    t_clone.context = fz_clone_context(g_baseContext);
    t_clone.generation = g_generation.load();
    return t_clone.context;
}

void EmptyResourceCaches()
{
    if (fz_context* ctx = ThreadContext()) {
        fz_empty_store(ctx);
        fz_purge_glyph_cache(ctx);
    }
}

}  // namespace orvend::engine

using namespace orvend::engine;

int PDF_LoadSDK(const char* /*initString*/)
{
    std::lock_guard guard(g_baseMutex);
    if (g_baseContext)
        return PD_OK;
    TuneAllocator();
    g_baseContext = fz_new_context(CountingAllocator(), &g_lockContext, FZ_STORE_DEFAULT);
    if (!g_baseContext)
        return PD_ERROR;
    fz_try(g_baseContext)
    {
        fz_register_document_handlers(g_baseContext);
        UseImageDecodePolicy(g_baseContext);
    }
    fz_catch(g_baseContext)
    {
        fz_drop_context(g_baseContext);
        g_baseContext = nullptr;
        return PD_ERROR;
    }
    // MuPDF's own warnings go to stderr by default; the program reports failures through status.
    fz_set_warning_callback(g_baseContext, nullptr, nullptr);
    fz_set_error_callback(g_baseContext, nullptr, nullptr);
    ++g_generation;
    return PD_OK;
}

void PDF_UnLoadSDK()
{
    // The calling thread's clone goes first. Drawing threads that closed views let go of may
    // still be inside a MuPDF call on clones of this family: they get a moment to end. One that
    // does not (a decode of seconds) keeps its family: the base is left to the process's end
    // rather than freed under it, and the generation stays, so its clone still answers it.
    t_clone.Drop();
    StopWorkWatchdog();
    const bool drawingEnded = WaitForDrawingThreadsLetGo(kUnloadWaitMs);
    std::lock_guard guard(g_baseMutex);
    if (!g_baseContext)
        return;
    if (drawingEnded) {
        fz_drop_context(g_baseContext);
        ++g_generation;
    }
    g_baseContext = nullptr;
}

bool PDF_IsSDKLoaded()
{
    std::lock_guard guard(g_baseMutex);
    return g_baseContext != nullptr;
}
