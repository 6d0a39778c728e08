#pragma once
// String ids of the start page's conversion queue (section "OrvendPDF").
namespace queue_text {

inline constexpr unsigned kTitle = 62137;           // "OrvendPDF编辑", the caption of the page's messages
inline constexpr unsigned kToWord = 12821;          // "转换为Word"
inline constexpr unsigned kOcr = 12826;             // "文本识别"
inline constexpr unsigned kOpenTargetFolder = 34172;  // "转换完成！您想打开目标文件夹吗？"
inline constexpr unsigned kNoService = 66228;       // "没有设置可用的在线服务地址。"

inline constexpr unsigned kUploadFailed = 66700;    // the file could not be uploaded; "%1" its name
inline constexpr unsigned kRefused = 66701;         // 401 or 403: sign in again
inline constexpr unsigned kBadReply = 66702;        // a reply that is not JSON or of unknown status
inline constexpr unsigned kConvertFailed = 66703;   // the service could not convert "%1"
inline constexpr unsigned kTimedOut = 66704;        // "%1" took longer than the time limit
inline constexpr unsigned kNotSaved = 66705;        // heading of the files whose results were not saved

}  // namespace queue_text
