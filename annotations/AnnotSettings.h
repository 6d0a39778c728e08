#pragma once
// The defaults of all 29 annotation kinds for the life of the annotation module: made and read
// from the settings on first use, written back one kind at a time when a pane or a line-width
// change alters a default. Never read again from the store while the program runs.
#include <array>
#include <memory>

#include "annotations/AnnotSetting.h"

class CAnnotSettings {
public:
    static constexpr int kKinds = 29;

    CAnnotSettings();
    // The record of kind 0 to 28; kind 0's record for any other number.
    CAnnotSetting* GetAt(int kind);

    // The login name of the user, the author of new annotations ("" when it cannot be read).
    static QString UserName();

private:
    std::array<std::unique_ptr<CAnnotSetting>, kKinds> m_records;
};
