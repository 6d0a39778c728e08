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

}  // namespace PageText
