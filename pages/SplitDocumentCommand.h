#pragma once
// The split command of the page thumbnails and the Page tab: the split dialogs, a new folder for
// the parts, the parts written under a progress window that can be cancelled, and a report. The
// folder is opened when every part was written; parts that could not be written are named in a
// message instead.
#include <QString>

#include <functional>

class QWidget;

struct SplitCommandPrompts {
    std::function<void(const QString& text)> message;
    std::function<void(const QString& folder)> openFolder;
};

void RunSplitCommand(QWidget* owner, const QString& path, const QString& password, const SplitCommandPrompts& prompts);
