#pragma once
// The program's own source files (*.h, *.cpp), read once per call: every folder of the source tree
// but those that hold no code of its windows (tests, benchmarks, the engine, the service,
// resources, scripts, documentation, build folders).
#include <QList>
#include <QString>

struct ProgramSource {
    QString path;  // relative to the source root
    QString text;
};

QList<ProgramSource> ProgramSourcesIn(const QString& sourceRoot);
