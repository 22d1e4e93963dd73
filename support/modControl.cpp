/*
 * Searches list controls by item data or by text and reads the data of the selected item. Each
 * public overload wraps its control in a small adapter and passes it to a template, so combo boxes
 * and list widgets share one algorithm. The adapters hold only a reference to the control and last
 * for a single call.
 */
#include "modControl.h"

#include <QComboBox>
#include <QListWidget>

namespace modControl {

namespace {

// The four members of a classic list control, on each Qt list.
struct ComboItems {
    const QComboBox& list;
    int32_t ListCount() const { return list.count(); }
    QString List(int32_t i) const { return list.itemText(i); }
    // An item with nothing stored under the role reads as 0, so a search for 0 can match it.
    int32_t ItemData(int32_t i) const { return list.itemData(i, ItemDataRole).toInt(); }
    int32_t ListIndex() const { return list.currentIndex(); }
};

struct ListWidgetItems {
    const QListWidget& list;
    int32_t ListCount() const { return list.count(); }
    // item() returns null for a row that does not exist, so i must lie in 0..ListCount() - 1.
    QString List(int32_t i) const { return list.item(i)->text(); }
    int32_t ItemData(int32_t i) const { return list.item(i)->data(ItemDataRole).toInt(); }
    int32_t ListIndex() const { return list.currentRow(); }
};

template <typename Items>
int32_t IndexOfData(const Items& items, int32_t value) {
    for (int32_t i = 0; i < items.ListCount(); ++i) {
        if (items.ItemData(i) == value) return i;
    }
    return -1;
}

template <typename Items>
int32_t IndexOfText(const Items& items, const QString& text) {
    for (int32_t i = 0; i < items.ListCount(); ++i) {
        if (items.List(i) == text) return i;
    }
    return -1;
}

template <typename Items>
int32_t SelectedData(const Items& items) {
    const int32_t index = items.ListIndex();
    // Qt gives -1 when there is no current item, and that must not reach ItemData. Callers cannot
    // tell this 0 from an item whose data is 0.
    return index < 0 ? 0 : items.ItemData(index);
}

}  // namespace

int32_t FindItemData(const QComboBox& list, int32_t value) {
    return IndexOfData(ComboItems{list}, value);
}
int32_t FindItemData(const QListWidget& list, int32_t value) {
    return IndexOfData(ListWidgetItems{list}, value);
}

int32_t FindListText(const QComboBox& list, const QString& text) {
    return IndexOfText(ComboItems{list}, text);
}
int32_t FindListText(const QListWidget& list, const QString& text) {
    return IndexOfText(ListWidgetItems{list}, text);
}

int32_t GetSelectedItemData(const QComboBox& list) {
    return SelectedData(ComboItems{list});
}
int32_t GetSelectedItemData(const QListWidget& list) {
    return SelectedData(ListWidgetItems{list});
}

}  // namespace modControl
