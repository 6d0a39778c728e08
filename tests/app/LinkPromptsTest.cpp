// The link settings dialog and the two link trust prompts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

#include "app/prompts/LinkPromptStyle.h"
#include "app/prompts/OrvEdt_LinkSettingDlg.h"
#include "app/prompts/OrvEdt_TrustLanchFileDlg.h"
#include "app/prompts/OrvEdt_TrustWebSiteDlg.h"
#include "uikit/ColorSwatchButton.h"

namespace {

// Runs the dialog's DoModal with work done on the open dialog.
template <typename Dialog>
int RunWith(Dialog& dialog, std::function<void(Dialog&)> work)
{
    QTimer::singleShot(0, &dialog, [&] { work(dialog); });
    return dialog.DoModal();
}

}  // namespace

TEST(LinkSettingDlgTest, OkAtOnceGivesTheDefaults)
{
    COrvEdt_LinkSettingDlg dialog;
    QString okCaption;
    const int result = RunWith<COrvEdt_LinkSettingDlg>(dialog, [&](COrvEdt_LinkSettingDlg& d) {
        okCaption = d.OkButton()->text();
        d.OkButton()->click();
    });
    EXPECT_EQ(result, LinkPrompt::kOk);
    EXPECT_EQ(okCaption, QStringLiteral("下一个")) << "going to a page view goes on in a second window";
    EXPECT_EQ(dialog.m_action, COrvEdt_LinkSettingDlg::kGoToView);
    EXPECT_EQ(dialog.m_borderWidth, 1);
    EXPECT_EQ(dialog.m_borderStyle, int(COrvEdt_LinkSettingDlg::kSolid));
    EXPECT_EQ(dialog.m_highlightMode, 0);
    EXPECT_EQ(dialog.m_rectVisible, 1);
    EXPECT_EQ(dialog.m_noColour, 0);
    EXPECT_EQ(dialog.m_colour, ColorRef(0));
}

TEST(LinkSettingDlgTest, AWebAddressComesBackInUtf8AndTheOkCaptionFollowsTheAction)
{
    COrvEdt_LinkSettingDlg dialog;
    QStringList captions;
    const QString address = QStringLiteral("https://例子.cn/页");
    const int result = RunWith<COrvEdt_LinkSettingDlg>(dialog, [&](COrvEdt_LinkSettingDlg& d) {
        d.ActionButton(COrvEdt_LinkSettingDlg::kOpenFile)->click();
        captions << d.OkButton()->text() << QString::number(d.BrowseButton()->isEnabled());
        d.ActionButton(COrvEdt_LinkSettingDlg::kGoToView)->click();
        captions << d.OkButton()->text() << QString::number(d.BrowseButton()->isEnabled());
        d.ActionButton(COrvEdt_LinkSettingDlg::kOpenWebPage)->click();
        captions << d.OkButton()->text() << QString::number(d.WebEdit()->isEnabled());
        d.WebEdit()->setText(address);
        d.OkButton()->click();
    });
    EXPECT_EQ(result, LinkPrompt::kOk);
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("确定"), QStringLiteral("1"), QStringLiteral("下一个"), QStringLiteral("0"),
                           QStringLiteral("确定"), QStringLiteral("1")}));
    EXPECT_EQ(dialog.m_action, COrvEdt_LinkSettingDlg::kOpenWebPage);
    EXPECT_EQ(dialog.m_webAddress, address.toUtf8());
}

TEST(LinkSettingDlgTest, AnInvisibleRectangleHasNoBorderChoicesAndTheBrowseButtonFillsThePath)
{
    COrvEdt_LinkSettingDlg dialog;
    dialog.SetFileChooser([] { return QStringLiteral("/home/someone/report.pdf"); });
    bool borderEnabled = true, widthEnabled = true, highlightEnabled = false, swatchEnabled = false;
    RunWith<COrvEdt_LinkSettingDlg>(dialog, [&](COrvEdt_LinkSettingDlg& d) {
        d.VisibleCheck()->setChecked(false);
        borderEnabled = d.BorderBox()->isEnabled();
        widthEnabled = d.WidthBox()->isEnabled();
        highlightEnabled = d.HighlightBox()->isEnabled();
        swatchEnabled = d.Swatch()->isEnabled();
        d.ActionButton(COrvEdt_LinkSettingDlg::kOpenFile)->click();
        d.BrowseButton()->click();
        d.OkButton()->click();
    });
    EXPECT_FALSE(borderEnabled);
    EXPECT_FALSE(widthEnabled);
    EXPECT_TRUE(highlightEnabled);
    EXPECT_TRUE(swatchEnabled);
    EXPECT_EQ(dialog.m_rectVisible, 0);
    EXPECT_EQ(dialog.m_action, COrvEdt_LinkSettingDlg::kOpenFile);
    EXPECT_EQ(dialog.m_filePath, QStringLiteral("/home/someone/report.pdf"));
}

