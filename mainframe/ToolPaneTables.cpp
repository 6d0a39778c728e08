#include "mainframe/ToolPaneTables.h"

#include "contracts/CommandIds.h"

namespace toolpane {

const std::array<CCommandRow, 7> kFileRows = {{
    {cmd::kFileMenu, 126, 0, ""},
    {cmd::kSeparator, 0, 0, "Sep"},
    {cmd::kFileSave, 0, 33026, "MainToolPane\\File\\Save.pdf"},
    {cmd::kFilePrint, 0, 33028, "MainToolPane\\File\\Print.pdf"},
    {cmd::kEditUndo, 0, 33091, "MainToolPane\\Undo\\undo.pdf"},
    {cmd::kEditRedo, 0, 33093, "MainToolPane\\Undo\\redo.pdf"},
    {cmd::kSendByEmail, 0, 33029, "MainToolPane\\File\\Email.pdf"},
}};

const std::array<CCommandRow, 6> kTabRows = {{
    {cmd::kTabEdit, 33038, 0, ""},
    {cmd::kTabComment, 33039, 0, ""},
    {cmd::kTabConvert, 33042, 0, ""},
    {cmd::kTabPages, 33040, 0, ""},
    {cmd::kTabProtect, 33041, 0, ""},
    {cmd::kTabTools, 33044, 0, ""},
}};

const std::array<CCommandRow, 11> kEditRows = {{
    {cmd::kToolEditPara, 12782, 33030, "MainToolPane\\Edit\\Edit Text&Images.pdf"},
    {cmd::kAddText, 12783, 33031, "MainToolPane\\Edit\\Add Text.pdf"},
    {cmd::kToolAddImage, 12784, 33032, "MainToolPane\\Edit\\Add Image.pdf"},
    {cmd::kToolLink, 12787, 33033, "MainToolPane\\Edit\\Insert Rectangle Link.pdf"},
    {cmd::kSeparator, 0, 0, "Sep"},
    {cmd::kWatermarkMenu, 12790, 33034, "MainToolPane\\Edit\\Watermark.pdf"},
    {cmd::kBackgroundMenu, 12811, 33035, "MainToolPane\\Edit\\Backgroud.pdf"},
    {cmd::kHeaderFooterMenu, 12789, 33036, "MainToolPane\\Edit\\Hander&Footer.pdf"},
    {cmd::kBatesMenu, 12813, 33037, "MainToolPane\\Edit\\Bates Numbering.pdf"},
    {cmd::kSeparator, 0, 0, "Sep"},
    {cmd::kCropPages, 12808, 33054, "MainToolPane\\Pages\\Crop.pdf"},
}};

const std::array<CCommandRow, 9> kPagesRows = {{
    {cmd::kInsertPagesFromFile, 12804, 33049, "MainToolPane\\Pages\\Insert from File.pdf"},
    {cmd::kInsertBlankPage, 33047, 33048, "MainToolPane\\Pages\\Insert Blank Page.pdf"},
    {cmd::kExtractPages, 12805, 33050, "MainToolPane\\Pages\\Extract.pdf"},
    {cmd::kReplacePages, 12806, 33051, "MainToolPane\\Pages\\Replace.pdf"},
    {cmd::kSplitDocument, 12810, 33053, "MainToolPane\\Pages\\Split.pdf"},
    {cmd::kPageRangeBox, 0, 0, ""},
    {cmd::kDeletePages, 0, 33055, "MainToolPane\\Pages\\delete.pdf"},
    {cmd::kRotatePagesLeft, 0, 33056, "MainToolPane\\Pages\\Turn left.pdf"},
    {cmd::kRotatePagesRight, 0, 33052, "MainToolPane\\Pages\\Turn right.pdf"},
}};

const std::array<CCommandRow, 13> kCommentRows = {{
    {cmd::kToolHighlight, 0, 12793, "MainToolPane\\Annot\\Highlight.pdf"},
    {cmd::kToolUnderline, 0, 12794, "MainToolPane\\Annot\\Underline.pdf"},
    {cmd::kToolStrikeOut, 0, 12795, "MainToolPane\\Annot\\Strikeout.pdf"},
    {cmd::kSeparator, 0, 0, "Sep"},
    {cmd::kToolInk, 0, 12800, "MainToolPane\\Annot\\Pencil.pdf"},
    {cmd::kToolEraser, 0, 12801, "MainToolPane\\Annot\\Eraser.pdf"},
    {cmd::kToolLine, 0, 32979, "MainToolPane\\Annot\\Line.pdf"},
    {cmd::kToolRectangle, 0, 32981, "MainToolPane\\Annot\\Ractangle.pdf"},
    {cmd::kToolEllipse, 0, 32982, "MainToolPane\\Annot\\Oval.pdf"},
    {cmd::kToolPolyline, 0, 32983, "MainToolPane\\Annot\\Polyline.pdf"},
    {cmd::kToolPolygon, 0, 32984, "MainToolPane\\Annot\\Polygon.pdf"},
    {cmd::kSeparator, 0, 0, "Sep"},
    {cmd::kToolNote, 0, 12792, "MainToolPane\\Annot\\Note.pdf"},
}};

const std::array<CCommandRow, 4> kProtectRows = {{
    {cmd::kPasswordProtect, 12814, 33045, "MainToolPane\\Protected\\AddPwd.pdf"},
    {cmd::kRemovePassword, 12815, 33046, "MainToolPane\\Protected\\RemovePwd.pdf"},
    {cmd::kSeparator, 0, 0, "Sep"},
    {cmd::kToolPlaceSign, 34144, 34145, "MainToolPane\\Sign\\PlaceSign.pdf"},
}};

const std::array<CCommandRow, 5> kConvertRows = {{
    {cmd::kConvertToWord, 12821, 12821, "MainToolPane\\Convert\\ToWord.pdf"},
    {cmd::kConvertToPpt, 12822, 12822, "MainToolPane\\Convert\\ToPPT.pdf"},
    {cmd::kConvertToExcel, 12823, 12823, "MainToolPane\\Convert\\ToExcel.pdf"},
    {cmd::kConvertToText, 12824, 12824, "MainToolPane\\Convert\\ToText.pdf"},
    {cmd::kConvertToImageMenu, 12825, 12825, "MainToolPane\\Convert\\ToImage.pdf"},
}};

const std::array<CCommandRow, 5> kToolsRows = {{
    {cmd::kOcr, 12826, 33060, "MainToolPane\\Tools\\ocr.pdf"},
    // The compress button sends 34176 and shows the text of 12828; the merge button sends 12828
    // and shows the text of 12829.
    {cmd::kCompress, 12828, 33062, "MainToolPane\\Tools\\Cmprs.pdf"},
    {cmd::kCreatePdfMenu, 33948, 33948, "MainToolPane\\Tools\\CreatePDF.pdf"},
    {cmd::kMerge, 12829, 33063, "MainToolPane\\Tools\\CombinPDF.pdf"},
    {cmd::kInvoiceAssistant, 34462, 66000, "MainToolPane\\Tools\\Fapiao.pdf"},
}};

// The find group's texts are never fetched: its elements have neither label nor tooltip.
const std::array<CCommandRow, 3> kFindRows = {{
    {cmd::kFindMagnifier, 0, 0, "MainToolPane\\Find\\Search.pdf"},
    {cmd::kFindBox, 0, 0, ""},
    {cmd::kFindClose, 0, 0, "MainToolPane\\Find\\X.pdf"},
}};

int MenuOfRow(unsigned command, bool* arrow)
{
    *arrow = true;
    switch (command) {
    case cmd::kFileMenu: *arrow = false; return menu_id::kFile;
    case cmd::kWatermarkMenu: return menu_id::kWatermark;
    case cmd::kBackgroundMenu: return menu_id::kBackground;
    case cmd::kHeaderFooterMenu: return menu_id::kHeaderFooter;
    case cmd::kBatesMenu: return menu_id::kBates;
    case cmd::kConvertToImageMenu: return menu_id::kConvertToImage;
    case cmd::kCreatePdfMenu: *arrow = false; return menu_id::kCreatePdf;
    default: *arrow = false; return 0;
    }
}

}  // namespace toolpane
