// Converts every OFD package named on the command line with the engine's OFD converter into
// OUT_DIR/<name>.pdf, loads each PDF back with the engine and prints one line per package:
// the converter's result code, the page count the engine reads (-1 when none was written) and the
// converter's account of a failure. bench/ofd_corpus.sh checks the PDFs with Poppler as well.
//
//     orvend-ofd-corpus OUT_DIR FILE.ofd...
#include <cstdio>
#include <string>

#include "engine/EngineRef.h"
#include "engine/PDSDK.h"

int main(int argc, char** argv)
{
    if (argc < 3 || PDF_LoadSDK(nullptr) != 0) {
        std::fprintf(stderr, "usage: orvend-ofd-corpus OUT_DIR FILE.ofd...\n");
        return 2;
    }
    const std::string folder = argv[1];
    int converted = 0;
    for (int i = 2; i < argc; ++i) {
        std::string name = argv[i];
        name = name.substr(name.find_last_of('/') + 1);
        const std::string pdf = folder + "/" + name + ".pdf";
        EngineRef<IPD_OfdConverter> converter(PDSDK_NewOfdConverter());
        const int result = converter ? converter->Convert(argv[i], pdf.c_str()) : PD_OFD_ENGINE;
        int pages = -1;
        if (result == PD_OFD_OK) {
            EngineRef<IPD_Document> document(PDSDK_NewDocument());
            if (document && document->Load(pdf.c_str(), 0) == 0)
                pages = document->CountPages();
        }
        converted += pages > 0;
        std::printf("%d\t%d\t%s\t%s\n", result, pages, name.c_str(), converter ? converter->GetLastError() : "");
    }
    std::printf("converted %d of %d\n", converted, argc - 2);
    return 0;
}
