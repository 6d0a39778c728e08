#include "conversion/tools/ConversionMessages.h"

#include <QMessageBox>
#include <QPushButton>

#include "conversion/ConversionTexts.h"
#include "engine/IPD_OfdConverter.h"
#include "services/LangService.h"

namespace ConversionMessages {

void Warn(QWidget* parent, const QString& text)
{
    QMessageBox::warning(parent, QStringLiteral("OrvendPDF"), text);
}

void FolderNotMade(QWidget* parent, const QString& folder)
{
    Warn(parent, LangText(conversion_text::kFolderNotMade).arg(folder));
}

ReplaceAnswer AskReplace(QWidget* parent, const QString& question, const QStringList& files, bool keepBoth)
{
    constexpr int kNamed = 10;
    QString list = files.mid(0, kNamed).join(u'\n');
    if (files.size() > kNamed)
        list += QStringLiteral("\n…");
    QMessageBox box(QMessageBox::Question, QStringLiteral("OrvendPDF"), question + QStringLiteral("\n\n") + list,
                    QMessageBox::NoButton, parent);
    QPushButton* replace = box.addButton(LangText(conversion_text::kReplaceButton), QMessageBox::AcceptRole);
    QPushButton* both = keepBoth ? box.addButton(LangText(conversion_text::kKeepBothButton), QMessageBox::ActionRole) : nullptr;
    QPushButton* cancel = box.addButton(LangText(conversion_text::kCancel), QMessageBox::RejectRole);
    box.setDefaultButton(both ? both : cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == replace)
        return Replace;
    if (both && box.clickedButton() == both)
        return KeepBoth;
    return Stop;
}

QString OfdFailureText(int result)
{
    switch (result) {
    case PD_OFD_UNSAFE: return LangText(conversion_text::kOfdUnsafe);
    case PD_OFD_DAMAGED: return LangText(conversion_text::kOfdDamaged);
    case PD_OFD_NO_PAGES: return LangText(conversion_text::kOfdNoPages);
    case PD_OFD_WRITE_FAILED: return LangText(conversion_text::kOfdNotWritten);
    case PD_OFD_ENGINE: return LangText(conversion_text::kOfdNoEngine);
    default: return LangText(conversion_text::kOfdFailed);  // no archive, or no OFD document in it
    }
}

QString FillNumbers(QString text, const QList<int>& numbers)
{
    qsizetype from = 0;
    for (int number : numbers) {
        const qsizetype at = text.indexOf(QStringLiteral("%d"), from);
        if (at < 0)
            break;
        const QString digits = QString::number(number);
        text.replace(at, 2, digits);
        from = at + digits.size();
    }
    return text;
}

}  // namespace ConversionMessages
