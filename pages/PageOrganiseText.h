#pragma once
// String ids of the page-organising windows (crop, split, page range, page dialogs), for LangText.
namespace PageText {

// Shared with other windows.
inline constexpr unsigned kOk = 34603;
inline constexpr unsigned kCancel = 34604;
inline constexpr unsigned kOfPageCount = 34086;  // "共 %d"
inline constexpr unsigned kSubsetLabel = 64624;
inline constexpr unsigned kRangeLabel = 64625;
inline constexpr unsigned kAllPagesItem = 34285;
inline constexpr unsigned kCustomItem = 34287;
inline constexpr unsigned kEmptyRange = 34087;
inline constexpr unsigned kChooseFolder = 34101;
inline constexpr unsigned kPartLabel = 34105;
inline constexpr unsigned kSplitting = 34106;
inline constexpr unsigned kChooseSourceFirst = 34132;
inline constexpr unsigned kInsertBefore = 34085;
inline constexpr unsigned kInsertAfter = 34084;

// The crop dialog.
inline constexpr unsigned kCropCaption = 65500;
inline constexpr unsigned kCropHint = 65501;
inline constexpr unsigned kCropSize = 65502;
inline constexpr unsigned kCropMargins = 65503;
inline constexpr unsigned kCropTop = 65504;
inline constexpr unsigned kCropBottom = 65505;
inline constexpr unsigned kCropLeft = 65506;
inline constexpr unsigned kCropRight = 65507;
inline constexpr unsigned kCropUnit = 65508;
inline constexpr unsigned kCropReset = 65509;
inline constexpr unsigned kPageRange = 65510;
inline constexpr unsigned kAllPages = 65511;
inline constexpr unsigned kRangeExample = 65512;
inline constexpr unsigned kBadCropRange = 65513;
inline constexpr unsigned kNoPageToCrop = 65514;
inline constexpr unsigned kMarginsLeaveNothing = 65515;

// The split dialogs and the split's report.
inline constexpr unsigned kSplitCaption = 33950;
inline constexpr unsigned kSplitByPages = 62052;
inline constexpr unsigned kSplitHow = 65516;
inline constexpr unsigned kSplitBySize = 65517;
inline constexpr unsigned kSplitByBookmarks = 65518;
inline constexpr unsigned kMaxPages = 65519;
inline constexpr unsigned kMaxMegabytes = 65520;
inline constexpr unsigned kOutputOptionsButton = 65521;
inline constexpr unsigned kOutputOptionsCaption = 65522;
inline constexpr unsigned kTargetFolder = 65523;
inline constexpr unsigned kSameFolder = 65524;
inline constexpr unsigned kOtherFolder = 65525;
inline constexpr unsigned kBrowse = 65526;
inline constexpr unsigned kFileLabels = 65527;
inline constexpr unsigned kFileNames = 65528;
inline constexpr unsigned kNameByBookmarks = 65529;
inline constexpr unsigned kLabelBefore = 65530;
inline constexpr unsigned kLabelAfter = 65531;
inline constexpr unsigned kUseLabel = 65532;
inline constexpr unsigned kUseSeparator = 65533;
inline constexpr unsigned kDoNotOverwrite = 65534;
inline constexpr unsigned kChooseSplitFolder = 65535;
inline constexpr unsigned kPartsNotWritten = 65536;
inline constexpr unsigned kNothingToSplit = 65537;
inline constexpr unsigned kCannotOpen = 65538;
inline constexpr unsigned kFolderNotMade = 62035;
inline constexpr unsigned kUnsavedSplit = 62034;

// The page-organising dialogs of the thumbnails.
inline constexpr unsigned kInsertBlankCaption = 62051;
inline constexpr unsigned kNumberOfPages = 62052;
inline constexpr unsigned kExtractCaption = 62053;
inline constexpr unsigned kReplaceCaption = 62055;
inline constexpr unsigned kReplacePagesOf = 62056;
inline constexpr unsigned kTo = 62057;
inline constexpr unsigned kSourceFile = 62058;
inline constexpr unsigned kSourcePages = 62059;
inline constexpr unsigned kInsertCaption = 62060;
inline constexpr unsigned kPageLabel = 62126;
inline constexpr unsigned kRangeTextLabel = 34408;
inline constexpr unsigned kFirstPage = 65540;
inline constexpr unsigned kLastPage = 65541;
inline constexpr unsigned kNoFileChosen = 65542;
inline constexpr unsigned kFirstAfterLast = 65543;
inline constexpr unsigned kPagesToInsert = 65544;
inline constexpr unsigned kWhereToInsert = 65545;
inline constexpr unsigned kSourceNeedsPassword = 65546;

// The page-range popup.
inline constexpr unsigned kPageRangeLabel = 65510;
inline constexpr unsigned kOddEvenLabel = 65539;

}  // namespace PageText
