// CMainFrame: the menu resources of the frame, the tool pane and the page bar, made on demand
// with their texts from the language service and their items enabled and checked by the update
// rules.
#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "services/LangService.h"
#include "contracts/CommandIds.h"
#include "home/FileListStore.h"
#include "mainframe/MainFrame.h"

namespace {

struct MenuItem {
    unsigned command;  // 0: a separator; kSubmenu: the start of a submenu, kEndSubmenu: its end
    unsigned text;  // string id
};

constexpr unsigned kSubmenu = 1;
constexpr unsigned kEndSubmenu = 2;
constexpr unsigned kRecentFiles = 3;

// The file menu of the tool pane's "文件" button.
constexpr MenuItem kFileMenu[] = {
    {cmd::kFileOpen, 57601},
    {kSubmenu, 34615},
    {kRecentFiles, 0},
    {kEndSubmenu, 0},
    {kSubmenu, 34616},
    {cmd::kNewBlankFile, 34617},
    {cmd::kCreateFromWord, 34618},
    {cmd::kCreateFromExcel, 33005},
    {cmd::kCreateFromPpt, 34619},
    {cmd::kCreateFromImage, 34620},
    {cmd::kCreateFromText, 34621},
    {cmd::kCreateFromOfd, 33970},
    {kEndSubmenu, 0},
    {cmd::kFileSave, 34622},
    {cmd::kFileSaveAs, 34623},
    {cmd::kSaveToCloud, 34624},
    {kSubmenu, 34625},
    {cmd::kExportToImage, 33019},
    {cmd::kExportToWord, 33020},
    {cmd::kExportToPpt, 33021},
    {cmd::kExportToExcel, 33022},
    {kEndSubmenu, 0},
    {cmd::kFilePrint, 57607},
    {cmd::kDocumentProperties, 32816},
    {cmd::kFileClose, 67640},
    {cmd::kAppExit, 57665},
};

// The "+" menu of the tab bar (its "从MS Word创建", "从PowerPoint创建" and "从MS Excel创建" entries are
// removed before it shows).
constexpr MenuItem kCreateFileMenu[] = {
    {cmd::kFileOpen, 34626}, {cmd::kNewBlankDocument, 32948}, {0, 0}, {cmd::kCreateFromImages, 34627}, {0, 0},
    {cmd::kMergePdf, 34628},
};

constexpr MenuItem kTabMenu[] = {
    {cmd::kCloseTab, 34629}, {0, 0}, {cmd::kPrintTab, 34630},
    {cmd::kPrintAll, 34631}, {0, 0}, {cmd::kDocumentProperties, 32795},
};

constexpr MenuItem kSettingsMenu[] = {
    {cmd::kFeedback, 32817}, {cmd::kTechSupport, 32818}, {cmd::kTabTools, 34632}, {0, 0},
    {cmd::kTranslationKeys, 67110}, {cmd::kCheckForUpdates, 64905}, {cmd::kAbout, 32819},
};

constexpr MenuItem kWatermarkMenu[] = {
    {cmd::kWatermarkAdd, 34633}, {cmd::kWatermarkUpdate, 34634}, {cmd::kWatermarkRemove, 34635}};
constexpr MenuItem kBackgroundMenu[] = {
    {cmd::kBackgroundAdd, 34633}, {cmd::kBackgroundUpdate, 34634}, {cmd::kBackgroundRemove, 34635}};
constexpr MenuItem kHeaderFooterMenu[] = {
    {cmd::kHeaderFooterAdd, 34633}, {cmd::kHeaderFooterUpdate, 34634}, {cmd::kHeaderFooterRemove, 34635}};
constexpr MenuItem kBatesMenu[] = {{cmd::kBatesAdd, 34633}, {cmd::kBatesUpdate, 34634}, {cmd::kBatesRemove, 34635}};
constexpr MenuItem kImageMenu[] = {
    {cmd::kExportJpeg, 34636}, {cmd::kExportPng, 34032}, {cmd::kExportBitmap, 34033},
    {cmd::kExportTiff, 34034}, {cmd::kExportGif, 32812},
};
constexpr MenuItem kCreatePdfMenu[] = {{cmd::kCreateBlankDocument, 34637}, {cmd::kCreateFromFile, 34638}};
constexpr MenuItem kFitMenu[] = {
    {cmd::kFitActualSize, 32791}, {cmd::kFitPage, 32792}, {cmd::kFitWidth, 32793}, {cmd::kFitWindow, 32794}};

// The interface languages offered: their command, language id and the string of their name.
// Each language is named in itself ("English", "简体中文"), the same in every language file, so
// that a user who cannot read the current language still finds their own.
struct LanguageEntry {
    unsigned command;
    int languageId;
    unsigned name;
};
constexpr LanguageEntry kLanguages[] = {
    {cmd::kLanguageFirst, 10, 62000},  // English
    {cmd::kLanguageFirst + 1, 13, 62001},  // French
    {cmd::kLanguageFirst + 3, 15, 62002},  // German
    {cmd::kLanguageFirst + 4, 17, 62003},  // Italian
    {cmd::kLanguageFirst + 5, 28, 62004},  // Spanish
    {cmd::kLanguageFirst + 6, 23, 62005},  // Portuguese
    {cmd::kLanguageFirst + 7, 9, 62006},  // Dutch
    {cmd::kLanguageFirst + 8, 6, 62007},  // Chinese (simplified)
    {cmd::kLanguageFirst + 9, 7, 62008},  // Chinese (traditional)
    {cmd::kLanguageFirst + 10, 32, 62009},  // Japanese
    {cmd::kLanguageFirst + 11, 5, 62010},  // Czech
    {cmd::kLanguageFirst + 12, 8, 62011},  // Danish
    {cmd::kLanguageFirst + 13, 21, 62012},  // Norwegian
    {cmd::kLanguageFirst + 14, 29, 62013},  // Swedish
    {cmd::kLanguageFirst + 15, 30, 62014},  // Turkish
    {cmd::kLanguageFirst + 16, 16, 62015},  // Greek
    {cmd::kLanguageFirst + 19, 24, 62016},  // Portuguese (Brazil)
    {cmd::kLanguageFirst + 20, 39, 62017},  // English (India)
    {cmd::kLanguageFirst + 21, 38, 62018},  // Spanish (Latin America)
    {cmd::kLanguageRussian, 26, 62019},    {cmd::kLanguageThai, 33, 62020},
};

QString MenuText(unsigned id)
{
    // Menu texts put the key after one tab.
    return LoadLangString("OrvendPDF", id).replace(QStringLiteral("\t\t"), QStringLiteral("\t"));
}

}  // namespace

