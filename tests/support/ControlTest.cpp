/*
 * Runs the same lookups by item data, by text and by selection on a QComboBox and a QListWidget.
 * Both are filled from one table of items, and a shared template holds the expectations, so the
 * two kinds of list have to answer alike.
 */
#include "support/modControl.h"

#include <QComboBox>
#include <QListWidget>

#include <gtest/gtest.h>

using namespace modControl;

namespace {

// Items "COM1" 1, "COM3" 3, "com3" 7, "COM4" 3: data 3 twice, texts differing only in case.
const struct {
    const char* text;
    int data;
} kItems[] = {{"COM1", 1}, {"COM3", 3}, {"com3", 7}, {"COM4", 3}};

template <typename List>
void ExpectLookups(List& list) {
    // Data 3 is at rows 1 and 3; the first match wins.
    EXPECT_EQ(FindItemData(list, 3), 1);
    EXPECT_EQ(FindItemData(list, 7), 2);
    EXPECT_EQ(FindItemData(list, 9), -1);
    EXPECT_EQ(FindListText(list, "com3"), 2);
    // The comparison is by exact case, so this spelling matches neither "COM3" nor "com3".
    EXPECT_EQ(FindListText(list, "Com3"), -1);
    // Callers must clear the selection first: without one the answer is 0, not the data of some
    // row.
    EXPECT_EQ(GetSelectedItemData(list), 0);
}

}  // namespace

TEST(ListHelpers, ComboBox) {
    QComboBox list;
    EXPECT_EQ(FindItemData(list, 0), -1);
    EXPECT_EQ(FindListText(list, ""), -1);
    EXPECT_EQ(GetSelectedItemData(list), 0);
    for (const auto& item : kItems) list.addItem(QString::fromLatin1(item.text), item.data);
    // A combo box selects the first item added to it when empty, which would make the selected
    // data 1.
    list.setCurrentIndex(-1);
    ExpectLookups(list);
    list.setCurrentIndex(2);
    EXPECT_EQ(GetSelectedItemData(list), 7);
}

TEST(ListHelpers, ListWidget) {
    QListWidget list;
    EXPECT_EQ(FindItemData(list, 0), -1);
    for (const auto& item : kItems) {
        // Passing the list as parent already appends the item and makes the list its owner.
        auto* row = new QListWidgetItem(QString::fromLatin1(item.text), &list);
        row->setData(ItemDataRole, item.data);
    }
    list.addItem(QStringLiteral("no data"));  // an item without data counts as 0
    ExpectLookups(list);
    EXPECT_EQ(FindItemData(list, 0), 4);
    list.setCurrentRow(3);
    EXPECT_EQ(GetSelectedItemData(list), 3);
}
