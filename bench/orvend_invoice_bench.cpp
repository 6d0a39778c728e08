// Recognition time per invoice: generated invoices (the tests' generator) read by the engine's
// invoice recogniser from their text alone, from their QR code and text, and by OCR of scanned
// pages. Usage: orvend-invoice-bench [count=100] [ocrCount=count]. Prints milliseconds per
// invoice (median and mean) and how many were read with every field right.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/PDSDK.h"
#include "tests/invoice/support/InvoiceFixtures.h"

using orvend::test::InvoiceSpec;

namespace {

struct Figures {
    std::vector<double> ms;
    int exact = 0;
};

bool Matches(IPD_FapiaoRecg* recg, const InvoiceSpec& spec)
{
    return QString::fromUtf8(recg->GetInvoiceNumber()) == spec.number &&
           QString::fromUtf8(recg->GetInvoiceCode()) == spec.code &&
           QString::fromUtf8(recg->GetIssueDate()) == orvend::test::ExpectedDate(spec) &&
           QString::fromUtf8(recg->GetBuyerName()) == spec.buyer && QString::fromUtf8(recg->GetSellerName()) == spec.seller &&
           QString::fromUtf8(recg->GetBuyerTaxId()) == spec.buyerTaxId &&
           QString::fromUtf8(recg->GetSellerTaxId()) == spec.sellerTaxId &&
           QString::fromUtf8(recg->GetItemName()) == spec.item &&
           QString::fromUtf8(recg->GetAmountWithoutTax()) == spec.amount &&
           QString::fromUtf8(recg->GetTotalWithTax()) == spec.total;
}

// Opening, parsing and recognising the first page, timed together.
void Measure(const QString& path, const InvoiceSpec& spec, int options, Figures* figures)
{
    QElapsedTimer clock;
    clock.start();
    IPD_Document* document = PDSDK_NewDocument();
    bool exact = false;
    if (document->Load(QFile::encodeName(path).constData(), 0) == PD_LOAD_OK) {
        IPD_Page* page = document->GetPage(0);
        IPD_FapiaoRecg* recg = PDSDK_CreateFapiaoRecg();
        recg->SetOptions(options);
        recg->SetPage(page);
        exact = recg->Recognize() == PD_FAPIAO_RECOGNIZED && Matches(recg, spec);
        recg->Release();
        page->Release();
    }
    PDSDK_ReleaseDocument(document);
    figures->ms.push_back(clock.nsecsElapsed() / 1e6);
    figures->exact += exact ? 1 : 0;
}

void Print(const char* name, Figures figures)
{
    if (figures.ms.empty())
        return;
    std::sort(figures.ms.begin(), figures.ms.end());
    double sum = 0;
    for (double ms : figures.ms)
        sum += ms;
    std::printf("%-16s invoices %4zu  median %8.1f ms  mean %8.1f ms  max %8.1f ms  all fields right %d\n", name,
                figures.ms.size(), figures.ms[figures.ms.size() / 2], sum / double(figures.ms.size()), figures.ms.back(),
                figures.exact);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    const int ocrCount = argc > 2 ? std::max(0, atoi(argv[2])) : count;
    if (PDF_LoadSDK(nullptr) != 0)
        return 1;
    QTemporaryDir dir;
    Figures text, qr, ocr;
    for (int i = 0; i < count; ++i) {
        InvoiceSpec spec = orvend::test::SampleInvoice(i);
        const QString path = dir.filePath(QStringLiteral("t%1.pdf").arg(i));
        orvend::test::WriteInvoicePdf(path, spec);
        Measure(path, spec, PD_FAPIAO_NO_QR, &text);
        Measure(path, spec, 0, &qr);
        if (i < ocrCount) {
            spec.scanned = true;
            const QString scan = dir.filePath(QStringLiteral("s%1.pdf").arg(i));
            orvend::test::WriteInvoicePdf(scan, spec);
            Measure(scan, spec, 0, &ocr);
        }
    }
    Print("text", text);
    Print("QR + text", qr);
    Print("QR + OCR (scan)", ocr);
    PDF_UnLoadSDK();
    return 0;
}
