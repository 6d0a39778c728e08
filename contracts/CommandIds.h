#pragma once
// Every command id the program routes: tool-pane buttons, menus, context menus, the page bar and
// the framework's standard commands. Menus, tool panes and views refer to commands only by these
// names; the numbers are the ones stored in menu and tool-pane tables and must not change.
//
// Adding a command: give it a name here, in the group of the window that sends it.

namespace cmd {

// ---- the framework's standard commands
inline constexpr unsigned kFileClose = 57602;
inline constexpr unsigned kFileSave = 57603;
inline constexpr unsigned kFileSaveAs = 57604;
inline constexpr unsigned kFilePrint = 57607;
inline constexpr unsigned kEditDeselectAll = 57633;
inline constexpr unsigned kEditCopy = 57634;
inline constexpr unsigned kEditCut = 57635;
inline constexpr unsigned kEditFind = 57636;
inline constexpr unsigned kEditPaste = 57637;
inline constexpr unsigned kEditReplace = 57641;
inline constexpr unsigned kEditSelectAll = 57642;
inline constexpr unsigned kEditUndo = 57643;
inline constexpr unsigned kEditRedo = 57644;

// ---- tool-pane commands: tools and page operations
inline constexpr unsigned kToolEditPara = 12782;
inline constexpr unsigned kAddText = 12783;
inline constexpr unsigned kToolAddImage = 12784;
inline constexpr unsigned kToolLink = 12787;
inline constexpr unsigned kToolNote = 12792;
inline constexpr unsigned kToolHighlight = 12793;
inline constexpr unsigned kToolUnderline = 12794;
inline constexpr unsigned kToolStrikeOut = 12795;
inline constexpr unsigned kToolReplace = 12796;
inline constexpr unsigned kToolCaret = 12797;
inline constexpr unsigned kToolSquiggly = 12798;
inline constexpr unsigned kToolInk = 12800;
inline constexpr unsigned kToolEraser = 12801;
inline constexpr unsigned kInsertPagesFromFile = 12804;
inline constexpr unsigned kExtractPages = 12805;
inline constexpr unsigned kReplacePages = 12806;
inline constexpr unsigned kRotatePagesRight = 12807;
inline constexpr unsigned kCropPages = 12808;
inline constexpr unsigned kDeletePages = 12809;
inline constexpr unsigned kSplitDocument = 12810;
inline constexpr unsigned kPasswordProtect = 12814;
inline constexpr unsigned kRemovePassword = 12815;
inline constexpr unsigned kToolPlaceSign = 12816;
// Tool-pane commands whose update entry leaves their state alone and which the page view takes
// without action, so that they go no further along the route.
inline constexpr unsigned kSwallowed12870 = 12870;
inline constexpr unsigned kSwallowed12873 = 12873;
inline constexpr unsigned kSwallowed12880 = 12880;

// ---- the page view's context menu
inline constexpr unsigned kMenuZoomIn = 32853;
inline constexpr unsigned kMenuZoomOut = 32854;
inline constexpr unsigned kMenuRotateClockwise = 32855;
inline constexpr unsigned kMenuNextView = 32856;
inline constexpr unsigned kMenuPreviousView = 32857;

// ---- the floating page bar's tool buttons
inline constexpr unsigned kPageBarSelectText = 32897;
inline constexpr unsigned kPageBarHand = 32898;

// ---- commands on the text selection (selected-text pane, selection menu)
inline constexpr unsigned kSelectionHighlight = 32917;
inline constexpr unsigned kSelectionUnderline = 32918;
inline constexpr unsigned kSelectionStrikeOut = 32919;
inline constexpr unsigned kSelectionSquiggly = 32920;
inline constexpr unsigned kSelectionReserved = 32921;
inline constexpr unsigned kSelectionComment = 32922;
inline constexpr unsigned kSelectionBookmark = 32923;
inline constexpr unsigned kSelectionLink = 32924;
inline constexpr unsigned kSelectionTranslate = 32928;

// ---- drawing tools
inline constexpr unsigned kToolLine = 32979;
inline constexpr unsigned kToolRectangle = 32981;
inline constexpr unsigned kToolEllipse = 32982;
inline constexpr unsigned kToolPolyline = 32983;
inline constexpr unsigned kToolPolygon = 32984;

// ---- tool-pane tabs
inline constexpr unsigned kTabEdit = 33038;
inline constexpr unsigned kTabComment = 33039;
inline constexpr unsigned kTabPages = 33040;
inline constexpr unsigned kTabProtect = 33041;
inline constexpr unsigned kTabConvert = 33042;
inline constexpr unsigned kTabSign = 33043;
inline constexpr unsigned kTabTools = 33044;

inline constexpr unsigned kInsertBlankPage = 33047;
inline constexpr unsigned kRotatePagesLeft = 33057;

// ---- zoom and page navigation (tool pane and page bar)
inline constexpr unsigned kZoomIn = 33065;
inline constexpr unsigned kZoomOut = 33066;
inline constexpr unsigned kZoomBox = 33067;
inline constexpr unsigned kPreviousPage = 33068;
inline constexpr unsigned kNextPage = 33069;
inline constexpr unsigned kPageBox = 33070;
inline constexpr unsigned kToolHand = 33071;
inline constexpr unsigned kToolSelectText = 33072;

inline constexpr unsigned kFindClose = 33089;
inline constexpr unsigned kToggleNavigationPanel = 33099;

inline constexpr unsigned kZoomFitPage = 33501;
inline constexpr unsigned kZoomActualSize = 33502;
inline constexpr unsigned kZoomFitWidth = 33503;
inline constexpr unsigned kZoomFitWindow = 33504;

// ---- the navigation panel: its pane buttons and the commands of its panes
inline constexpr unsigned kNavThumbnails = 33094;
inline constexpr unsigned kNavBookmarks = 33095;
inline constexpr unsigned kNavComments = 33097;
inline constexpr unsigned kNavLayers = 33098;
inline constexpr unsigned kNavAttachments = 33101;
inline constexpr unsigned kNavSearch = 33102;
inline constexpr unsigned kNavPaneOptions = 34324;
// thumbnails (context menu 343 and header)
inline constexpr unsigned kThumbInsertBlank = 32782;
inline constexpr unsigned kThumbInsertFromFile = 32783;
inline constexpr unsigned kThumbReplace = 32785;
inline constexpr unsigned kThumbExtract = 32786;
inline constexpr unsigned kThumbDelete = 32787;
inline constexpr unsigned kThumbRotate = 32788;
inline constexpr unsigned kThumbZoomIn = 32789;
inline constexpr unsigned kThumbZoomOut = 32790;
inline constexpr unsigned kThumbRotateLeft = 34328;
inline constexpr unsigned kThumbRotateRight = 34329;
// bookmarks (context menu 340 and header)
inline constexpr unsigned kBookmarkDelete = 32776;
inline constexpr unsigned kBookmarkRename = 32777;
inline constexpr unsigned kBookmarkAdd = 32778;
inline constexpr unsigned kBookmarkAddChild = 32779;
inline constexpr unsigned kBookmarkSetDestination = 32780;
inline constexpr unsigned kBookmarkDeleteButton = 34330;
inline constexpr unsigned kBookmarkAddButton = 34331;
inline constexpr unsigned kBookmarkRenameButton = 34332;
inline constexpr unsigned kBookmarkLargerText = 34333;
inline constexpr unsigned kBookmarkSmallerText = 34334;
// comment list
inline constexpr unsigned kCommentSort = 34336;
inline constexpr unsigned kCommentExpandAll = 34337;
inline constexpr unsigned kCommentCollapseAll = 34338;
inline constexpr unsigned kCommentFilter = 34339;
inline constexpr unsigned kCommentSearch = 34340;
inline constexpr unsigned kCommentDelete = 32985;
// attachments (header and menu 578)
inline constexpr unsigned kAttachmentAdd = 34342;
inline constexpr unsigned kAttachmentOpen = 34343;
inline constexpr unsigned kAttachmentEditDescription = 34344;
inline constexpr unsigned kAttachmentSaveAs = 34345;
inline constexpr unsigned kAttachmentDelete = 34346;
inline constexpr unsigned kAttachmentMenuOpen = 33029;
inline constexpr unsigned kAttachmentMenuAdd = 33030;
inline constexpr unsigned kAttachmentMenuSaveAs = 33031;
inline constexpr unsigned kAttachmentMenuDelete = 33032;
inline constexpr unsigned kAttachmentMenuEditDescription = 33033;
// search pane modes
inline constexpr unsigned kSearchNormal = 34348;
inline constexpr unsigned kSearchReplace = 34349;
inline constexpr unsigned kSearchAdvanced = 34350;

inline constexpr unsigned kToolTranslateSelect = 34238;
inline constexpr unsigned kPageBarTwoPages = 34247;
inline constexpr unsigned kPageBarPin = 34248;

}  // namespace cmd