TEST(LinkSettingDlgTest, TheFieldsSetBeforeOpeningAreShown)
{
    COrvEdt_LinkSettingDlg dialog;
    dialog.m_action = COrvEdt_LinkSettingDlg::kOpenFile;
    dialog.m_filePath = QStringLiteral("/srv/a.txt");
    dialog.m_borderWidth = 4;
    dialog.m_borderStyle = COrvEdt_LinkSettingDlg::kUnderline;
    dialog.m_highlightMode = 3;
    dialog.m_colour = 0x123456;
    dialog.m_rectVisible = 0;
    QStringList shown;
    const int result = RunWith<COrvEdt_LinkSettingDlg>(dialog, [&](COrvEdt_LinkSettingDlg& d) {
        shown << QString::number(d.ActionButton(COrvEdt_LinkSettingDlg::kOpenFile)->isChecked()) << d.FileEdit()->text()
              << d.WidthBox()->currentText() << QString::number(d.BorderBox()->currentData().toInt())
              << QString::number(d.HighlightBox()->currentData().toInt()) << QString::number(d.Swatch()->GetColor(), 16)
              << QString::number(d.VisibleCheck()->isChecked());
        d.reject();
    });
    EXPECT_EQ(result, LinkPrompt::kCancel);
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("1"), QStringLiteral("/srv/a.txt"), QStringLiteral("4"), QStringLiteral("4"),
                           QStringLiteral("3"), QStringLiteral("123456"), QStringLiteral("0")}));
}

TEST(TrustPromptTest, TheFilePromptNamesTheFileAndItsPath)
{
    const QString format = QStringLiteral("open (%s)? click “%s”.");
    EXPECT_EQ(COrvEdt_TrustLanchFileDlg::MessageText(format, QStringLiteral("/home/a/b.doc"), QStringLiteral("打开")),
              QStringLiteral("open (b.doc)? click “打开”."));
    EXPECT_EQ(COrvEdt_TrustLanchFileDlg::MessageText(format, QStringLiteral("C:\\d\\e.xls"), QStringLiteral("x")),
              QStringLiteral("open (e.xls)? click “x”."));
    EXPECT_EQ(COrvEdt_TrustLanchFileDlg::MessageText(format, QStringLiteral("plain%s.txt"), QStringLiteral("y")),
              QStringLiteral("open (plain%s.txt)? click “y”."))
        << "a path without a separator, as it stands";

    COrvEdt_TrustLanchFileDlg prompt;
    prompt.m_path = QStringLiteral("/tmp/<i>bold.txt");
    QString message, path;
    Qt::TextFormat pathFormat = Qt::AutoText;
    const int result = RunWith<COrvEdt_TrustLanchFileDlg>(prompt, [&](COrvEdt_TrustLanchFileDlg& p) {
        message = p.MessageLabel()->text();
        path = p.PathLabel()->text();
        pathFormat = p.PathLabel()->textFormat();
        p.reject();  // the close box and Esc
    });
    EXPECT_EQ(result, LinkPrompt::kCancel);
    EXPECT_TRUE(message.contains(QStringLiteral("（<i>bold.txt）"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("“打开”")));
    EXPECT_EQ(path, prompt.m_path);
    EXPECT_EQ(pathFormat, Qt::PlainText) << "text from a document is never rich text";
}

TEST(TrustPromptTest, TheWebPromptNamesTheAddressAndBothAnswers)
{
    COrvEdt_TrustWebSiteDlg prompt;
    prompt.m_address = QStringLiteral("https://example.org/<i>x</i>");
    QString message;
    Qt::TextFormat format = Qt::AutoText;
    const int result = RunWith<COrvEdt_TrustWebSiteDlg>(prompt, [&](COrvEdt_TrustWebSiteDlg& p) {
        message = p.MessageLabel()->text();
        format = p.MessageLabel()->textFormat();
        p.YesButton()->click();
    });
    EXPECT_EQ(result, LinkPrompt::kOk);
    EXPECT_EQ(message,
              QStringLiteral("您正在打开“https://example.org/<i>x</i>”。如果您信任该网站，请单击“是”，否则单击“否“。"));
    EXPECT_EQ(format, Qt::PlainText);

    COrvEdt_TrustWebSiteDlg refused;
    refused.m_address = QStringLiteral("https://example.org");
    EXPECT_EQ(RunWith<COrvEdt_TrustWebSiteDlg>(refused, [](COrvEdt_TrustWebSiteDlg& p) { p.NoButton()->click(); }),
              LinkPrompt::kCancel);
}
