#pragma once
// The four state pictures that the icon buttons render from one PDF icon file.
#include <QImage>
#include <QSize>
#include <QString>

#include <array>

// Slots in page order: normal, hover, the button's third state (checked or pressed), disabled.
using ButtonStateIconSlots = std::array<QImage, 4>;

// Renders the first four pages of the PDF icon at exactly size. Page i fills slot i, except
// that a file of exactly two pages puts its second page into the disabled slot and leaves
// the hover slot empty (such files carry no hover picture). A file that does not load
// returns false and leaves the slots as they were.
bool LoadButtonStateIcons(const QString& path, const QSize& size, ButtonStateIconSlots& slots);
