#include "invoice/InvoiceImportReport.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QMessageBox>
#include <QPlainTextEdit>

#include "invoice/InvoiceText.h"
#include "services/LangService.h"

namespace invoice_report {
namespace {

// The report's lines in a read-only view no taller than kLinesInView lines, which scrolls.
QPlainTextEdit* MakeLinesView(const QString& text, QWidget* parent)
{
    auto* view = new QPlainTextEdit(text, parent);
    view->setObjectName(QStringLiteral("InvoiceImportReportLines"));
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    const QFontMetrics metrics(view->font());
    const int frame = 2 * (view->frameWidth() + static_cast<int>(view->document()->documentMargin()));
    view->setFixedHeight(kLinesInView * metrics.lineSpacing() + frame);
    view->setMinimumWidth(60 * metrics.averageCharWidth());
    return view;
}

// Puts the view into the box's grid between its text and its buttons.
void InsertAboveButtons(QMessageBox* box, QWidget* view)
{
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    auto* buttons = box->findChild<QDialogButtonBox*>();
    const int index = grid && buttons ? grid->indexOf(buttons) : -1;
    if (index < 0) {
        box->layout()->addWidget(view);
        return;
    }
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    grid->removeWidget(buttons);
    grid->addWidget(view, row, 1, 1, grid->columnCount() - 1);
    grid->addWidget(buttons, row + 1, column, rows, columns);
}

}  // namespace

QMessageBox* OpenImportReport(const QStringList& sections, QWidget* parent)
{
    const QString all = sections.join(QStringLiteral("\n\n"));
    const bool longReport = all.count(QLatin1Char('\n')) + 1 > kLinesInText;
    QStringList headings;
    for (const QString& section : sections)
        headings << section.section(QLatin1Char('\n'), 0, 0);
    auto* box = new QMessageBox(QMessageBox::Information, LangText(invoice_text::kAssistant),
                                longReport ? headings.join(QLatin1Char('\n')) : all, QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("InvoiceImportReport"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (longReport)
        InsertAboveButtons(box, MakeLinesView(all, box));
    box->open();
    return box;
}

}  // namespace invoice_report
