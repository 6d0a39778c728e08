#include "invoice/InvoiceChecker.h"

#include <QFileInfo>

#include <algorithm>

#include "invoice/InvoiceMoney.h"
#include "invoice/InvoiceText.h"
#include "services/LangService.h"

namespace invoice_check {
namespace {

constexpr int kFullyDigitalNumberLength = 20;  // the fully digital invoice has no code

QStringList FileProblems(const CInvoiceItem& item)
{
    const QFileInfo file(item.GetPath());
    if (!file.exists())
        return {LangText(invoice_text::kCheckFileGone)};
    if (item.FileSize() >= 0 && (file.size() != item.FileSize() || file.lastModified() != item.FileModified()))
        return {LangText(invoice_text::kCheckFileChanged)};
    return {};
}

QStringList MissingFields(const CInvoiceItem& item)
{
    std::vector<InvoiceField> required = {InvoiceField::IssueDate,  InvoiceField::Number,     InvoiceField::BuyerName,
                                          InvoiceField::SellerName, InvoiceField::SellerTaxId, InvoiceField::Amount,
                                          InvoiceField::Total};
    if (item.GetInvoiceNumber().size() != kFullyDigitalNumberLength)
        required.insert(required.begin() + 1, InvoiceField::Code);
    QStringList names;
    for (InvoiceField field : required)
        if (item.Get(field).trimmed().isEmpty())
            names << InvoiceFieldName(field);
    return names;
}

}  // namespace

QStringList ProblemsOf(const CInvoiceItem& item, const std::vector<InvoicePtr>& all)
{
    QStringList problems = FileProblems(item);
    const QString key = item.DuplicateKey();
    const auto same = std::count_if(all.begin(), all.end(), [&](const InvoicePtr& other) {
        return !key.isEmpty() && other->DuplicateKey() == key;
    });
    if (same > 1)
        problems << LangText(invoice_text::kCheckDuplicate);
    for (InvoiceField field : {InvoiceField::Amount, InvoiceField::Total}) {
        qint64 cents = 0;
        const QString text = item.Get(field);
        if (!text.trimmed().isEmpty() && !invoice_money::ParseInvoiceAmount(text, &cents))
            problems << LangText(invoice_text::kCheckNotAmount).arg(InvoiceFieldName(field), text);
    }
    QStringList disagreeing;
    for (int i = 0; i < kInvoiceFieldCount; ++i)
        if (item.QrDisagreements() & (1 << i))
            disagreeing << InvoiceFieldName(static_cast<InvoiceField>(i));
    if (!disagreeing.isEmpty())
        problems << LangText(invoice_text::kCheckQrDisagrees).arg(disagreeing.join(QStringLiteral(", ")));
    const QStringList missing = MissingFields(item);
    if (!missing.isEmpty())
        problems << LangText(invoice_text::kCheckMissing).arg(missing.join(QStringLiteral(", ")));
    return problems;
}

std::vector<InvoicePtr> CheckList(CInvoiceList* list)
{
    std::vector<InvoicePtr> flagged;
    const std::vector<InvoicePtr>& all = list->All();
    for (const InvoicePtr& item : all) {
        item->SetProblems(ProblemsOf(*item, all));
        if (!item->Problems().isEmpty())
            flagged.push_back(item);
    }
    list->NotifyChecked();
    return flagged;
}

QString Report(int count, const std::vector<InvoicePtr>& flagged)
{
    if (flagged.empty())
        return LangText(invoice_text::kCheckAllGood).arg(count);
    QStringList lines{LangText(invoice_text::kCheckFound).arg(count).arg(flagged.size())};
    for (const InvoicePtr& item : flagged)
        lines << QFileInfo(item->GetPath()).fileName() + QStringLiteral(": ") + item->Problems().join(QStringLiteral("; "));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace invoice_check
