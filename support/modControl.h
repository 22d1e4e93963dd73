#pragma once

#include <QString>
#include <Qt>

#include <cstdint>

class QComboBox;
class QListWidget;

// Lookups in the list controls: a drop-down list (QComboBox) or a list box (QListWidget),
// whose items carry a text and a 32-bit item data kept under ItemDataRole.
namespace modControl {

inline constexpr int ItemDataRole = Qt::UserRole;

// The lowest index whose item data equals Value; -1 when none does.
int32_t FindItemData(const QComboBox& list, int32_t value);
int32_t FindItemData(const QListWidget& list, int32_t value);

// The lowest index whose text equals Text exactly (case-sensitive); -1 when none does.
int32_t FindListText(const QComboBox& list, const QString& text);
int32_t FindListText(const QListWidget& list, const QString& text);

// The item data of the selected item; 0 when nothing is selected.
int32_t GetSelectedItemData(const QComboBox& list);
int32_t GetSelectedItemData(const QListWidget& list);

}  // namespace modControl
