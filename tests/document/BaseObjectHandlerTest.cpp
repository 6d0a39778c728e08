#include <gtest/gtest.h>

#include "app/Host.h"
#include "common/HostFakes.h"
#include "document/tools/BaseObjectHandler.h"

using hostfakes::FakeItem;
using hostfakes::RecordingHandler;

TEST(BaseObjectHandler, ForwardsByItemTypeNameIgnoringCase)
{
    CHost host;
    CBaseObjectHandler base(&host);
    FakeItem item(QStringLiteral("annot"), nullptr);
    QPoint point;

    // Nothing registered: every operation is unhandled.
    EXPECT_EQ(base.OnLButtonDown(nullptr, &item, 0, &point), 0);
    EXPECT_EQ(base.HitTest(nullptr, point), nullptr);

    RecordingHandler annot(QStringLiteral("Annot"), 9);
    host.AddObjectHandler(&annot);
    EXPECT_EQ(base.OnLButtonDblClk(nullptr, &item, 0, &point), 9);
    EXPECT_EQ(annot.last, "LButtonDblClk");
    EXPECT_EQ(base.OnMouseWheel(nullptr, &item, 0, 32767, &point), 9);
    EXPECT_EQ(annot.lastDelta, 32767);

    FakeItem hit(QStringLiteral("Annot"), nullptr);
    annot.m_hit = &hit;
    EXPECT_EQ(base.HitTest(nullptr, point), &hit);

    // A "TextLink" handler answers when the annotations have nothing under the point.
    annot.m_hit = nullptr;
    RecordingHandler links(QStringLiteral("TextLink"), 0);
    FakeItem link(QStringLiteral("TextLink"), nullptr);
    links.m_hit = &link;
    host.AddObjectHandler(&links);
    EXPECT_EQ(base.HitTest(nullptr, point), &link);
}
