#include "conversion/BatchSink.h"

void CBatchMarks::Mark(int index, int state)
{
    switch (state) {
    case kBatchFileDone: ++m_outcome.done; break;
    case kBatchFileFailed: ++m_outcome.failed; break;
    case kBatchFileSkipped: ++m_outcome.skipped; break;
    case kBatchFileStopped: ++m_outcome.stopped; return;  // the row keeps its running mark
    default: break;
    }
    m_sink.SetFileResult(index, state);
}

void CBatchMarks::Fail(int index, const QString& reason)
{
    m_sink.SetFileReason(index, reason);
    Mark(index, kBatchFileFailed);
}
