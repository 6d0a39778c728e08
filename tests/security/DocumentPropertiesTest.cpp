// The document properties as the user reaches them (Ctrl+D, the page view's context menu, the
// password drop-down's security card), checked against the file and what qpdf reads from it.
#include <QFile>
#include <QTest>

#include "common/PdfBuilder.h"
#include "contracts/CommandIds.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/OrvEdt_PDFView.h"
#include "security/DocumentPropertiesDlg.h"
#include "security/PasswordMenuPane.h"
#include "security/PasswordPromptDlg.h"
#include "services/LangService.h"
#include "tests/security/SecurityTestSupport.h"
#include "uikit/CardStatic.h"
#include "uikit/FlatEdit.h"
#include "uikit/SkinButton.h"

namespace security_test {
namespace {

class DocumentProperties : public CSecurityProgram {
protected:
    // A 612 x 792 page with Info entries, protected with an owner password only.
    static QString DescribedPdf()
    {
        const std::string content = "BT /F1 12 Tf 72 700 Td (Described) Tj ET";
        const std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Count 1 /Kids [4 0 R] >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
            "/Contents 5 0 R >>",
            "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
            "<< /Title (Quarterly Report) /Author (Ann Writer) /Subject (Numbers) /Keywords (alpha, beta) "
            "/Producer (Hand Made) /CreationDate (D:20240305090702) >>",
        };
        const QString plain = mainframe_test::ScratchPath(QStringLiteral("described-plain.pdf"));
        QFile file(plain);
        const std::string pdf = orvend::test::BuildPdf(objects, "/Info 6 0 R");
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf.data(), qint64(pdf.size()));
        file.close();
        return EncryptedCopy(
            plain, QStringLiteral("described.pdf"), QString(), QStringLiteral("owner-7"), 256,
            {QStringLiteral("--print=low"), QStringLiteral("--modify=none"), QStringLiteral("--extract=n")});
    }
};

TEST_F(DocumentProperties, CtrlDShowsTheDescriptionAndTheSecurityQpdfReports)
{
    const QString path = DescribedPdf();
    OpenFile(path);
    ASSERT_NE(ActiveDocument(), nullptr);
    QStringList fields;
    QStringList restrictions;
    QString method;
    QString cipher;
    int startTab = -1;
    Expect("CDocumentPropertiesDlg", [&](QWidget* w) {
        auto* dialog = static_cast<CDocumentPropertiesDlg*>(w);
        startTab = dialog->CurrentTab();
        for (int field = 0; field < CDocumentPropertiesDlg::FieldCount; ++field)
            fields << dialog->FieldText(field);
        ClickWidget(dialog->Card(CDocumentPropertiesDlg::SecurityTab));
        for (int row = 0; row < CDocumentPropertiesDlg::RestrictionCount; ++row)
            restrictions << dialog->RestrictionText(row);
        method = dialog->SecurityMethodText();
        cipher = dialog->CipherText();
        Click(dialog, dialog->CloseRect().center());
    });
    Keys(Qt::Key_D, Qt::ControlModifier);
    ASSERT_TRUE(m_unexpected.isEmpty()) << m_unexpected.join(u',').toStdString();
    ASSERT_EQ(fields.size(), int(CDocumentPropertiesDlg::FieldCount));
    EXPECT_EQ(startTab, int(CDocumentPropertiesDlg::DescriptionTab));
    EXPECT_EQ(fields[CDocumentPropertiesDlg::File], path);
    EXPECT_EQ(fields[CDocumentPropertiesDlg::Title], QStringLiteral("Quarterly Report"));
    EXPECT_EQ(fields[CDocumentPropertiesDlg::Author], QStringLiteral("Ann Writer"));
    EXPECT_EQ(fields[CDocumentPropertiesDlg::Subject], QStringLiteral("Numbers"));
    EXPECT_EQ(fields[CDocumentPropertiesDlg::Keywords], QStringLiteral("alpha, beta"));
    EXPECT_EQ(fields[CDocumentPropertiesDlg::Created], QStringLiteral("D:20240305090702"));
    // The label names inches: 612 x 792 points.
    EXPECT_TRUE(LangText(64443).contains(QStringLiteral("英寸")));
    EXPECT_EQ(fields[CDocumentPropertiesDlg::PageSize], QStringLiteral("8.50 × 11.00"));
    EXPECT_EQ(fields[CDocumentPropertiesDlg::Pages], QStringLiteral("1"));
    EXPECT_TRUE(fields[CDocumentPropertiesDlg::Version].startsWith(QStringLiteral("PDF-1.")));

    const QString shown = Qpdf({QStringLiteral("--show-encryption"), path});
    const auto qpdfAllows = [&shown](const char* line) {
        return shown.contains(QString::fromLatin1(line) + QStringLiteral(": allowed"));
    };
    const auto word = [](bool allowed) { return LangText(allowed ? 34090 : 34091); };
    ASSERT_EQ(restrictions.size(), int(CDocumentPropertiesDlg::RestrictionCount));
    EXPECT_EQ(method, LangText(34092));
    EXPECT_TRUE(shown.contains(QStringLiteral("AESv3")));
    EXPECT_EQ(cipher, LangText(34319));
    EXPECT_EQ(restrictions[CDocumentPropertiesDlg::Printing], word(qpdfAllows("print low resolution")));
    EXPECT_EQ(restrictions[CDocumentPropertiesDlg::Copying], word(qpdfAllows("extract for any purpose")));
    EXPECT_EQ(restrictions[CDocumentPropertiesDlg::Commenting], word(qpdfAllows("modify annotations")));
    EXPECT_EQ(restrictions[CDocumentPropertiesDlg::Changing], word(qpdfAllows("modify other")));
    EXPECT_EQ(restrictions[CDocumentPropertiesDlg::Assembly], word(qpdfAllows("modify document assembly")));
    EXPECT_EQ(restrictions[CDocumentPropertiesDlg::Printing], LangText(34090));
    EXPECT_EQ(restrictions[CDocumentPropertiesDlg::Copying], LangText(34091));
}

