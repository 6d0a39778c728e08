/*
 * Drives a drop-down box on a dialog that is not shown and checks its selection, item queries,
 * change notices, list placement and look. The fixture fills the box with A4, A3 and Letter and
 * collects the ids it signals in notices. Tests that need the open list go through WithOpenList,
 * which queues their work first and then presses the box. Notices are posted, so a test has to
 * process events before it reads them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <functional>

#include "WidgetEvents.h"
#include "uikit/DropDownBox.h"
#include "uikit/PopupListDlg.h"
#include "uikit/PopupListItem.h"

using namespace orvend::test;

namespace {

struct BoxFixture : ::testing::Test {
    QWidget dialog;
    CDropDownBox* box = new CDropDownBox(&dialog);
    std::vector<int> notices;
    BoxFixture()
    {
        dialog.resize(300, 200);
        box->setGeometry(10, 10, 150, 28);
        box->SetControlId(1042);
        QObject::connect(box, &CDropDownBox::selectionChanged, [this](int id) { notices.push_back(id); });
        for (const char* text : {"A4", "A3", "Letter"})
            box->AddItem(QString::fromUtf8(text));
    }
    // Opens the box's list and runs body on it while it is up.
    void WithOpenList(const std::function<void(CPopupListDlg&)>& body)
    {
        // Queued before the press, because the callback has to run while the press is still being
        // handled and the list is up. Callers read their captured results as soon as this method
        // returns. A failed ASSERT_NE leaves just this callback, not the test.
        QTimer::singleShot(0, [body] {
            auto* list = qobject_cast<CPopupListDlg*>(QApplication::activePopupWidget());
            ASSERT_NE(list, nullptr);
            body(*list);
            // A body that picked an entry has closed the list already; otherwise it is cancelled
            // here so that the press can return.
            if (list->isVisible())
                list->done(CPopupListDlg::IDCANCEL);
        });
        SendMousePress(box, QPoint(20, 14));
    }
};

}  // namespace

TEST_F(BoxFixture, SetCurSelOutOfRangeClearsTheSelectionAndKeepsTheText)
{
    box->SetCurSel(1);
    EXPECT_EQ(box->GetText(), QStringLiteral("A3"));
    // GetCount() is 3 here, one past the last index 2.
    box->SetCurSel(box->GetCount());
    EXPECT_EQ(box->GetCurSel(), -1);
    EXPECT_EQ(box->GetCurSelItem(), nullptr);
    EXPECT_EQ(box->GetText(), QStringLiteral("A3"));
    CDropDownBox empty;
    empty.SetCurSel(0);
    EXPECT_EQ(empty.GetCurSel(), -1);
}

TEST_F(BoxFixture, ItemQueries)
{
    EXPECT_EQ(box->FindItem(2, QStringLiteral("A3")), 1);
    EXPECT_EQ(box->FindItem(0, QStringLiteral("a3")), -1) << "exact, case-sensitive";
    QString text = QStringLiteral("x");
    box->GetItemText(7, text);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(box->GetItemData(nullptr), 0);
    // The nested call relies on SetItemData handing back the item it was given.
    EXPECT_EQ(box->GetItemData(box->SetItemData(box->GetItem(2), 99)), 99);
    box->DeleteItem(box->GetItem(0));
    EXPECT_EQ(box->GetCount(), 2);
    CPopupListItem stranger;
    box->DeleteItem(&stranger);
    EXPECT_EQ(box->GetCount(), 2);
    box->ResetContent();
    EXPECT_EQ(box->GetCount(), 0);
}

TEST_F(BoxFixture, SelectItemAndNotifyPostsEvenForAnotherBoxesItem)
{
    box->SetCurSel(0);
    CDropDownBox other;
    CPopupListItem* foreign = other.AddItem(QStringLiteral("B5"));
    // The item is not in this box, so the selected index stays 0, yet the box's own id 1042 is
    // posted.
    box->SelectItemAndNotify(foreign);
    EXPECT_TRUE(notices.empty()) << "posted, not sent";
    QApplication::processEvents();
    EXPECT_EQ(notices, std::vector<int>{1042});
    EXPECT_EQ(box->GetCurSel(), 0);
}

TEST_F(BoxFixture, PickingAnEntryShowsItsTextSelectsItAndNotifies)
{
    QRect listGeometry;
    WithOpenList([&](CPopupListDlg& list) {
        listGeometry = list.geometry();
        EXPECT_EQ(list.GetCount(), 3);
        EXPECT_EQ(list.GetWidth(), 150 - 6);
        const QPoint at = list.GetItem(2)->GetRect().center();
        SendMouseMove(&list, at);
        SendClick(&list, at);
    });
    // The list starts at y = 26 of the 28 pixel high box, overlapping it by two rows, and one
    // pixel to its left.
    EXPECT_EQ(listGeometry.topLeft(), box->mapToGlobal(QPoint(-1, 28 - 2)));
    EXPECT_EQ(box->GetText(), QStringLiteral("Letter"));
    EXPECT_EQ(box->GetCurSel(), 2);
    QApplication::processEvents();
    EXPECT_EQ(notices, std::vector<int>{1042});
}

TEST_F(BoxFixture, OpeningTwiceShowsTheSameItemsWhichStayTheBoxes)
{
    std::vector<CPopupListItem*> first, second;
    WithOpenList([&](CPopupListDlg& list) {
        for (int i = 0; i < list.GetCount(); ++i)
            first.push_back(list.GetItem(i));
    });
    WithOpenList([&](CPopupListDlg& list) {
        for (int i = 0; i < list.GetCount(); ++i)
            second.push_back(list.GetItem(i));
    });
    EXPECT_EQ(first, second);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0], box->GetItem(0));
    EXPECT_EQ(box->GetItem(1)->GetText(), QStringLiteral("A3"));
}

TEST_F(BoxFixture, DropUpListEndsAtTheBoxTop)
{
    box->SetDropUp(true);
    QRect listGeometry;
    WithOpenList([&](CPopupListDlg& list) { listGeometry = list.geometry(); });
    EXPECT_EQ(listGeometry.left(), box->mapToGlobal(QPoint(-1, 0)).x());
    // Top plus height is one past the last row; QRect::bottom() would give one less.
    EXPECT_EQ(listGeometry.top() + listGeometry.height(), box->mapToGlobal(QPoint(0, 2)).y());
}

TEST_F(BoxFixture, BoxWithABuddyShowsTheTextThereAndOpensNoList)
{
    QLabel buddy;
    box->SetBuddy(&buddy);
    box->SetCurSel(2);
    EXPECT_EQ(buddy.text(), QStringLiteral("Letter"));
    EXPECT_TRUE(box->GetText().isEmpty());
    SendMousePress(box, QPoint(20, 14));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(BoxFixture, LookFollowsHover)
{
    const QImage plain = box->grab().toImage();
    EXPECT_EQ(plain.pixelColor(75, 14), QColor(0xFA, 0xFA, 0xFA));
    EXPECT_EQ(plain.pixelColor(75, 0), QColor(0xCC, 0xCC, 0xCC));
    SendEnter(box);
    EXPECT_EQ(box->grab().toImage().pixelColor(75, 0), QColor(235, 146, 219));
    // The arrow area runs from 118 to 142, which leaves 8 pixels to the right edge.
    EXPECT_EQ(CDropDownBox::ArrowArea(QRect(0, 0, 150, 28)), QRect(118, 0, 24, 28));
}
