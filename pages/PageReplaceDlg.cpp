#include "pages/PageReplaceDlg.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "engine/EngineRef.h"
#include "engine/IPD_Document.h"
#include <QDialogButtonBox>

#include "pages/PageDialogButtons.h"
#include "pages/PageOrganiseText.h"
#include "services/LangService.h"

namespace {

// The page numbers offered for a file whose pages cannot be counted before its password; the
// command keeps them inside the file once it has opened it.
constexpr int kUncountedPages = 100000;

QSpinBox* PageBox(int count, int value, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(1, std::max(1, count));
    box->setValue(value);
    return box;
}

}  // namespace

CReplacePagesDlg::CReplacePagesDlg(int pageCount, const QString& title, int from, int to, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(LangText(PageText::kReplaceCaption));
    m_chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("PDF Files(*.pdf)"));
    };
    m_message = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };
    m_from = PageBox(pageCount, from + 1, this);
    m_to = PageBox(pageCount, std::max(from, to) + 1, this);
    m_sourceFrom = PageBox(1, 1, this);
    m_sourceTo = PageBox(1, 1, this);
    m_sourceFrom->setEnabled(false);
    m_sourceTo->setEnabled(false);
    m_fileName = new QLabel(LangText(PageText::kNoFileChosen), this);
    m_sourceCount = new QLabel(QStringLiteral("??"), this);
    m_browse = new QPushButton(LangText(PageText::kBrowse), this);
    connect(m_browse, &QPushButton::clicked, this, &CReplacePagesDlg::OnBrowse);
    connect(m_from, &QSpinBox::valueChanged, this, [this] { KeepOrdered(m_from, m_to, true); });
    connect(m_to, &QSpinBox::valueChanged, this, [this] { KeepOrdered(m_from, m_to, false); });
    connect(m_sourceFrom, &QSpinBox::valueChanged, this, [this] { KeepOrdered(m_sourceFrom, m_sourceTo, true); });
    connect(m_sourceTo, &QSpinBox::valueChanged, this, [this] { KeepOrdered(m_sourceFrom, m_sourceTo, false); });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(LangText(PageText::kReplacePagesOf).arg(title), this), 0, 0, 1, 4);
    grid->addWidget(m_from, 1, 0);
    grid->addWidget(new QLabel(LangText(PageText::kTo), this), 1, 1);
    grid->addWidget(m_to, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("/ %1").arg(pageCount), this), 1, 3);
    grid->addWidget(new QLabel(LangText(PageText::kSourceFile), this), 2, 0);
    grid->addWidget(m_fileName, 2, 1, 1, 2);
    grid->addWidget(m_browse, 2, 3);
    grid->addWidget(new QLabel(LangText(PageText::kSourcePages), this), 3, 0, 1, 4);
    grid->addWidget(m_sourceFrom, 4, 0);
    grid->addWidget(new QLabel(LangText(PageText::kTo), this), 4, 1);
    grid->addWidget(m_sourceTo, 4, 2);
    grid->addWidget(m_sourceCount, 4, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(MakePageDialogButtons(this, &m_ok));
}

// The arrows keep a pair ordered: a first page moved past the last takes the last along, and
// the other way round.
void CReplacePagesDlg::KeepOrdered(QSpinBox* first, QSpinBox* last, bool firstMoved)
{
    if (first->value() <= last->value())
        return;
    if (firstMoved)
        last->setValue(first->value());
    else
        first->setValue(last->value());
}

void CReplacePagesDlg::OnBrowse()
{
    const QString path = m_chooseFile();
    if (path.isEmpty())
        return;
    EngineRef<IPD_Document> source(PDSDK_NewDocument());
    const int status = source ? source->Load(QFile::encodeName(path).constData(), 0) : -1;
    const QString name = QFileInfo(path).fileName();
    if (status != 0 && status != PD_LOAD_PASSWORD) {
        m_message(LangText(PageText::kCannotOpen).arg(name));
        return;
    }
    m_strSourcePath = path;
    m_fileName->setText(name);
    // A file with an open password is counted when the pages are replaced, after its password.
    m_nSourcePageCount = status == 0 ? source->CountPages() : 0;
    const int limit = m_nSourcePageCount > 0 ? m_nSourcePageCount : kUncountedPages;
    m_sourceCount->setText(m_nSourcePageCount > 0 ? QString::number(m_nSourcePageCount) : QStringLiteral("??"));
    for (QSpinBox* box : {m_sourceFrom, m_sourceTo}) {
        box->setRange(1, limit);
        box->setEnabled(true);
    }
    if (status == PD_LOAD_PASSWORD)
        m_message(LangText(PageText::kSourceNeedsPassword).arg(name));
}

void CReplacePagesDlg::accept()
{
    if (m_strSourcePath.isEmpty()) {
        m_message(LangText(PageText::kChooseSourceFirst));
        return;
    }
    if (m_from->value() > m_to->value() || m_sourceFrom->value() > m_sourceTo->value()) {
        m_message(LangText(PageText::kFirstAfterLast));
        return;
    }
    m_nFrom = m_from->value() - 1;
    m_nTo = m_to->value() - 1;
    m_nSourceFrom = m_sourceFrom->value() - 1;
    m_nSourceTo = m_sourceTo->value() - 1;
    QDialog::accept();
}
