#pragma once
// Small helpers of the page-design dialogs: the picture of one page of a PDF file for a sample
// area, and the comparison of stored angles with the angles the dialogs offer.
#include <QImage>
#include <QRect>
#include <QString>

class IPD_Page;

// Page page (zero-based) of the PDF file drawn into a width × height picture, the page kept in
// proportion and centred on a white ground; every pixel carries alpha (0 … 255). A null picture
// when the file does not open (also one that needs a password: none is asked for here), when
// there is no such page, or when the engine cannot draw it.
QImage RenderPdfPageToBitmap(const QString& path, int page, int alpha, int width, int height);

// The page drawn opaque into placement of a white area-sized picture; null when the engine
// cannot draw it.
QImage RenderEnginePage(IPD_Page* page, const QRect& placement, const QSize& area);

// True when a and b differ by at most 0.0001 (a stored rotation against an offered angle).
bool FloatEquals(float a, float b);