int CMainFrame::LanguageOfCommand(unsigned command)
{
    for (const LanguageEntry& entry : kLanguages)
        if (entry.command == command)
            return entry.languageId;
    return 0;
}

QMenu* CMainFrame::CreateMenu(int menuId, QWidget* parent)
{
    const MenuItem* items = nullptr;
    size_t count = 0;
    const auto use = [&](const auto& table) {
        items = table;
        count = std::size(table);
    };
    switch (menuId) {
    case menu_id::kFile: use(kFileMenu); break;
    case menu_id::kCreateFile: use(kCreateFileMenu); break;
    case menu_id::kTab: use(kTabMenu); break;
    case menu_id::kSettings: use(kSettingsMenu); break;
    case menu_id::kWatermark: use(kWatermarkMenu); break;
    case menu_id::kBackground: use(kBackgroundMenu); break;
    case menu_id::kHeaderFooter: use(kHeaderFooterMenu); break;
    case menu_id::kBates: use(kBatesMenu); break;
    case menu_id::kConvertToImage: use(kImageMenu); break;
    case menu_id::kCreatePdf: use(kCreatePdfMenu); break;
    case menu_id::kFitModes: use(kFitMenu); break;
    case menu_id::kZoomFactors: break;
    default: return nullptr;
    }
    auto* menu = new QMenu(parent);
    const auto addCommand = [this](QMenu* into, unsigned command, const QString& text) {
        QAction* action = into->addAction(text);
        action->setData(command);
        bool enabled = true, checked = false;
        GetCommandState(command, &enabled, &checked);
        action->setEnabled(enabled);
        if (checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    };
    if (menuId == menu_id::kZoomFactors) {
        // The zoom levels name themselves.
        static constexpr const char* kLevels[] = {"1%",   "5%",   "10%",   "15%",   "25%",   "33%",   "50%",
                                                  "75%",  "100%", "125%",  "150%",  "200%",  "300%",  "400%",
                                                  "600%", "800%", "1200%", "1600%", "2400%", "3200%", "6400%"};
        for (unsigned i = 0; i < std::size(kLevels); ++i)
            menu->addAction(QString::fromLatin1(kLevels[i]))->setData(cmd::kZoomFactorFirst + i);
        return menu;
    }
    QMenu* current = menu;
    for (size_t i = 0; i < count; ++i) {
        const MenuItem& item = items[i];
        switch (item.command) {
        case 0: current->addSeparator(); break;
        case kSubmenu: current = current->addMenu(MenuText(item.text)); break;
        case kEndSubmenu: current = menu; break;
        case kRecentFiles: {
            CFileListStore store;
            const int recent = std::min(store.GetRecentFileCount(), 10);
            for (int n = 0; n < recent; ++n) {
                QString path;
                int pinned = 0;
                store.GetRecentFile(n, &path, &pinned);
                const unsigned command =
                    n < 5 ? cmd::kRecentFileFirst + unsigned(n) : cmd::kRecentFileSixth + unsigned(n - 5);
                addCommand(current, command, QStringLiteral("%1 %2").arg(n + 1).arg(path));
            }
            current->setEnabled(recent > 0);
            break;
        }
        default: addCommand(current, item.command, MenuText(item.text)); break;
        }
    }
    if (menuId == menu_id::kSettings) {
        // The interface languages: those whose language file is installed.
        QMenu* languages = menu->addMenu(MenuText(34605));
        for (const LanguageEntry& entry : kLanguages) {
            if (!QFileInfo::exists(GetLanguageFilePath(static_cast<uint16_t>(entry.languageId))))
                continue;
            addCommand(languages, entry.command, LoadLangString("OrvendPDF", entry.name));
        }
        languages->setEnabled(!languages->isEmpty());
    }
    return menu;
}
