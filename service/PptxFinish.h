#pragma once
// Finishes the presentation an office suite's PDF import wrote, with what it gets wrong:
// - text boxes name the PDF's own faces, which a machine without them replaces with wider ones,
//   so a line breaks inside its box or runs into its neighbour: each run names one of the three
//   faces every office suite has or matches in width (WordFonts), its box takes the width the
//   line has on the page (the import sizes it to its own wider setting), and a line still wider
//   than that in the named face is set closer (character spacing), then smaller, and never broken;
// - pictures with a soft mask lose it (a logo or a heading drawn as a picture becomes a black
//   block): those the engine writes with transparency (PDSDK_SavePagePictures) take their place;
// - text the page sets without showing it (a scan's recognised text over its picture) comes in as
//   visible text over what the page shows there: its boxes are taken off the slide;
// - the deck has the first page's size, and a page of another size is cut off at the slide's
//   edge: it is scaled to fit the slide (SlideFit).
#include <string>

namespace PptxFinish {

// Finishes the package at pptx, made from the PDF at pdf, slide n from page n. Pictures are
// written into folder. Returns false with the reason in error when the package cannot be read or
// written; a PDF that cannot be read leaves the pictures as they are.
bool Run(const std::string& pdf, const std::string& pptx, const std::string& folder, std::string& error);

} // namespace PptxFinish
