#include "conversion/CreateFromFile.h"

#include <QDesktopServices>

#include <array>

#include "contracts/CommandIds.h"
#include "conversion/OCRProgressDlg.h"
#include "conversion/SignedInToken.h"
#include "services/LangService.h"

namespace {

struct CreateCommand {
    unsigned command;
    int conversion;  // the conversion dialog's index
    unsigned filter;  // the file dialog's filter text
};

// The filters name what the service's converters take (docs/service.md).
constexpr std::array<CreateCommand, 5> kCommands{{
    {cmd::kCreateFromWord, 2, 67300},
    {cmd::kCreateFromExcel, 4, 67301},
    {cmd::kCreateFromPpt, 6, 67302},
    {cmd::kCreateFromImage, 11, 67303},
    {cmd::kCreateFromText, 10, 67304},
}};

const CreateCommand* Find(unsigned command)
{
    for (const CreateCommand& entry : kCommands)
        if (entry.command == command)
            return &entry;
    return nullptr;
}

}  // namespace

bool CCreateFromFile::Handles(unsigned command)
{
    return Find(command) != nullptr;
}

QString CCreateFromFile::Filter(unsigned command)
{
    const CreateCommand* entry = Find(command);
    return entry ? LangText(entry->filter) : QString();
}

void CCreateFromFile::Run(QWidget* parent, unsigned command, const QString& source,
                          std::function<void(const QString&)> openDocument)
{
    const CreateCommand* entry = Find(command);
    if (!entry || source.isEmpty())
        return;
    COrvEdt_OCRProgressDlg dialog(parent);
    dialog.SetUp(entry->conversion, source, QString());
    COrvEdt_OCRProgressDlg::Services services;
    services.openDocument = std::move(openDocument);
    services.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    services.accessToken = SignedInAccessToken;
    dialog.SetServices(services);
    dialog.exec();
}
