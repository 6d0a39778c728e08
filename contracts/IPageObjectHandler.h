#pragma once
// Edits one kind of page content object (1 image, 2 path) for the paragraph-editing tool.

class IPage;
class IPD_PageObject;
class QPainter;

class IPageObjectHandler {
public:
    // 1 for images, 2 for paths.
    virtual int GetType() = 0;
    // Non-zero when the object is of the handler's kind.
    virtual int CanHandle(IPD_PageObject* object) = 0;
    // Draws the frame and handles of a selected object.
    virtual void DrawSelection(IPD_PageObject* object, IPage* page, QPainter* painter) = 0;
    virtual ~IPageObjectHandler() = default;
};
