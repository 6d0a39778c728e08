#include "invoice/InvoiceImportWnd.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "invoice/InvoiceAssistantDlg.h"
#include "invoice/InvoiceLook.h"
#include "invoice/InvoiceRecognizer.h"
#include "invoice/InvoiceText.h"
#include "services/LangService.h"
#include "uikit/HoverAfterModal.h"

namespace {

std::function<QStringList()>& FilesPicker()
{
    static std::function<QStringList()> picker;
    return picker;
}

std::function<QString()>& FolderPicker()
{
    static std::function<QString()> picker;
    return picker;
}

}  // namespace

void CInvoiceImportWnd::SetPickers(std::function<QStringList()> files, std::function<QString()> folder)
{
    FilesPicker() = std::move(files);
    FolderPicker() = std::move(folder);
}

QStringList CInvoiceImportWnd::FolderInvoiceFiles(const QString& folder)
{
    QStringList paths;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries)
        if (IsInvoiceFileName(entry.fileName()))
            paths << entry.absoluteFilePath();
    return paths;
}

CInvoiceImportWnd::CInvoiceImportWnd(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(LangText(invoice_text::kAssistant));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);
    auto* empty = new QWidget(m_pages);
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch();
    auto* line1 = new QLabel(LangText(invoice_text::kEmptyLine1), empty);
    auto* line2 = new QLabel(LangText(invoice_text::kEmptyLine2), empty);
    line1->setAlignment(Qt::AlignCenter);
    line2->setAlignment(Qt::AlignCenter);
    QFont large = line1->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.4);
    line1->setFont(large);
    QFont small = line2->font();
    small.setBold(true);
    line2->setFont(small);
    line1->setStyleSheet(QStringLiteral("color: rgb(53, 53, 53)"));
    line2->setStyleSheet(QStringLiteral("color: rgb(194, 194, 194)"));
    emptyLayout->addWidget(line1);
    emptyLayout->addWidget(line2);
    m_emptyImport = new QToolButton(empty);
    m_emptyImport->setText(LangText(invoice_text::kImport));
    m_emptyImport->setPopupMode(QToolButton::MenuButtonPopup);
    m_emptyImport->setProperty("primary", true);
    m_emptyImport->setProperty("split", true);
    m_emptyImport->setMinimumHeight(40);
    auto* menu = new QMenu(m_emptyImport);
    menu->addAction(LangText(invoice_text::kOpenFiles), this, [this] {
        if (PickFiles() > 0)
            OpenAssistant();
    });
    menu->addAction(LangText(invoice_text::kOpenFolder), this, [this] {
        if (PickFolder() > 0)
            OpenAssistant();
    });
    m_emptyImport->setMenu(menu);
    connect(m_emptyImport, &QToolButton::clicked, this, [this] {
        if (PickFiles() > 0)
            OpenAssistant();
    });
    emptyLayout->addWidget(m_emptyImport, 0, Qt::AlignHCenter);
    emptyLayout->addStretch();
    invoice_look::StyleGround(empty, true);
    invoice_look::StyleBar(empty);
    m_assistant = new CInvoiceAssistantDlg(m_pages);
    m_pages->addWidget(empty);
    m_pages->addWidget(m_assistant);
    connect(m_assistant, &CInvoiceAssistantDlg::ImportRequested, this, [this](bool folder) {
        if ((folder ? PickFolder() : PickFiles()) > 0)
            OpenAssistant();
    });
    connect(m_assistant, &CInvoiceAssistantDlg::ListEmptied, this, [this] { m_pages->setCurrentIndex(0); });
    resize(1100, 700);
}

bool CInvoiceImportWnd::ShowsEmptyState() const
{
    return m_pages->currentIndex() == 0;
}

int CInvoiceImportWnd::PickFiles()
{
    const QStringList files = FilesPicker() ? FilesPicker()()
                                            : QFileDialog::getOpenFileNames(this, LangText(invoice_text::kImport), QString(),
                                                                            LangText(invoice_text::kFileFilter));
    FollowPointerLater(this);
    for (const QString& file : files)
        if (IsInvoiceFileName(file))
            m_chosen << file;
    return static_cast<int>(m_chosen.size());
}

int CInvoiceImportWnd::PickFolder()
{
    const QString folder = FolderPicker() ? FolderPicker()()
                                          : QFileDialog::getExistingDirectory(this, LangText(invoice_text::kChooseFolder));
    FollowPointerLater(this);
    if (!folder.isEmpty())
        m_chosen << FolderInvoiceFiles(folder);
    return static_cast<int>(m_chosen.size());
}

void CInvoiceImportWnd::OpenAssistant()
{
    if (m_chosen.isEmpty())
        return;
    m_pages->setCurrentIndex(1);
    // The chosen paths are handed over once: a later import starts from an empty choice.
    const QStringList paths = m_chosen;
    m_chosen.clear();
    m_assistant->ImportFiles(paths);
}
