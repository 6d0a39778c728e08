#include "home/cloud/OpenCloudFileDlg.h"

#include "services/LangService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

COpenCloudFileDlg::COpenCloudFileDlg(bool cloudChanged, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LangText(65820));
    setObjectName(QStringLiteral("OpenCloudFileDlg"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(LangText(cloudChanged ? 34438 : 65821), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto* question = new QLabel(LangText(cloudChanged ? 34439 : 65822), this);
    question->setWordWrap(true);
    layout->addWidget(question);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const std::pair<int, QString> rows[] = {{kUpdate, LangText(cloudChanged ? 34440 : 65815)},
                                            {kOpenLocal, LangText(65819)},
                                            {kOpenCloud, LangText(65820)}};
    for (const auto& [result, text] : rows) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QStringLiteral("Button%1").arg(result));
        button->setDefault(result == kUpdate);
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
}
