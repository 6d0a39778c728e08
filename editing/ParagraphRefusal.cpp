#include "editing/ParagraphRefusal.h"

#include <QMessageBox>

#include "services/LangService.h"
#include "engine/IPD_Paragraph.h"

namespace {

// "This paragraph cannot be edited: %s".
constexpr unsigned kRefusedTextId = 34480;

}  // namespace

unsigned ParagraphRefusalTextId(int refusal)
{
    switch (refusal) {
    case PD_PARA_READ_ONLY: return 34481;
    case PD_PARA_ROTATED: return 34482;
    case PD_PARA_VERTICAL: return 34483;
    case PD_PARA_TYPE3: return 34484;
    case PD_PARA_FORM_XOBJECT: return 34485;
    case PD_PARA_UNKNOWN_FONT: return 34486;
    case PD_PARA_CLIP_TEXT: return 34487;
    case PD_PARA_RIGHT_TO_LEFT: return 34488;
    case PD_PARA_PAGE_LOCKED: return 34489;
    default: return 0;
    }
}

QString ParagraphRefusalMessage(int refusal)
{
    QString text = LoadLangString("OrvendPDF", kRefusedTextId);
    const unsigned reasonId = ParagraphRefusalTextId(refusal);
    const QString reason = reasonId != 0 ? LoadLangString("OrvendPDF", reasonId) : QString();
    // The reason is an argument, not part of the format: a "%" in it stays as it is.
    if (const qsizetype at = text.indexOf(QStringLiteral("%s")); at >= 0)
        text.replace(at, 2, reason);
    return text;
}

void ShowParagraphRefusal(QWidget* parent, int refusal)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("OrvendPDF"), ParagraphRefusalMessage(refusal),
                    QMessageBox::Ok, parent);
    box.exec();
}
