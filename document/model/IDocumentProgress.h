#pragma once
// The progress window of a long opening or save, as the document sees it: a text, a bar and the
// user's cancel. The view layer makes the real window (CDocumentServices::beginProgress); the
// document only moves the bar and lets the window handle its events between steps of the work.
#include <QString>

class IDocumentProgress {
public:
    virtual ~IDocumentProgress() = default;
    virtual void SetText(const QString& text) = 0;
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetPos(int position) = 0;
    // Lets the window paint and handle its events; Escape cancels.
    virtual void PumpMessages() = 0;
    virtual bool IsCancelled() const = 0;
};
