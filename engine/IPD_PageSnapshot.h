#pragma once
// Whole-page snapshots for undo: a page's dictionary with its content streams, resources and
// annotations, copied out of the document so that it can be written back into a page later,
// also after the page was deleted and a placeholder page was inserted in its stead, and after the
// document was saved and taken up again.

class IPD_Document;

// Opaque; made by PDSDK_ClonePageHandler and freed with PDSDK_DestroyPageHandlerClone.
class IPD_PageSnapshot;

// A snapshot of the page whose handle (IPD_Page::GetHandle) is pageHandle in document; null when
// the document is closed or holds no page of that handle.
IPD_PageSnapshot* PDSDK_ClonePageHandler(IPD_Document* document, int pageHandle);

// Writes the snapshot into the page of document whose handle is pageHandle: afterwards the page
// shows exactly what the snapshotted page showed (content, resources, boxes, rotation,
// annotations). The page keeps its handle; pages taken from the document earlier show the new
// state. A snapshot may be written any number of times. Returns 0, or PD_ERROR for a null
// snapshot, a closed document or an unknown handle (nothing is changed then).
int PDSDK_CopyPageHandler(IPD_Document* document, int pageHandle, const IPD_PageSnapshot* snapshot);

// Frees a snapshot; null is allowed. Needs no document.
void PDSDK_DestroyPageHandlerClone(IPD_PageSnapshot* snapshot);
