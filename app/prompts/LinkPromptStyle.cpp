#include "app/prompts/LinkPromptStyle.h"

#include <QDialog>
#include <QPalette>

namespace LinkPrompt {

void ApplyWhiteFace(QDialog* dialog)
{
    QPalette white = dialog->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Button, Qt::white);
    dialog->setPalette(white);
    dialog->setAutoFillBackground(true);
}

}  // namespace LinkPrompt
