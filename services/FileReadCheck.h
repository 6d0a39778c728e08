#pragma once
// Why a file cannot be opened for reading, found before the engine is asked to load it, so that
// the open-error message can name the cause ("cannot be read for lack of permission") instead of
// calling every failure an unsupported or damaged file.
#include <QString>

enum class EFileReadProblem {
    None,  // a regular file this process may read
    Missing,  // no such file (or a folder on the way is missing)
    NotAFile,  // a folder, device, pipe or socket
    NoPermission,  // the file, or a folder on the way, may not be read by this user
    Other,  // any other error of the system
};

EFileReadProblem CheckFileReadable(const QString& path);

// Language-string id (section "OrvendPDF") of the message for a lack of permission.
constexpr unsigned kNoReadPermissionTextId = 34470;

// The language-string id of the open-error message for problem; 0 when the general open-error
// text fits.
unsigned OpenErrorTextId(EFileReadProblem problem);
