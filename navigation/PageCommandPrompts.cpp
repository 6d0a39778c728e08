#include "navigation/PageCommandPrompts.h"
#include "services/LangService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QUrl>

namespace {

// A small form dialog: rows added by the caller, OK and Cancel below.
class FormDialog {
public:
    FormDialog(QWidget* owner, const QString& title) : m_dialog(owner)
    {
        m_dialog.setWindowTitle(title);
        m_form = new QFormLayout(&m_dialog);
    }
    QFormLayout* Form() { return m_form; }
    QDialog* Dialog() { return &m_dialog; }
    bool Run()
    {
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &m_dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &m_dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &m_dialog, &QDialog::reject);
        m_form->addRow(buttons);
        return m_dialog.exec() == QDialog::Accepted;
    }

private:
    QDialog m_dialog;
    QFormLayout* m_form;
};

QSpinBox* PageBox(int pageCount, int value, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(1, std::max(1, pageCount));
    box->setValue(value + 1);
    return box;
}

QComboBox* SubsetBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItems({LangText(34285), LangText(62049), LangText(62050)});
    return box;
}

std::function<void(CPageCommandPrompts*, QWidget*)>& Extension()
{
    static std::function<void(CPageCommandPrompts*, QWidget*)> extension;
    return extension;
}

}  // namespace

void SetPageCommandPromptsExtension(std::function<void(CPageCommandPrompts* prompts, QWidget* owner)> extend)
{
    Extension() = std::move(extend);
}

CPageCommandPrompts DefaultPageCommandPrompts(QWidget* ownerWidget)
{
    QPointer<QWidget> owner(ownerWidget);
    CPageCommandPrompts prompts;
    prompts.insertBlank = [owner](int* count) {
        FormDialog form(owner, LangText(62051));
        auto* pages = new QSpinBox(form.Dialog());
        pages->setRange(1, 1000);
        pages->setValue(std::max(1, *count));
        form.Form()->addRow(LangText(62052), pages);
        if (!form.Run())
            return false;
        *count = pages->value();
        return true;
    };
    prompts.extract = [owner](int /*pageCount*/, int /*currentPage*/, ExtractRequest* request) {
        FormDialog form(owner, LangText(62053));
        auto* range = new QLineEdit(request->range, form.Dialog());
        auto* subset = SubsetBox(form.Dialog());
        form.Form()->addRow(LangText(34408), range);
        form.Form()->addRow(LangText(62054), subset);
        if (!form.Run())
            return false;
        request->range = range->text();
        request->subset = subset->currentIndex();
        return true;
    };
    prompts.replace = [owner](int pageCount, const QString& title, ReplacePagesRequest* request) {
        FormDialog form(owner, LangText(62055));
        auto* from = PageBox(pageCount, request->from, form.Dialog());
        auto* to = PageBox(pageCount, request->to, form.Dialog());
        auto* path = new QLineEdit(form.Dialog());
        auto* browse = new QPushButton(QStringLiteral("..."), form.Dialog());
        QObject::connect(browse, &QPushButton::clicked, form.Dialog(), [&] {
            const QString chosen =
                QFileDialog::getOpenFileName(form.Dialog(), QString(), QString(), QStringLiteral("PDF Files(*.pdf)"));
            if (!chosen.isEmpty())
                path->setText(chosen);
        });
        auto* pathRow = new QHBoxLayout;
        pathRow->addWidget(path);
        pathRow->addWidget(browse);
        auto* sourceFrom = new QSpinBox(form.Dialog());
        auto* sourceTo = new QSpinBox(form.Dialog());
        sourceFrom->setRange(1, 100000);
        sourceTo->setRange(1, 100000);
        form.Form()->addRow(LangText(62056).arg(title), from);
        form.Form()->addRow(LangText(62057), to);
        form.Form()->addRow(LangText(62058), pathRow);
        form.Form()->addRow(LangText(62059), sourceFrom);
        form.Form()->addRow(LangText(62057), sourceTo);
        if (!form.Run())
            return false;
        request->from = from->value() - 1;
        request->to = std::max(from->value(), to->value()) - 1;
        request->sourcePath = path->text();
        request->sourceFrom = sourceFrom->value() - 1;
        request->sourceTo = std::max(sourceFrom->value(), sourceTo->value()) - 1;
        return true;
    };
    prompts.choosePdfFile = [owner] {
        return QFileDialog::getOpenFileName(owner, QString(), QString(), QStringLiteral("PDF Files(*.pdf)"));
    };
    prompts.insertFiles = [owner](int targetPageCount, int sourcePageCount, InsertFilesRequest* request) {
        FormDialog form(owner, LangText(62060));
        auto* all = new QCheckBox(LangText(62061).arg(sourcePageCount), form.Dialog());
        all->setChecked(request->allPages);
        auto* range = new QLineEdit(request->range, form.Dialog());
        auto* subset = SubsetBox(form.Dialog());
        auto* before = PageBox(targetPageCount + 1, request->insertAt, form.Dialog());
        form.Form()->addRow(all);
        form.Form()->addRow(LangText(34408), range);
        form.Form()->addRow(LangText(62054), subset);
        form.Form()->addRow(LangText(62062), before);
        if (!form.Run())
            return false;
        request->allPages = all->isChecked();
        request->range = range->text();
        request->subset = subset->currentIndex();
        request->insertAt = before->value() - 1;
        return true;
    };
    prompts.message = [owner](const QString& text) {
        QMessageBox::information(owner, QStringLiteral("OrvendPDF"), text);
    };
    prompts.confirm = [owner](const QString& text) {
        return QMessageBox::question(owner, QStringLiteral("OrvendPDF"), text) == QMessageBox::Yes;
    };
    prompts.openFolder = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    if (Extension())
        Extension()(&prompts, ownerWidget);
    return prompts;
}
