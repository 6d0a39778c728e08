#pragma once
// Every command id the program routes: tool-pane buttons, menus, context menus, the page bar and
// the framework's standard commands. Menus, tool panes and views refer to commands only by these
// names; the numbers are the ones stored in menu and tool-pane tables and must not change.
//
// Adding a command: give it a name here, in the group of the window that sends it.

namespace cmd {

// ---- the framework's standard commands
inline constexpr unsigned kFileOpen = 57601;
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
inline constexpr unsigned kAppAbout = 57664;
inline constexpr unsigned kAppExit = 57665;

// ---- the main frame's title bar
inline constexpr unsigned kMinimize = 137;
inline constexpr unsigned kMaximize = 138;
inline constexpr unsigned kCloseWindow = 139;
inline constexpr unsigned kAccount = 33080;
inline constexpr unsigned kStartPage = 33941;
inline constexpr unsigned kSettingsMenu = 34361;
// the settings menu
inline constexpr unsigned kFeedback = 32817;
inline constexpr unsigned kTechSupport = 32818;
inline constexpr unsigned kAbout = 32819;
inline constexpr unsigned kHelpPage = 33079;
inline constexpr unsigned kCheckForUpdates = 64905;
// the keys of the translation services
inline constexpr unsigned kTranslationKeys = 67110;
// makes the program the user's reader of PDF files (no menu of the frame issues it)
inline constexpr unsigned kSetDefaultReader = 32861;
// (the user manual shares its id with the "工具" tab: kTabTools)

// ---- the tab bar's menus: the "+" menu and a tab's menu
inline constexpr unsigned kNewBlankDocument = 32948;
inline constexpr unsigned kCreateFromMsWord = 32949;
inline constexpr unsigned kCreateFromPowerPoint = 32950;
inline constexpr unsigned kCreateFromMsExcel = 32951;
inline constexpr unsigned kMergePdf = 32953;
inline constexpr unsigned kCreateFromImages = 32954;
inline constexpr unsigned kCloseTab = 32955;
inline constexpr unsigned kPrintAll = 32960;
inline constexpr unsigned kPrintTab = 32961;
// issued by no element; answered without effect
inline constexpr unsigned kNoEffect32772 = 32772;
inline constexpr unsigned kNoEffect33009 = 33009;

// ---- the file menu of the tool pane
inline constexpr unsigned kFileMenu = 34322;
inline constexpr unsigned kNewBlankFile = 33003;
inline constexpr unsigned kCreateFromExcel = 33005;
inline constexpr unsigned kCreateFromPpt = 33006;
inline constexpr unsigned kCreateFromImage = 33007;
inline constexpr unsigned kCreateFromText = 33008;
inline constexpr unsigned kCreateFromWord = 33028;
inline constexpr unsigned kCreateFromOfd = 33970;
// the recent files: the first five, then the next five
inline constexpr unsigned kRecentFileFirst = 33010;
inline constexpr unsigned kRecentFileFifth = 33014;
inline constexpr unsigned kRecentFileSixth = 34446;
inline constexpr unsigned kRecentFileTenth = 34450;
inline constexpr unsigned kExportToImage = 33019;
inline constexpr unsigned kExportToWord = 33020;
inline constexpr unsigned kExportToPpt = 33021;
inline constexpr unsigned kExportToExcel = 33022;
inline constexpr unsigned kSaveToCloud = 33026;
inline constexpr unsigned kDocumentProperties = 32816;
inline constexpr unsigned kSendByEmail = 134;

// ---- the language commands (no menu of the program issues them but the language menu)
inline constexpr unsigned kLanguageFirst = 12001;
inline constexpr unsigned kLanguageLast = 12022;
inline constexpr unsigned kLanguageRussian = 32986;
inline constexpr unsigned kLanguageThai = 32988;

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
inline constexpr unsigned kRemoveSignature = 32902;  // the placed signature's context menu
// page design (each button opens its menu of add, update and remove)
inline constexpr unsigned kHeaderFooterMenu = 12789;
inline constexpr unsigned kWatermarkMenu = 12790;
inline constexpr unsigned kBackgroundMenu = 12811;
inline constexpr unsigned kBatesMenu = 12813;
inline constexpr unsigned kWatermarkAdd = 1501;
inline constexpr unsigned kWatermarkUpdate = 1502;
inline constexpr unsigned kWatermarkRemove = 1503;
inline constexpr unsigned kBackgroundAdd = 1504;
inline constexpr unsigned kBackgroundUpdate = 1505;
inline constexpr unsigned kBackgroundRemove = 1506;
inline constexpr unsigned kHeaderFooterAdd = 1507;
inline constexpr unsigned kHeaderFooterUpdate = 1508;
inline constexpr unsigned kHeaderFooterRemove = 1509;
inline constexpr unsigned kBatesAdd = 1510;
inline constexpr unsigned kBatesUpdate = 1511;
inline constexpr unsigned kBatesRemove = 1512;
// conversion, export and tools
inline constexpr unsigned kConvertToWord = 12821;
inline constexpr unsigned kConvertToPpt = 12822;
inline constexpr unsigned kConvertToExcel = 12823;
inline constexpr unsigned kConvertToText = 12824;
inline constexpr unsigned kConvertToImageMenu = 12825;
inline constexpr unsigned kExportJpeg = 34031;
inline constexpr unsigned kExportPng = 34032;
inline constexpr unsigned kExportBitmap = 34033;
inline constexpr unsigned kExportTiff = 34034;
inline constexpr unsigned kExportGif = 32812;
inline constexpr unsigned kOcr = 12826;
inline constexpr unsigned kMerge = 12828;
// The invoice assistant (its tool-pane button and the start page's category).
inline constexpr unsigned kInvoiceAssistant = 34462;
inline constexpr unsigned kCompress = 34176;
inline constexpr unsigned kCreatePdfMenu = 33948;
inline constexpr unsigned kCreateBlankDocument = 34171;
inline constexpr unsigned kCreateFromFile = 34172;
// Tool-pane commands whose update entry leaves their state alone and which the page view takes
// without action, so that they go no further along the route.
inline constexpr unsigned kSwallowed12870 = 12870;
inline constexpr unsigned kSwallowed12873 = 12873;
inline constexpr unsigned kSwallowed12880 = 12880;

// ---- the page view's context menu
inline constexpr unsigned kMenuZoomIn = 32853;
inline constexpr unsigned kMenuZoomOut = 32854;
inline constexpr unsigned kMenuRotateClockwise = 32855;
// the document properties, shown by the security subsystem
inline constexpr unsigned kPageViewProperties = 32962;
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

// ---- the fit menu of the page bar
inline constexpr unsigned kFitActualSize = 32791;
inline constexpr unsigned kFitPage = 32792;
inline constexpr unsigned kFitWidth = 32793;
inline constexpr unsigned kFitWindow = 32794;

// ---- the zoom menu of the page bar: 21 consecutive commands from 1 % to 6400 %. Four of them
// share their numbers with drawing-tool commands; the page bar alone answers the zoom menu.
inline constexpr unsigned kZoomFactorFirst = 32963;
inline constexpr unsigned kZoomFactorLast = 32983;

// ---- drawing tools
inline constexpr unsigned kToolLine = 32979;
inline constexpr unsigned kToolRectangle = 32981;
inline constexpr unsigned kToolEllipse = 32982;
inline constexpr unsigned kToolPolyline = 32983;
inline constexpr unsigned kToolPolygon = 32984;

// ---- the context menu of a selected annotation
inline constexpr unsigned kAnnotMenuProperties = 32795;
inline constexpr unsigned kAnnotMenuCopy = 32796;
inline constexpr unsigned kAnnotMenuCut = 32797;
inline constexpr unsigned kAnnotMenuPaste = 32798;
inline constexpr unsigned kAnnotMenuOpenNote = 32802;
inline constexpr unsigned kAnnotMenuDelete = 32803;
// ---- the context menu of a link
inline constexpr unsigned kLinkMenuDelete = 32945;
inline constexpr unsigned kLinkMenuEdit = 32946;
// ---- the five colour swatches of a popup note, left to right (also their tooltip string ids)
inline constexpr unsigned kNoteSwatchFirst = 33979;
inline constexpr unsigned kNoteSwatchLast = 33983;

// ---- tool-pane tabs
inline constexpr unsigned kTabEdit = 33038;
inline constexpr unsigned kTabComment = 33039;
inline constexpr unsigned kTabPages = 33040;
inline constexpr unsigned kTabProtect = 33041;
inline constexpr unsigned kTabConvert = 33042;
inline constexpr unsigned kTabSign = 33043;
inline constexpr unsigned kTabTools = 33044;

inline constexpr unsigned kInsertBlankPage = 33047;
inline constexpr unsigned kPageRangeBox = 33058;
inline constexpr unsigned kRotatePagesLeft = 33057;

// ---- zoom and page navigation (tool pane and page bar)
inline constexpr unsigned kFitMenu = 33064;
inline constexpr unsigned kZoomIn = 33065;
inline constexpr unsigned kZoomOut = 33066;
inline constexpr unsigned kZoomBox = 33067;
inline constexpr unsigned kPreviousPage = 33068;
inline constexpr unsigned kNextPage = 33069;
inline constexpr unsigned kPageBox = 33070;
inline constexpr unsigned kToolHand = 33071;
inline constexpr unsigned kToolSelectText = 33072;

// a separator row of a command table
inline constexpr unsigned kSeparator = 33078;
// the find group of the tool pane
inline constexpr unsigned kFindMagnifier = 33086;
inline constexpr unsigned kFindBox = 33088;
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
inline constexpr unsigned kCommentImport = 33034;
inline constexpr unsigned kCommentExport = 33035;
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

// ---- the content-editing tool's context menus: multi-selection (428), edit (429), image (430)
inline constexpr unsigned kMultiDelete = 32825;
inline constexpr unsigned kMultiSelectAll = 32826;
inline constexpr unsigned kMultiDeselectAll = 32827;
inline constexpr unsigned kEditMenuCut = 32834;
inline constexpr unsigned kEditMenuCopy = 32835;
inline constexpr unsigned kEditMenuPaste = 32836;
inline constexpr unsigned kEditMenuDelete = 32837;
inline constexpr unsigned kEditMenuSelectAll = 32838;
inline constexpr unsigned kEditMenuDeselectAll = 32839;
inline constexpr unsigned kEditMenuAddText = 32840;
inline constexpr unsigned kEditMenuAddImage = 32841;
inline constexpr unsigned kImageMenuCut = 32842;
inline constexpr unsigned kImageMenuCopy = 32843;
inline constexpr unsigned kImageMenuDelete = 32844;
inline constexpr unsigned kImageMenuCrop = 32846;
inline constexpr unsigned kImageMenuExport = 32847;
inline constexpr unsigned kImageMenuReplace = 32848;
inline constexpr unsigned kImageMenuRotateLeft = 32849;
inline constexpr unsigned kImageMenuRotateRight = 32850;
inline constexpr unsigned kImageMenuSendToBack = 32851;
inline constexpr unsigned kImageMenuBringToFront = 32852;

inline constexpr unsigned kToolTranslateSelect = 34238;
inline constexpr unsigned kPageBarTwoPages = 34247;
inline constexpr unsigned kPageBarPin = 34248;

}  // namespace cmd

// Menu resources: the menus that elements and windows open, by their resource id.
namespace menu_id {

inline constexpr int kCutCopyPaste = 311;
inline constexpr int kFitModes = 346;
inline constexpr int kConvertToImage = 379;
inline constexpr int kSettings = 412;
inline constexpr int kWatermark = 470;
inline constexpr int kBackground = 473;
inline constexpr int kHeaderFooter = 474;
inline constexpr int kBates = 475;
inline constexpr int kCreateFile = 513;
inline constexpr int kTab = 514;
inline constexpr int kZoomFactors = 515;
inline constexpr int kFile = 577;
inline constexpr int kCreatePdf = 34170;
// the program's own menu of the interface languages
inline constexpr int kLanguages = 12000;

}  // namespace menu_id

// Private window messages between windows that know nothing of each other's classes.
namespace msg {

// Go to page: wParam and lParam the page number counted from 1.
inline constexpr unsigned kGoToPage = 0x812E;
// Lay the window out again (an element changed its size).
inline constexpr unsigned kRelayout = 0x813F;

}  // namespace msg
