#pragma once
// One item of the "EditPara" tool's multi-selection on a page: a paragraph (1), a path (2) or an
// image (3), kept by the page (IPage::AddContentSelection) until it clears its list.
#include "document/view/EditSelectionEntry.h"

class CEditSelItem : public CEditSelectionEntry {
public:
    enum Kind { kParagraph = 1, kPath = 2, kImage = 3 };

    CEditSelItem(int kind, void* object) : m_kind(kind), m_object(object) {}
    int GetKind() override { return m_kind; }
    long long GetObjectKey() override { return reinterpret_cast<long long>(m_object); }
    void Release() override { delete this; }
    void* Object() const { return m_object; }

    static long long KeyOf(const void* object) { return reinterpret_cast<long long>(object); }

private:
    int m_kind;
    void* m_object;
};
