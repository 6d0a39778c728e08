#include "editing/EditFileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "services/LangService.h"

namespace EditFileDialogs {

namespace {

Chooser& CurrentChooser()
{
    static Chooser chooser;
    return chooser;
}

QString Choose(QWidget* parent, bool save, const QString& name, const QString& filter)
{
    if (CurrentChooser())
        return CurrentChooser()(parent, save, name, filter);
    return save ? QFileDialog::getSaveFileName(parent, QString(), name, filter)
                : QFileDialog::getOpenFileName(parent, QString(), name, filter);
}

}  // namespace

void SetChooser(Chooser chooser)
{
    CurrentChooser() = std::move(chooser);
}

QString QtFilter(const QString& resourceFilter)
{
    const QStringList parts = resourceFilter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        // The name may already show its patterns; Qt takes the last parenthesis as the patterns.
        const int open = name.indexOf(QLatin1Char('('));
        if (open > 0)
            name = name.left(open);
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters.append(QStringLiteral("%1 (%2)").arg(name.trimmed(), patterns));
    }
    return filters.join(QStringLiteral(";;"));
}

QString ChooseImageToOpen(QWidget* parent)
{
    QString filter = LoadLangString("OrvendPDF", 34088);
    if (filter.isEmpty())
        filter = QStringLiteral("Images|*.jpg;*.png;*.bmp;*.tiff;*.gif||");
    return Choose(parent, false, QString(), QtFilter(filter));
}

QString ChooseExportFile(QWidget* parent)
{
    const QString filter = QtFilter(QStringLiteral(
        "Jpg Files(*.jpg)|*.jpg|Png Files(*.png)|*.png|Bitmap Files(*.bmp)|*.bmp|All Files (*.*)|*.*||"));
    QString path = Choose(parent, true, QStringLiteral("ExportImg.jpg"), filter);
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".jpg");
    return path;
}

}  // namespace EditFileDialogs
