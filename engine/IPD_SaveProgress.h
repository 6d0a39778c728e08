#pragma once
// Progress and cancel callback that IPD_Creator::Save reports to while it writes.

// Implemented by the caller; called on the saving thread from inside IPD_Creator::Save.
class IPD_SaveProgress {
public:
    // Non-zero once the user asked to stop; the save then ends with PD_SAVE_CANCELLED.
    virtual int IsCancelled() = 0;
    // The range the following positions lie in (the engine reports 0 to 100).
    virtual void SetRange(float from, float to) = 0;
    // The current position; a non-zero answer cancels the save.
    virtual int SetPosition(float position) = 0;
    virtual ~IPD_SaveProgress() = default;
};
