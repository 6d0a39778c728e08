#include "pages/PageSubsetBox.h"

#include <QComboBox>

#include "services/LangService.h"

QComboBox* MakePageSubsetBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    for (unsigned text : {34055u, 34057u, 34056u})
        box->addItem(LangText(text));
    return box;
}
