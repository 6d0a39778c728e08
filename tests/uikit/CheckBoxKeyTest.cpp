// The check box and the picture-choice button answer Space as they answer a click.
#include <gtest/gtest.h>

#include "WidgetEvents.h"
#include "uikit/IconButton.h"
#include "uikit/ImageButton.h"

using namespace orvend::test;

TEST(CheckBoxKeyTest, SpaceTogglesTheCheckBox)
{
    CImageButton box;
    box.resize(80, 20);
    int clicks = 0;
    // The counter shows that Space goes through the clicked signal, once for each toggle, and does
    // not just flip the state.
    QObject::connect(&box, &QPushButton::clicked, [&] { ++clicks; });
    SendKey(&box, Qt::Key_Space);
    EXPECT_EQ(box.GetCheck(), 1);
    SendKey(&box, Qt::Key_Space);
    EXPECT_EQ(box.GetCheck(), 0);
    EXPECT_EQ(clicks, 2);
}

TEST(CheckBoxKeyTest, SpaceChoosesTheIconButtonAndClearsItsPeer)
{
    CIconButton first, second;
    first.AddGroupPeer(&second);
    second.AddGroupPeer(&first);
    // The first button starts checked, so its 0 at the end can only come from choosing the second.
    first.SetCheck(1);
    SendKey(&second, Qt::Key_Space);
    EXPECT_EQ(second.GetCheck(), 1);
    EXPECT_EQ(first.GetCheck(), 0);
}
