#pragma once
// The defaults of all 29 annotation kinds for the life of the annotation module: each kind's
// made and read from the settings the first time it is asked for (the module is made at start-up,
// before the first page, and most sessions use a kind or two), written back one kind at a time
// when a pane or a line-width change alters a default. Never read again from the store while the
// program runs.
#include <array>
#include <memory>

#include "annotations/AnnotSetting.h"

class CAnnotSettings {
public:
    static constexpr int kKinds = 29;

    // The record of kind 0 to 28, read on the first ask; kind 0's record for any other number.
    CAnnotSetting* GetAt(int kind);
    // Whether that kind's record has been read yet.
    bool IsLoaded(int kind) const;

    // The login name of the user, the author of new annotations ("" when it cannot be read).
    static QString UserName();

private:
    static int ValidKind(int kind) { return kind < 0 || kind >= kKinds ? 0 : kind; }

    std::array<std::unique_ptr<CAnnotSetting>, kKinds> m_records;
    QString m_userName;
    bool m_userNameRead = false;
};
