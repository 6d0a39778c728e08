#pragma once
// The print system's side of a run: a finished file handed to a queue in one request, so that a
// queue never holds a job that is still being written.
#include <QString>

namespace CupsQueue {

// What a queue does when nobody chooses: its own copies, collation and IPP "sides".
struct QueueDefaults {
    int copies = 1;
    bool collate = false;
    QString sides;
    bool twoSided = false;  // the queue can print on both sides
};

// The queue's defaults as the print system holds them; those it does not name keep the values
// above.
QueueDefaults Defaults(const QString& printer);

// Sends the file to the queue; the job id, or 0 with the print system's reason in error.
// sides: the IPP "sides" value to ask for ("two-sided-short-edge" for a booklet), or "" for
// the queue's own choice.
int Submit(const QString& printer, const QString& path, const QString& title, const QString& sides, QString* error);

}  // namespace CupsQueue
