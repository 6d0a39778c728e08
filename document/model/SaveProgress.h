#pragma once
// Shows a save's progress in the progress window and passes the user's cancel to the engine.
#include "engine/IPD_SaveProgress.h"

class IDocumentProgress;

class CSaveProgress : public IPD_SaveProgress {
public:
    explicit CSaveProgress(IDocumentProgress* window) : m_window(window) {}

    int IsCancelled() override { return m_cancelled; }
    void SetRange(float from, float to) override;
    // Moves the bar and lets the window handle its events (Esc cancels); non-zero once cancelled.
    int SetPosition(float position) override;

private:
    int m_cancelled = 0;
    IDocumentProgress* m_window;
};
