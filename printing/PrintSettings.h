#pragma once
// Every choice of one print run, from the dialog to the last sheet. Nothing is stored between
// runs: each run starts from these defaults.
#include <QList>
#include <QString>

enum class PrintRangeKind { AllPages = 0, CurrentView = 1, CurrentPage = 2, Custom = 3 };
enum class PrintSizeMode { ActualSize = 0, Fit = 1, ShrinkOversized = 2, CustomScale = 4 };
enum class PrintSubset { All = 0, Odd = 1, Even = 2 };

struct PrintSettings {
    QString printer;
    // The paper's QPageSize::PageSizeId, or -1: the printer's own paper is left as it is.
    int paperId = -1;
    bool landscape = false;

    PrintRangeKind rangeKind = PrintRangeKind::AllPages;
    QString rangeText;
    int currentPage = 0;  // 0-based: the page the view shows
    PrintSubset subset = PrintSubset::All;
    bool reverse = false;

    int copies = 1;
    bool collate = true;

    PrintSizeMode sizeMode = PrintSizeMode::Fit;
    double scale = 1.0;  // custom scale as a factor (1.5 = 150 %)
    bool autoRotate = true;
    bool centre = true;
    bool grey = false;
    bool printAsImage = false;
    // The resolution of every page printed as an image; a deliberate figure, not a device default.
    int imageDpi = 300;
};

// The copies box and the job accept the same counts.
inline constexpr int kMaxPrintCopies = 999;
