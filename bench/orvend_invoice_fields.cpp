// orvend-invoice-fields FILE...: what `orvend-bench --invoice FILE...` runs (bench/BenchInvoice.h).
// A program of its own because the invoice recogniser needs Qt, and Qt linked into orvend-bench
// cost every run of it 6 ms of the dynamic loader's work before main: a quarter of the time of
// taking a 15-page manual's text, measured against mutool.
#include <cstdio>
#include <string>
#include <vector>

#include "BenchInvoice.h"
#include "engine/PDSDK.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: orvend-invoice-fields FILE...\n");
        return 2;
    }
    if (PDF_LoadSDK(nullptr) != 0) {
        std::fprintf(stderr, "orvend-invoice-fields: the engine did not load\n");
        return 1;
    }
    const int result = PrintInvoiceFields(std::vector<std::string>(argv + 1, argv + argc));
    PDF_UnLoadSDK();
    return result;
}
