#pragma once
// While it lives, every engine call of the thread that made it works in an engine context of a
// family of its own (own store, locks and font library) instead of a clone of the shared one.
//
// Work with whole files on several threads at once (the batch dialog's files) queues on the
// shared family's locks: one for every allocation and one for every font call. Every engine
// object made under it must be released before it goes and never be handed to another thread.
// It may be nested; when the engine is not loaded it does nothing.
class PD_OwnThreadContext {
public:
    PD_OwnThreadContext();
    ~PD_OwnThreadContext();
    PD_OwnThreadContext(const PD_OwnThreadContext&) = delete;
    PD_OwnThreadContext& operator=(const PD_OwnThreadContext&) = delete;

private:
    void* m_own = nullptr;  // the engine's own context scope
};
