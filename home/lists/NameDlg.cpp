/*
 * Asks for one name in a line edit and accepts it once the caller's check, if there is one, raises
 * no message. Each change of the text decides anew whether OK can be pressed. A press goes to
 * Accept, which either shows the refusal inside the dialog or closes it, and the caller then reads
 * the text with Name.
 */
#include "home/lists/NameDlg.h"

#include "services/LangService.h"
#include "uikit/WrappedTextHeight.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CNameDlg::CNameDlg(const QString& title, const QString& label, const QString& initial, QWidget* parent)
    : QDialog(parent), m_initial(initial)
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("NameDlg"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(label, this));
    m_edit = new QLineEdit(initial, this);
    m_edit->selectAll();
    layout->addWidget(m_edit);
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #C0392B"));
    m_message->hide();
    layout->addWidget(m_message);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(LangText(34603), this);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(LangText(34604), this);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The raw texts are compared, so "a " differs from "a" and enables OK.
    auto enable = [this] { m_ok->setEnabled(!m_edit->text().isEmpty() && m_edit->text() != m_initial); };
    connect(m_edit, &QLineEdit::textChanged, this, enable);
    connect(m_ok, &QPushButton::clicked, this, &CNameDlg::Accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The edit got its text before textChanged was connected, so the first state is set by hand:
    // OK starts disabled.
    enable();
    resize(360, sizeHint().height());
}

QString CNameDlg::Name() const
{
    return m_edit->text();
}

void CNameDlg::SetOkText(const QString& text)
{
    m_ok->setText(text);
}

void CNameDlg::Accept()
{
    // Without a check the refusal stays empty and the text goes through.
    const QString refusal = m_check ? m_check(Name()) : QString();
    if (!refusal.isEmpty()) {
        m_message->setText(refusal);
        m_message->show();
        // The message wraps at the dialog's width: the dialog grows by the lines it takes.
        GrowForWrappedText(this);
        return;
    }
    accept();
}