// A file written with an open password and an empty owner password (as the program wrote them
// before) opens in every other reader without any password: its security card says so.
TEST_F(DocumentProperties, AFileWithAnEmptyOwnerPasswordIsReadableByAnyone)
{
    const QString plain = NewPdf(QStringLiteral("plain-owner.pdf"));
    struct Case {
        const char* name;
        const char* owner;
        unsigned method;
    };
    const Case cases[] = {
        {"empty-owner.pdf", "", CDocumentPropertiesDlg::kReadableByAnyoneTextId},
        {"both-set.pdf", "owner-10", 34092},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // qpdf writes an empty owner password only when told that it is insecure.
        const QString path = EncryptedCopy(plain, QString::fromLatin1(c.name), QStringLiteral("open-10"),
                                           QString::fromLatin1(c.owner), 256, {QStringLiteral("--allow-insecure")});
        int exitCode = -1;
        Qpdf({QStringLiteral("--requires-password"), path}, &exitCode);
        EXPECT_EQ(exitCode, *c.owner ? 0 : 3);  // 3: the empty password opens it as its owner
        Expect("CPasswordPromptDlg", [](QWidget* w) {
            auto* prompt = static_cast<CPasswordPromptDlg*>(w);
            TypeInto(prompt->PasswordEdit(), QStringLiteral("open-10"));
            ClickWidget(prompt->OkButton());
        });
        OpenFile(path);
        ASSERT_EQ(ActiveDocument()->GetPathName(), path);
        QString method;
        Expect("CDocumentPropertiesDlg", [&method](QWidget* w) {
            auto* dialog = static_cast<CDocumentPropertiesDlg*>(w);
            ClickWidget(dialog->Card(CDocumentPropertiesDlg::SecurityTab));
            method = dialog->SecurityMethodText();
            Click(dialog, dialog->CloseRect().center());
        });
        Reactivate();  // after the password prompt
        Keys(Qt::Key_D, Qt::ControlModifier);
        EXPECT_TRUE(m_unexpected.isEmpty()) << m_unexpected.join(u',').toStdString();
        EXPECT_EQ(method, LangText(c.method));
    }
    EXPECT_NE(LangText(CDocumentPropertiesDlg::kReadableByAnyoneTextId), LangText(34092));
}

