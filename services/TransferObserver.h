#pragma once

// Lets the caller of a transfer stop it and follow it. Called on the thread that runs the transfer;
// an implementer that touches a window posts to it.
class ITransferObserver {
public:
    virtual ~ITransferObserver() = default;

    // Non-zero asks the transfer to stop as soon as it can; the transfer then fails.
    virtual int IsCancelled() = 0;

    // Share of the transfer done, from 0 to 100.
    virtual void OnProgress(float percent) = 0;
};
