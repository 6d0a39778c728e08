#include "app/prompts/OrvEdt_TrustLanchFileDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QStyle>

#include <algorithm>

#include "app/prompts/LinkPromptStyle.h"
#include "services/LangService.h"
#include "uikit/WrappedTextHeight.h"

namespace {

constexpr unsigned kFormat = 62104u;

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
    setWindowTitle(LangText(33942));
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
    // Boxes, not a grid: a grid does not give a wrapped text spanning two columns the height
    // of its lines, and this message wraps over several in every language.
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    body->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    m_open = new QPushButton(LangText(32989), this);
    auto* dontOpen = new QPushButton(LangText(62105), this);
    m_message = PlainLabel(this);
    m_message->setText(MessageText(LangText(kFormat), m_path, m_open->text()));
    texts->addWidget(m_message);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(LangText(62106), this), 0, Qt::AlignTop);
    m_pathLabel = PlainLabel(this);
    m_pathLabel->setText(m_path);
    pathRow->addWidget(m_pathLabel, 1);
    texts->addLayout(pathRow);
    body->addLayout(texts, 1);
    outer->addLayout(body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_open);
    buttons->addWidget(dontOpen);
    outer->addLayout(buttons);
    // Opening is never the default: Enter alone must not open a file.
    dontOpen->setDefault(true);
    connect(m_open, &QPushButton::clicked, this, [this] { done(LinkPrompt::kOk); });
    connect(dontOpen, &QPushButton::clicked, this, [this] { done(LinkPrompt::kCancel); });
    setMinimumWidth(420);
    // At that width the wrapped message and path take the lines they need.
    adjustSize();
    GrowForWrappedText(this);
}

int COrvEdt_TrustLanchFileDlg::DoModal()
{
    Build();
    const int result = exec();
    return result == LinkPrompt::kOk ? LinkPrompt::kOk : LinkPrompt::kCancel;
}