TEST_F(DocumentProperties, ThePageViewsMenuAndTheSecurityCardOpenIt)
{
    const QString path = NewPdf(QStringLiteral("menu.pdf"));
    OpenFile(path);
    ASSERT_NE(ActivePageView(), nullptr);
    int tab = -1;
    QString method;
    const auto record = [&](QWidget* w) {
        auto* dialog = static_cast<CDocumentPropertiesDlg*>(w);
        tab = dialog->CurrentTab();
        method = dialog->SecurityMethodText();
        QTest::keyClick(dialog, Qt::Key_Escape);
    };
    Expect("CDocumentPropertiesDlg", record);
    AnswerNextMenu(cmd::kPageViewProperties);
    COrvEdt_PDFView* view = ActivePageView();
    Click(view->viewport(), view->viewport()->rect().center(), Qt::RightButton);
    ProcessEvents(50);
    EXPECT_EQ(tab, int(CDocumentPropertiesDlg::DescriptionTab));
    EXPECT_EQ(method, LangText(34093));

    tab = -1;
    Expect("CPasswordMenuPane", [](QWidget* w) {
        ClickWidget(static_cast<CPasswordMenuPane*>(w)->Card(CPasswordMenuPane::SecurityProperties));
    });
    Expect("CDocumentPropertiesDlg", record);
    ClickTab(cmd::kTabProtect);
    ClickToolPane(cmd::kPasswordProtect);
    EXPECT_EQ(tab, int(CDocumentPropertiesDlg::SecurityTab));
    EXPECT_TRUE(m_unexpected.isEmpty()) << m_unexpected.join(u',').toStdString();
}

TEST_F(DocumentProperties, ChangeSettingsLeadsToTheProtectionDialog)
{
    OpenFile(NewPdf(QStringLiteral("change.pdf")));
    Expect("CDocumentPropertiesDlg", [](QWidget* w) {
        auto* dialog = static_cast<CDocumentPropertiesDlg*>(w);
        ClickWidget(dialog->Card(CDocumentPropertiesDlg::SecurityTab));
        ClickWidget(dialog->ChangeButton());
    });
    Expect("CPasswordProtectionDlg", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    Keys(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(m_seen,
              (QStringList{QStringLiteral("CDocumentPropertiesDlg"), QStringLiteral("CPasswordProtectionDlg")}));
    EXPECT_TRUE(m_unexpected.isEmpty()) << m_unexpected.join(u',').toStdString();
    EXPECT_EQ(ActiveDocument()->GetSecurity()->mode, int(DocSecuritySettings::KeepSecurity));
}

TEST_F(DocumentProperties, ThePasswordDropDownIgnoresEscapeAndClosesOnAClickOutside)
{
    OpenFile(NewPdf(QStringLiteral("escape.pdf")));
    bool openAfterEscape = false;
    Expect("CPasswordMenuPane", [&openAfterEscape](QWidget* w) {
        QTest::keyClick(w, Qt::Key_Escape);
        openAfterEscape = w->isVisible();
        // A press outside the pane closes it, as any click outside a pop-up does.
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() + 40, w->height() + 40));
    });
    ClickTab(cmd::kTabProtect);
    ClickToolPane(cmd::kPasswordProtect);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(m_seen, QStringList{QStringLiteral("CPasswordMenuPane")});
    EXPECT_TRUE(m_unexpected.isEmpty()) << m_unexpected.join(u',').toStdString();
}

TEST(DocumentPropertiesRules, VersionAndRestrictionRows)
{
    EXPECT_EQ(CDocumentPropertiesDlg::VersionOfHeader("%PDF-1.4%\xE2\xE3\n"), QStringLiteral("PDF-1.4"));
    EXPECT_EQ(CDocumentPropertiesDlg::VersionOfHeader("garbage line\n"), QStringLiteral("garbage"));
    const int all = int(0xFFFFFFFCu);
    for (int row = 0; row < CDocumentPropertiesDlg::RestrictionCount; ++row)
        EXPECT_EQ(CDocumentPropertiesDlg::Allows(row, all, false), true) << row;
    EXPECT_FALSE(CDocumentPropertiesDlg::Allows(CDocumentPropertiesDlg::Signing, all, true));
    const int printOnly = int(0xFFFFF0C4u);
    EXPECT_TRUE(CDocumentPropertiesDlg::Allows(CDocumentPropertiesDlg::Printing, printOnly, true));
    EXPECT_FALSE(CDocumentPropertiesDlg::Allows(CDocumentPropertiesDlg::Copying, printOnly, true));
    const int changeOnly = int(0xFFFFF0C8u);
    EXPECT_TRUE(CDocumentPropertiesDlg::Allows(CDocumentPropertiesDlg::Assembly, changeOnly, true));
    EXPECT_FALSE(CDocumentPropertiesDlg::Allows(CDocumentPropertiesDlg::Extraction, changeOnly, true));
}

}  // namespace
}  // namespace security_test
