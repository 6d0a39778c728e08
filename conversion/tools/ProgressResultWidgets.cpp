#include "conversion/tools/ProgressResultWidgets.h"

#include <QPalette>

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "conversion/ConversionTexts.h"
#include "services/InterfaceLocale.h"
#include "services/LangService.h"
#include "uikit/FilePathStatic.h"

CProgressResultWidgets CProgressResultWidgets::Build(QDialog* dialog)
{
    CProgressResultWidgets w;
    auto* layout = new QVBoxLayout(dialog);
    w.progressRow = new QHBoxLayout;
    w.progress = new QProgressBar(dialog);
    w.progress->setMinimumWidth(320);
    w.progress->setTextVisible(false);
    w.progressRow->addWidget(w.progress);
    // Room for the widest figure from the start, so the label is never cut while a new figure
    // waits for the next layout pass, and the bar does not shift as the figure grows.
    w.percent = new QLabel(LocalePercent(100, 0), dialog);
    w.percent->setMinimumWidth(w.percent->sizeHint().width());
    w.percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    w.percent->clear();
    w.progressRow->addWidget(w.percent);
    layout->addLayout(w.progressRow);
    w.result = new QLabel(dialog);
    w.result->setWordWrap(true);
    layout->addWidget(w.result);
    w.path = new CFilePathStatic(dialog);
    const QColor face = dialog->palette().color(QPalette::Window);
    w.path->SetBkColor(ColorRef(face.red()) | ColorRef(face.green()) << 8 | ColorRef(face.blue()) << 16);
    layout->addWidget(w.path);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    w.open = new QPushButton(LangText(conversion_text::kOpenFile), dialog);
    buttons->addWidget(w.open);
    w.cancel = new QPushButton(LangText(conversion_text::kCancel), dialog);
    buttons->addWidget(w.cancel);
    layout->addLayout(buttons);
    return w;
}
