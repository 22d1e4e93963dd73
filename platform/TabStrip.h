#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QTabBar;

namespace platform {

// A row of captioned tabs above a client area. The tabs, their visibility and the current
// index are kept here, and the bar on the screen only mirrors them: a bar left to itself moves
// its selection when a tab is hidden or removed, and this strip must not. The current tab may
// be hidden; the bar then shows no tab as selected.
//
// Hiding, showing and captioning keep the current index. Removing a tab before the current
// one keeps the same tab current; removing the current tab makes current the tab that takes
// its index (the new last tab when it was the last).
//
// Indexes run from 0; one outside the tabs is an invalid procedure call.
class TabStrip : public QWidget {
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);

    int NumTabs() const { return static_cast<int>(tabs_.size()); }
    // -1 only while there is no tab.
    int CurrentTab() const { return current_; }
    void SetCurrentTab(int index);
    // Captions are shown as written: "&" is a character, not a shortcut mark.
    const QString& Caption(int index) const;
    void SetCaption(int index, const QString& caption);
    bool TabVisible(int index) const;
    void SetTabVisible(int index, bool visible);
    // Appends a visible tab; the first tab becomes current.
    void AddTab(const QString& caption);
    void RemoveTab(int index);

    // The area below the tabs, for the window's contents.
    QWidget* ClientArea() const { return client_; }

signals:
    // The user clicked the bar or chose a tab with the keyboard; CurrentTab already answers
    // the tab chosen. Changes made by the program raise nothing.
    void Click();
    void DblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Tab {
        QString caption;
        bool visible = true;
    };
    void CheckIndex(int index) const;
    void ChosenByUser(int index);
    // Brings the bar in line with the tabs kept here.
    void Mirror();

    std::vector<Tab> tabs_;
    int current_ = -1;
    QTabBar* bar_;
    QWidget* client_;
};

}  // namespace platform
