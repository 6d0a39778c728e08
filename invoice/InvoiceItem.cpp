#include "invoice/InvoiceItem.h"

#include "invoice/InvoiceText.h"
#include "services/LangService.h"

QString CInvoiceItem::DuplicateKey() const
{
    const QString number = Get(InvoiceField::Number);
    if (number.isEmpty())
        return {};
    return Get(InvoiceField::Code) + QLatin1Char('/') + number;
}

QString InvoiceFieldName(InvoiceField field)
{
    return LangText(invoice_text::kFieldFirst + static_cast<unsigned>(field));
}
