#include "app/prompts/OrvEdt_TrustLanchFileDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

#include "app/prompts/LinkPromptStyle.h"

namespace {

const char* const kFormat = "您正在请求打开文件（%s）。此文件可能包含可能危害您计算机的程序、宏或病毒。"
                            "如果此文件是由受信任的人或程序创建的，您可以单击“%s”查看它。";

// Fills the %s places in order with the arguments as they stand (a "%" in an argument stays).
QString FillFormat(const QString& format, const QStringList& arguments)
{
    QString text;
    qsizetype from = 0;
    for (const QString& argument : arguments) {
        const qsizetype at = format.indexOf(QStringLiteral("%s"), from);
        if (at < 0)
            break;
        text += format.mid(from, at - from) + argument;
        from = at + 2;
    }
    return text + format.mid(from);
}

// A label that shows untrusted text as it stands: no rich text, no links.
QLabel* PlainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

}  // namespace

COrvEdt_TrustLanchFileDlg::COrvEdt_TrustLanchFileDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("打开文件"));
    LinkPrompt::ApplyWhiteFace(this);
}

QString COrvEdt_TrustLanchFileDlg::MessageText(const QString& format, const QString& path, const QString& openCaption)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString fileName = slash >= 0 ? path.mid(slash + 1) : path;
    return FillFormat(format, {fileName, openCaption});
}

void COrvEdt_TrustLanchFileDlg::Build()
{
    auto* grid = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    m_open = new QPushButton(QStringLiteral("打开"), this);
    auto* dontOpen = new QPushButton(QStringLiteral("不打开"), this);
    m_message = PlainLabel(this);
    m_message->setText(MessageText(QString::fromUtf8(kFormat), m_path, m_open->text()));
    grid->addWidget(m_message, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("文件路径："), this), 1, 1, Qt::AlignTop);
    m_pathLabel = PlainLabel(this);
    m_pathLabel->setText(m_path);
    grid->addWidget(m_pathLabel, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_open);
    buttons->addWidget(dontOpen);
    grid->addLayout(buttons, 2, 0, 1, 3);
    // Opening is never the default: Enter alone must not open a file.
    dontOpen->setDefault(true);
    connect(m_open, &QPushButton::clicked, this, [this] { done(LinkPrompt::kOk); });
    connect(dontOpen, &QPushButton::clicked, this, [this] { done(LinkPrompt::kCancel); });
    setMinimumWidth(420);
}

int COrvEdt_TrustLanchFileDlg::DoModal()
{
    Build();
    const int result = exec();
    return result == LinkPrompt::kOk ? LinkPrompt::kOk : LinkPrompt::kCancel;
}
