#pragma once
// The string ids of the conversion subsystem's texts (section "OrvendPDF").
namespace conversion_text {

inline constexpr unsigned kOk = 34603;
inline constexpr unsigned kCancel = 34604;
inline constexpr unsigned kOpenFile = 33942;
inline constexpr unsigned kConverting = 34017;  // "正在转换..."
inline constexpr unsigned kChooseTargetFolder = 34029;
inline constexpr unsigned kCurrentPage = 34030;  // "当前页面: %d (总数:%d)"
inline constexpr unsigned kOpenTargetFolder = 34172;
inline constexpr unsigned kSelectFolderCaption = 62075;

inline constexpr unsigned kOfdCaption = 65950;  // also the name of the output folder
inline constexpr unsigned kOfdSucceeded = 65951;
inline constexpr unsigned kOpenFolder = 65952;
inline constexpr unsigned kOfdSomeFailed = 65953;
inline constexpr unsigned kOfdFailed = 65954;
inline constexpr unsigned kFolderNotMade = 65955;
inline constexpr unsigned kOutputsExist = 65956;
inline constexpr unsigned kOfdFilter = 65957;
inline constexpr unsigned kOfferOfdConversion = 67305;  // "%1 is an OFD document. Convert it to PDF and open the PDF?"
inline constexpr unsigned kOfdWrittenTo = 67564;  // "The PDF was written to %1."
inline constexpr unsigned kImageCaption = 65958;
inline constexpr unsigned kImageFailed = 65959;
inline constexpr unsigned kImagePagesFailed = 65960;
inline constexpr unsigned kSelectFolderLabel = 65962;
inline constexpr unsigned kImagesExist = 65963;
inline constexpr unsigned kReplaceButton = 65964;
inline constexpr unsigned kKeepBothButton = 65965;
// Why an OFD file was not converted; kOfdFailed says it is no OFD document.
inline constexpr unsigned kOfdUnsafe = 65966;
inline constexpr unsigned kOfdDamaged = 65967;
inline constexpr unsigned kOfdNoPages = 65968;
inline constexpr unsigned kOfdNotWritten = 65969;
inline constexpr unsigned kOfdNoEngine = 65970;

inline constexpr unsigned kCompressCaption = 66400;
inline constexpr unsigned kCompressSucceeded = 66401;
inline constexpr unsigned kCompressCannotOpen = 66402;
inline constexpr unsigned kCompressPassword = 66403;
inline constexpr unsigned kCompressWriteFailed = 66404;
inline constexpr unsigned kCompressKept = 66405;
inline constexpr unsigned kCompressOverBound = 66406;

}  // namespace conversion_text
