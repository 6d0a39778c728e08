#pragma once
// Implemented by the program: long engine work (progressive rendering, saving) asks it between
// steps whether to stop for now and give the caller its thread back.

class IPD_Pause {
public:
    // Non-zero: the engine stops at the next step boundary and reports that it can continue.
    virtual int NeedToPauseNow() = 0;

    virtual ~IPD_Pause() = default;
};
