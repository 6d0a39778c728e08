// The batch dialog's compression one file at a time and several at once, interleaved, so that
// both meet the same load on a shared machine:
//
//     orvend-batch-bench WIDTH ROUNDS OUT_DIR FILE...
//
// Each round runs the batch's compress worker over the files (BatchWorkers::Compress, level
// "high", the dialog's default) once with one file at a time and once WIDTH at a time, each into a
// fresh folder, and prints both times and their ratio, and the processor time each took (user
// and system apart, all threads): on a shared machine a wall ratio far above 1/WIDTH with about the
// same processor time means the cores were busy with others, not that the files waited on each
// other. The last line gives the medians.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "conversion/BatchWorkers.h"
#include "engine/PDSDK.h"

namespace {

class CQuietSink : public IBatchSink {
public:
    void SetCurrent(int, int, const QString&) override {}
    void SetProgress(int) override {}
    void SetFileResult(int, int state) override { failed += state == kBatchFileFailed ? 1 : 0; }
    bool IsCancelled() const override { return false; }
    int failed = 0;
};

struct CpuTime {
    double user = 0;
    double system = 0;
};

CpuTime CpuNow()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6,
            double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6};
}

// Seconds for one run into a fresh folder (cpu: the processor seconds it took, user and system);
// -1 when a file failed.
double TimeRun(const QStringList& files, int width, const QString& folder, CpuTime* cpu)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    BatchJob job;
    job.files = files;
    job.outputFolder = folder;
    job.compressionLevel = 2;
    job.parallelFiles = width;
    CQuietSink sink;
    QElapsedTimer timer;
    const CpuTime cpuBefore = CpuNow();
    timer.start();
    const BatchOutcome outcome = BatchWorkers::Compress(job, sink);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const CpuTime cpuAfter = CpuNow();
    *cpu = {cpuAfter.user - cpuBefore.user, cpuAfter.system - cpuBefore.system};
    return sink.failed || outcome.written.size() != files.size() ? -1 : seconds;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5 || PDF_LoadSDK(nullptr) != 0) {
        std::fprintf(stderr, "usage: orvend-batch-bench WIDTH ROUNDS OUT_DIR FILE...\n");
        return 2;
    }
    const int width = std::max(1, std::atoi(argv[1]));
    const int rounds = std::max(1, std::atoi(argv[2]));
    const QString out = QString::fromLocal8Bit(argv[3]);
    QStringList files;
    for (int i = 4; i < argc; ++i)
        files << QString::fromLocal8Bit(argv[i]);
    std::vector<double> one, many, ratios;
    for (int round = 1; round <= rounds; ++round) {
        CpuTime cpuA, cpuB;
        const double a = TimeRun(files, 1, out + "/one", &cpuA);
        const double b = TimeRun(files, width, out + "/many", &cpuB);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "a file failed in round %d\n", round);
            return 1;
        }
        one.push_back(a);
        many.push_back(b);
        ratios.push_back(b / a);
        std::printf("round %d: %d files, one at a time %.2f s (cpu %.2f s user + %.2f s system), %d at a time %.2f s "
                    "(cpu %.2f s user + %.2f s system), ratio %.3f\n",
                    round, int(files.size()), a, cpuA.user, cpuA.system, width, b, cpuB.user, cpuB.system, b / a);
    }
    std::printf("median: one at a time %.2f s, %d at a time %.2f s, ratio %.3f\n", Median(one), width, Median(many),
                Median(ratios));
    PDF_UnLoadSDK();
    return 0;
}
