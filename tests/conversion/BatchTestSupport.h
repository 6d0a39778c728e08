#pragma once
// Real PDF files for the batch tests, the fixture of the worker tests and a sink that records
// what a worker reports.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>

#include <gtest/gtest.h>

#include "conversion/BatchJob.h"

#include "conversion/BatchSink.h"

namespace batchtest {

// A PDF of pages pages, each with the line "<tag> page <n>".
bool WriteTextFile(const QString& path, const QString& tag, int pages = 1);
// The same file encrypted with the open password (AES-256).
bool WriteEncryptedFile(const QString& path, const QString& tag, const QString& password);
// A file named like a PDF that is none.
bool WriteDamagedFile(const QString& path);
// The number of pages of a PDF (−1 when it does not open), opened with password.
int PageCount(const QString& path, const QString& password = QString());
// The text of every page, as mutool extracts it.
QString MutoolText(const QString& path);
// True when qpdf --check accepts the file.
bool QpdfAccepts(const QString& path, const QString& password = QString());
// Every file under folder, recursively, relative to it, sorted.
QStringList FilesUnder(const QString& folder);

// Workers on real files: the engine loaded, a scratch folder with "in" and "out" in it.
class CBatchWorkerFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A job over files into the "out" folder.
    BatchJob Job(const QStringList& files) const;

    QString m_root, m_in, m_out;
    bool m_loaded = false;
};

class CRecordingSink : public IBatchSink {
public:
    void SetCurrent(int index, int, const QString&) override { current = index; }
    void SetProgress(int percent) override { progress << percent; }
    void SetFileResult(int index, int state) override
    {
        states << qMakePair(index, state);
        if (cancelAfterMarks > 0 && int(states.size()) >= cancelAfterMarks)
            cancelled = true;
    }
    bool IsCancelled() const override { return cancelled; }
    // The last mark of each file.
    int FinalState(int index) const;

    int current = -1;
    QList<int> progress;
    QList<QPair<int, int>> states;
    int cancelAfterMarks = 0;
    std::atomic<bool> cancelled{false};
};

}  // namespace batchtest
