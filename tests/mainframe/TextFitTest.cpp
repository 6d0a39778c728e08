// The measure of the texts-fit test on windows made to fit or not: cards, tiles, drop-downs
// (closed and opened) and links, each once too small for its text and once large enough.
#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

#include "TextFit.h"
#include "uikit/CardStatic.h"
#include "uikit/IconTextStatic.h"
#include "uikit/LinkButton.h"

namespace {

const QString kLong = QStringLiteral("A rather long text that needs room of its own");

struct Case {
    const char* what;
    std::function<void(QWidget*)> build;
    bool fits;
};

void Card(QWidget* host, int width, const QString& second, int height)
{
    auto* card = new CCardStatic(host);
    card->SetTitle(QStringLiteral("Title"));
    card->SetSecondLine(second);
    card->setGeometry(0, 0, width, height);
}

void Combo(QWidget* host, int width, bool elides, int popupWidth)
{
    auto* combo = new QComboBox(host);
    combo->addItems({QStringLiteral("One"), kLong});
    combo->setCurrentIndex(1);
    if (elides)
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (popupWidth > 0)
        combo->view()->setMaximumWidth(popupWidth);
    combo->setGeometry(0, 0, width, combo->sizeHint().height());
}

void Tile(QWidget* host, int width)
{
    auto* tile = new CIconTextStatic(host);
    QImage chevron(12, 12, QImage::Format_ARGB32);
    chevron.fill(Qt::black);
    tile->SetContent({QImage(), chevron, QStringLiteral("Sign out of this account"), QString()});
    tile->setGeometry(0, 0, width, 60);
}

class TextFitMeasure : public testing::TestWithParam<Case> {};

TEST_P(TextFitMeasure, FindsTheTextsThatDoNotFit)
{
    QWidget host;
    host.resize(900, 200);
    GetParam().build(&host);
    host.show();
    const QStringList faults = TextFitFaults(&host, QStringLiteral("host"));
    EXPECT_EQ(faults.isEmpty(), GetParam().fits) << faults.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Widgets, TextFitMeasure,
    testing::Values(Case{"card_narrow", [](QWidget* h) { Card(h, 40, QString(), 40); }, false},
                    Case{"card_wide", [](QWidget* h) { Card(h, 160, QString(), 40); }, true},
                    Case{"card_second_line_unwrapped_room", [](QWidget* h) { Card(h, 160, kLong, 40); }, false},
                    Case{"card_second_line_grown",
                         [](QWidget* h) {
                             CCardStatic probe;
                             probe.SetTitle(QStringLiteral("Title"));
                             probe.SetSecondLine(kLong);
                             Card(h, 160, kLong, probe.HeightFor(160, 40));
                         },
                         true},
                    Case{"tile_under_its_chevron", [](QWidget* h) { Tile(h, 150); }, false},
                    Case{"tile_wide", [](QWidget* h) { Tile(h, 600); }, true},
                    Case{"combo_closed_cut", [](QWidget* h) { Combo(h, 90, false, 0); }, false},
                    Case{"combo_eliding_by_design", [](QWidget* h) { Combo(h, 90, true, 0); }, true},
                    Case{"combo_wide", [](QWidget* h) { Combo(h, 600, false, 0); }, true},
                    Case{"combo_list_narrower_than_an_item", [](QWidget* h) { Combo(h, 600, false, 80); }, false},
                    Case{"link_as_wide_as_its_text",
                         [](QWidget* h) {
                             auto* link = new CLinkButton(QStringLiteral("Clear"), h);
                             link->resize(link->sizeHint());
                         },
                         true}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

}  // namespace
