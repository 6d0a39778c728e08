#pragma once
// One entry of the paragraph editor's content selection on a page: it answers a kind and the
// engine object it stands for (the two keys a page compares) and releases itself.
class CEditSelectionEntry {
public:
    virtual int GetKind() = 0;
    virtual long long GetObjectKey() = 0;
    // Destroys the entry.
    virtual void Release() = 0;

protected:
    virtual ~CEditSelectionEntry() = default;
};
