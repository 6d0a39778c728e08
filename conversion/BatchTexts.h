#pragma once
// String ids of the batch dialog and its workers.

// Texts shared with the rest of the program.
inline constexpr unsigned kBatchTextSplitValueNeeded = 34409;  // "最大值需要输入。"
inline constexpr unsigned kBatchTextDone = 34435;  // "完成"
inline constexpr unsigned kBatchTextHint = 34412;
inline constexpr unsigned kBatchTextPdfFilter = 34104;
inline constexpr unsigned kBatchTextCreateFilter = 34411;
inline constexpr unsigned kBatchTextSplitSize = 34410;  // "最大体积："
inline constexpr unsigned kBatchTextProduct = 57344;  // "OrvendPDF"

// The dialog's own texts.
inline constexpr unsigned kBatchTextCaption = 66200;  // "多文件"
inline constexpr unsigned kBatchTextStart = 66201;
inline constexpr unsigned kBatchTextCancel = 66202;
inline constexpr unsigned kBatchTextAddFiles = 66203;
inline constexpr unsigned kBatchTextOutput = 66204;
inline constexpr unsigned kBatchTextSameFolder = 66205;
inline constexpr unsigned kBatchTextCurrentFile = 66206;
inline constexpr unsigned kBatchTextOpen = 66207;
inline constexpr unsigned kBatchTextFormatLabel = 66208;
inline constexpr unsigned kBatchTextSplitPages = 66209;  // "最大页数:"
inline constexpr unsigned kBatchTextNoFiles = 66210;
inline constexpr unsigned kBatchTextNoOutputFolder = 66211;
inline constexpr unsigned kBatchTextOutputFolderMissing = 66212;
inline constexpr unsigned kBatchTextOutputFolderReadOnly = 66213;
inline constexpr unsigned kBatchTextCounts = 66214;  // "%1 done, %2 failed, %3 skipped"
inline constexpr unsigned kBatchTextCountsStopped = 67563;  // "…, %4 stopped"
inline constexpr unsigned kBatchTextStateDone = 66215;
inline constexpr unsigned kBatchTextStateFailed = 66216;
inline constexpr unsigned kBatchTextStateRunning = 66217;
inline constexpr unsigned kBatchTextStateSkipped = 66218;
inline constexpr unsigned kBatchTextMoveUp = 66219;
inline constexpr unsigned kBatchTextMoveDown = 66220;
inline constexpr unsigned kBatchTextRemove = 66221;
inline constexpr unsigned kBatchTextChooseFolder = 66222;
inline constexpr unsigned kBatchTextCancelled = 66223;

// Online conversion and the OCR languages.
inline constexpr unsigned kBatchTextChooseLanguages = 66224;  // "选择语言"
inline constexpr unsigned kBatchTextOk = 66225;  // "确定"
inline constexpr unsigned kBatchTextOpenFolder = 66226;  // "打开文件夹"
inline constexpr unsigned kBatchTextConvertFailed = 66227;
// "The conversion failed: %1", the service's reason.
inline constexpr unsigned kConvertFailedBecause = 67120;
inline constexpr unsigned kBatchTextNoService = 66228;
inline constexpr unsigned kBatchTextDownloadFailed = 66229;
inline constexpr unsigned kBatchTextNotSaved = 66230;
inline constexpr unsigned kConvertTextParsing = 34016;
inline constexpr unsigned kConvertTextConverting = 34017;
inline constexpr unsigned kConvertTextSaving = 34018;
inline constexpr unsigned kConvertTextDone = 67560;  // "The document was converted."
inline constexpr unsigned kConvertTextNoText = 67561;  // the pages hold pictures, no text
inline constexpr unsigned kConvertTextCopyFailed = 67562;  // the document as it is could not be copied
inline constexpr unsigned kConvertTextRecognise = 12826;  // "Text Recognition"
inline constexpr unsigned kConvertTextClose = 33084;  // "Close"

// Sending by e-mail.
inline constexpr unsigned kMailTextNoProgram = 66231;
inline constexpr unsigned kMailTextHandOverFailed = 66232;
inline constexpr unsigned kMailTextAttachmentMissing = 66233;
inline constexpr unsigned kMailTextProgramFailed = 66234;  // "... could not be handed to %1 ..."

// Pictures of pages in formats beyond PNG and JPG, folders added whole, damaged files.
inline constexpr unsigned kBatchTextBmpFormat = 66600;  // "BMP (.bmp)"
inline constexpr unsigned kBatchTextTiffFormat = 66601;  // "TIFF (.tiff)"
inline constexpr unsigned kBatchTextGifFormat = 66602;  // "GIF (.gif)"
inline constexpr unsigned kBatchTextAddFolder = 66603;  // "添加文件夹..."
inline constexpr unsigned kBatchTextDamaged = 66604;  // "文件已损坏"
inline constexpr unsigned kBatchTextChooseAddFolder = 66605;  // "选择要添加的文件夹"

// Why a file of the batch failed.
inline constexpr unsigned kBatchTextFailedBecause = 67306;  // "Failed: %1"
inline constexpr unsigned kBatchTextPasswordDoesNotOpen = 67307;
inline constexpr unsigned kBatchTextDecryptedCopyNotWritten = 67308;
