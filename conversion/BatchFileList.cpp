#include "conversion/BatchFileList.h"

#include <QApplication>
#include <QFileInfo>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QStyle>

#include <sys/stat.h>

#include "conversion/BatchSink.h"
#include "conversion/BatchTexts.h"
#include "services/LangService.h"

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kStateRole = Qt::UserRole + 1;
constexpr int kDamagedRole = Qt::UserRole + 2;
constexpr int kReasonRole = Qt::UserRole + 3;
constexpr int kNoState = -1;

QString SameFileKey(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Two names of one file: the same path after links are resolved, or, on a file system that
// ignores letter case, the same file on disk under another spelling.
bool SameFile(const QString& a, const QString& b)
{
    if (SameFileKey(a) == SameFileKey(b))
        return true;
    if (SameFileKey(a).compare(SameFileKey(b), Qt::CaseInsensitive) != 0)
        return false;
    struct stat first {}, second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The name, folder and size (64-bit, so files over 4 GB show their true size) of a row.
QString ToolTipOf(const QFileInfo& info)
{
    return info.absoluteFilePath() + QLatin1Char('\n') + QLocale().formattedDataSize(info.size());
}

}  // namespace

CBatchFileList::CBatchFileList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

bool CBatchFileList::Contains(const QString& path) const
{
    for (int row = 0; row < count(); ++row)
        if (SameFile(PathAt(row), path))
            return true;
    return false;
}

bool CBatchFileList::AddFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || Contains(path))
        return false;
    auto* item = new QListWidgetItem(info.fileName(), this);
    item->setData(kPathRole, info.absoluteFilePath());
    item->setData(kStateRole, kNoState);
    item->setToolTip(ToolTipOf(info));
    Q_EMIT filesChanged();
    return true;
}

QStringList CBatchFileList::Paths() const
{
    QStringList paths;
    for (int row = 0; row < count(); ++row)
        paths << PathAt(row);
    return paths;
}

QString CBatchFileList::PathAt(int row) const
{
    const QListWidgetItem* entry = item(row);
    return entry ? entry->data(kPathRole).toString() : QString();
}

void CBatchFileList::SetItemReason(int row, const QString& reason)
{
    if (QListWidgetItem* entry = item(row))
        entry->setData(kReasonRole, reason);
}

void CBatchFileList::SetItemStatus(int row, int state)
{
    QListWidgetItem* entry = item(row);
    if (!entry)
        return;
    entry->setData(kStateRole, state);
    const QString name = QFileInfo(PathAt(row)).fileName();
    QStyle* style = QApplication::style();
    switch (state) {
    case kBatchFileDone:
        entry->setIcon(style->standardIcon(QStyle::SP_DialogApplyButton));
        entry->setText(name + QStringLiteral(" — ") + LangText(kBatchTextStateDone));
        break;
    case kBatchFileFailed: {
        entry->setIcon(style->standardIcon(QStyle::SP_MessageBoxCritical));
        const QString reason = entry->data(kReasonRole).toString();
        const QString text = reason.isEmpty() ? LangText(kBatchTextStateFailed) : LangText(kBatchTextFailedBecause).arg(reason);
        entry->setText(name + QStringLiteral(" — ") + text);
        entry->setToolTip(text);
        break;
    }
    case kBatchFileSkipped:
        entry->setIcon(style->standardIcon(QStyle::SP_MessageBoxWarning));
        entry->setText(name + QStringLiteral(" — ") + LangText(kBatchTextStateSkipped));
        break;
    default:
        // A new run: the reason of an earlier failure no longer holds.
        entry->setData(kReasonRole, QVariant());
        entry->setToolTip(QString());
        entry->setIcon(QIcon());
        entry->setText(name + QStringLiteral(" — ") + LangText(kBatchTextStateRunning));
        break;
    }
    scrollToItem(entry);
}

void CBatchFileList::MarkDamaged(int row)
{
    QListWidgetItem* entry = item(row);
    if (!entry)
        return;
    entry->setData(kDamagedRole, true);
    ShowDamaged(entry);
}

bool CBatchFileList::IsMarkedDamaged(int row) const
{
    const QListWidgetItem* entry = item(row);
    return entry && entry->data(kDamagedRole).toBool();
}

void CBatchFileList::ShowDamaged(QListWidgetItem* entry)
{
    entry->setIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning));
    entry->setText(QFileInfo(entry->data(kPathRole).toString()).fileName() + QStringLiteral(" — ") +
                   LangText(kBatchTextDamaged));
}

int CBatchFileList::ItemStatus(int row) const
{
    const QListWidgetItem* entry = item(row);
    return entry ? entry->data(kStateRole).toInt() : kNoState;
}

void CBatchFileList::ClearStatus()
{
    for (int row = 0; row < count(); ++row) {
        item(row)->setData(kStateRole, kNoState);
        item(row)->setIcon(QIcon());
        item(row)->setText(QFileInfo(PathAt(row)).fileName());
        if (IsMarkedDamaged(row))
            ShowDamaged(item(row));
    }
}

void CBatchFileList::MoveCurrent(int step)
{
    const int row = currentRow();
    const int target = row + step;
    if (!m_editable || row < 0 || target < 0 || target >= count())
        return;
    QListWidgetItem* entry = takeItem(row);
    insertItem(target, entry);
    setCurrentRow(target);
    Q_EMIT filesChanged();
}

void CBatchFileList::RemoveCurrent()
{
    const int row = currentRow();
    if (!m_editable || row < 0)
        return;
    delete takeItem(row);
    Q_EMIT filesChanged();
}

void CBatchFileList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        RemoveCurrent();
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->key() == Qt::Key_Up) {
            MoveCurrent(-1);
            return;
        }
        if (event->key() == Qt::Key_Down) {
            MoveCurrent(1);
            return;
        }
    }
    QListWidget::keyPressEvent(event);
}
