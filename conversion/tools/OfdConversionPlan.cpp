#include "conversion/tools/OfdConversionPlan.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "conversion/ConversionTexts.h"
#include "services/LangService.h"

namespace {

constexpr int kLastSuffix = 499;

// The same file whatever the spelling of its path (links and "." resolved where the file exists).
QString Canonical(const QString& path)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : real;
}

}  // namespace

QString COfdConversionPlan::OutputFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The folder's name is the dialog's caption in the user's language; a "/" in a translation
    // must not make it two folders.
    QString name = LangText(conversion_text::kOfdCaption);
    name.replace(u'/', u'_');
    return QDir::cleanPath(documents + u'/' + name);
}

QString COfdConversionPlan::ListFolder(const QString& base, const QDate& date)
{
    // Zero-padded: 2025111 could be 11 January or 1 November.
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    QString candidate = base + u'/' + day;
    for (int n = 1; QFileInfo::exists(candidate) && n <= kLastSuffix; ++n)
        candidate = base + u'/' + day + u'_' + QString::number(n);
    return candidate;
}

QString COfdConversionPlan::OutputName(const QString& source)
{
    const QFileInfo info(source);
    if (info.fileName().isEmpty())
        return QStringLiteral("FromOFD.pdf");
    const QString base = info.fileName().lastIndexOf(u'.') > 0 ? info.completeBaseName() : info.fileName();
    return base + QStringLiteral(".pdf");
}

QString COfdConversionPlan::FreeName(const QString& folder, const QString& name, const QSet<QString>& taken, bool onDisk)
{
    const QFileInfo info(name);
    const QString stem = info.completeBaseName(), suffix = info.suffix();
    QString candidate = name;
    for (int n = 1; taken.contains(Canonical(folder + u'/' + candidate)) ||
         (onDisk && QFileInfo::exists(folder + u'/' + candidate));
         ++n)
        candidate = stem + QStringLiteral(" (%1).").arg(n) + suffix;
    return folder + u'/' + candidate;
}

QList<COfdJob> COfdConversionPlan::PlanJobs(const QStringList& sources, const QString& folder)
{
    QList<COfdJob> jobs;
    // Every source is taken, so that no output lands on a source of this run.
    QSet<QString> taken;
    for (const QString& source : sources)
        taken.insert(Canonical(source));
    for (const QString& source : sources) {
        const QString output = FreeName(folder, OutputName(source), taken, false);
        taken.insert(Canonical(output));
        jobs.append({source, output});
    }
    return jobs;
}

QStringList COfdConversionPlan::ExistingOutputs(const QList<COfdJob>& jobs)
{
    QStringList existing;
    for (const COfdJob& job : jobs) {
        if (QFileInfo::exists(job.output))
            existing << job.output;
    }
    return existing;
}

void COfdConversionPlan::KeepExisting(QList<COfdJob>& jobs)
{
    QSet<QString> taken;
    for (const COfdJob& job : jobs)
        taken << Canonical(job.source) << Canonical(job.output);
    for (COfdJob& job : jobs) {
        if (!QFileInfo::exists(job.output))
            continue;
        const QFileInfo info(job.output);
        job.output = FreeName(info.absolutePath(), info.fileName(), taken, true);
        taken.insert(Canonical(job.output));
    }
}
