#pragma once
// Undo record of a page rotation: undo sets the rotation the page had, redo the new one.
#include "contracts/IUndoItem.h"

class IDocument;

class CPageRotateUndo : public IUndoItem {
public:
    CPageRotateUndo(IDocument* document, int page, int newRotation)
        : m_newRotation(newRotation), m_document(document), m_page(page)
    {
    }

    QString GetName() override { return m_name; }
    void Undo() override { Apply(m_oldRotation); }
    void Redo() override { Apply(m_newRotation); }
    // The rotation before the operation, stored by the operation right after construction.
    void SetOldRotation(int rotation) { m_oldRotation = rotation; }

private:
    void Apply(int rotation);

    int m_newRotation;
    int m_oldRotation = 0;
    QString m_name;
    IDocument* m_document;
    int m_page;
};
