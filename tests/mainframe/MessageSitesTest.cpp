// The fit check's reading of message boxes from the sources: each way the program shows one
// (a static call, a box of its own with added buttons, a text set before, a helper handed the
// text, a lambda kept as the helper, a function that makes the text), written as a small source
// tree and read back.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>

#include "common/TestEnvironment.h"
#include "fit/MessageSites.h"

namespace {

struct Case {
    const char* what;
    const char* source;
    QList<unsigned> texts;
    QList<unsigned> titles;
    QString literalTitle;
    QList<unsigned> buttons;
};

QList<unsigned> Ids(const QList<MessageText>& texts)
{
    QList<unsigned> ids;
    for (const MessageText& text : texts)
        ids << text.id;
    std::sort(ids.begin(), ids.end());
    return ids;
}

class MessageSitesRead : public testing::TestWithParam<Case> {};

TEST_P(MessageSitesRead, TextsTitlesAndButtons)
{
    const QString root = QString::fromStdString(orvend::test::MakeScratchDir("sites-"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/pages")));
    QFile file(root + QStringLiteral("/pages/Dialog.cpp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("namespace { constexpr unsigned kSaved = 34606; }\n") + GetParam().source);
    file.close();
    // A test's folder is not the program's: what it shows is left out.
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/tests")));
    QFile test(root + QStringLiteral("/tests/Other.cpp"));
    ASSERT_TRUE(test.open(QIODevice::WriteOnly));
    test.write("void T() { QMessageBox::warning(nullptr, QString(), LangText(1)); }\n");
    test.close();

    const QList<MessageSite> sites = MessageSitesInSource(root);
    ASSERT_EQ(sites.size(), 1);
    const MessageSite& site = sites.front();
    EXPECT_TRUE(site.where.startsWith(QStringLiteral("pages/Dialog.cpp:"))) << site.where.toStdString();
    EXPECT_EQ(Ids(site.texts), GetParam().texts);
    EXPECT_EQ(Ids(site.titles), GetParam().titles);
    EXPECT_EQ(site.literalTitle, GetParam().literalTitle);
    EXPECT_EQ(Ids(site.buttons), GetParam().buttons);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, MessageSitesRead,
    testing::Values(
        Case{"static_call_with_a_number_and_a_constant",
             "void A(QWidget* w) {\n  QMessageBox::warning(w, LangText(62137), LangText(done ? kSaved : 34608));\n}\n",
             {34606, 34608}, {62137}, QString(), {}},
        Case{"own_box_with_added_buttons_and_a_literal_title",
             "void B(QWidget* w) {\n  QMessageBox box(QMessageBox::Question, QStringLiteral(\"OrvendPDF\"), "
             "LoadLangString(\"OrvendPDF\", 34446), QMessageBox::NoButton, w);\n"
             "  box.addButton(LangText(65400), QMessageBox::AcceptRole);\n  box.exec();\n}\n",
             {34446}, {}, QStringLiteral("OrvendPDF"), {65400}},
        Case{"text_set_before_the_call",
             "void C(QWidget* w, bool ok) {\n  const QString text = ok ? LangText(64902) : LangText(64903);\n"
             "  QMessageBox::information(w, QString(), text);\n}\n",
             {64902, 64903}, {}, QString(), {}},
        Case{"helper_handed_the_text",
             "void Warn(QWidget* parent, const QString& text)\n{\n  QMessageBox::warning(parent, QStringLiteral(\"OrvendPDF\"), text);\n}\n"
             "void D() { Warn(nullptr, LangText(65318)); Warn(nullptr, EditText(154)); }\n",
             {154, 65318}, {}, QStringLiteral("OrvendPDF"), {}},
        Case{"lambda_kept_as_the_helper_and_the_dialogs_title",
             "Dlg::Dlg(QWidget* parent) : QDialog(parent)\n{\n  setWindowTitle(LangText(34077));\n"
             "  m_message = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };\n}\n"
             "void Dlg::Go() { m_message(LangText(65416)); }\n",
             {65416}, {34077}, QString(), {}},
        Case{"function_that_makes_the_text",
             "QString Refusal(int kind) { return kind ? LangText(34135) : LangText(kSaved); }\n"
             "void E(QWidget* w) { QMessageBox box(QMessageBox::Information, QString(), Refusal(2), QMessageBox::Ok, w); }\n",
             {34135, 34606}, {}, QString(), {}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

}  // namespace
