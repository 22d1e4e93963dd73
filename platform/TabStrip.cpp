#include "platform/TabStrip.h"

#include "platform/ProgramError.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

#include <QVBoxLayout>
#include <algorithm>

namespace platform {

namespace {
QString ShownLiterally(QString caption) {
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
}  // namespace

TabStrip::TabStrip(QWidget* parent)
    : QWidget(parent), bar_(new QTabBar(this)), client_(new QWidget(this)) {
    bar_->setObjectName(QStringLiteral("bar"));
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    // Without a visible tab the bar is hidden (it would draw its current tab, hidden or not),
    // and keeps its room, so that the pages stay where they are when a tab comes.
    QSizePolicy policy = bar_->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    bar_->setSizePolicy(policy);
    QTabBar probe;
    probe.addTab(QStringLiteral("Total"));
    bar_->setMinimumHeight(probe.sizeHint().height());
    client_->setObjectName(QStringLiteral("client"));
    auto* layout = new QVBoxLayout(this);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar_);
    layout->addWidget(client_, 1);
    // The client area sits inside the frame drawn around it.
    setContentsMargins(frame, 0, frame, frame);

    // The bar chooses the tab under the pointer itself, and tells it as a change of its
    // current tab: the strip follows that change. The bar reports a click before it looks for
    // the tab under the pointer, so the strip must not touch the bar then: a bar told anything
    // scrolls back to its current tab, and would choose the tab that comes under the pointer.
    // A click that changes nothing (on the current tab, beside the tabs) is a click too.
    connect(bar_, &QTabBar::currentChanged, this, [this](int index) {
        if (index != current_) ChosenByUser(index);
    });
    connect(bar_, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index < 0 || index == bar_->currentIndex()) emit Click();
    });
    connect(bar_, &QTabBar::tabBarDoubleClicked, this, [this] { emit DblClick(); });
}

void TabStrip::SetCurrentTab(int index) {
    CheckIndex(index);
    current_ = index;
    Mirror();
}

const QString& TabStrip::Caption(int index) const {
    CheckIndex(index);
    return tabs_[index].caption;
}

void TabStrip::SetCaption(int index, const QString& caption) {
    CheckIndex(index);
    tabs_[index].caption = caption;
    Mirror();
}

bool TabStrip::TabVisible(int index) const {
    CheckIndex(index);
    return tabs_[index].visible;
}

void TabStrip::SetTabVisible(int index, bool visible) {
    CheckIndex(index);
    tabs_[index].visible = visible;
    Mirror();
}

void TabStrip::AddTab(const QString& caption) {
    tabs_.push_back({caption, true});
    if (current_ < 0) current_ = 0;
    Mirror();
}

void TabStrip::RemoveTab(int index) {
    CheckIndex(index);
    tabs_.erase(tabs_.begin() + index);
    if (index < current_ || current_ == NumTabs()) --current_;
    Mirror();
}

void TabStrip::CheckIndex(int index) const {
    if (index < 0 || index >= NumTabs())
        throw ProgramError::InvalidProcedureCall(QStringLiteral("TabStrip"));
}

void TabStrip::ChosenByUser(int index) {
    current_ = index;
    emit Click();
}

// Tells the bar only what differs: every change scrolls its tabs back to its current one.
void TabStrip::Mirror() {
    const QSignalBlocker quiet(bar_);
    while (bar_->count() > NumTabs()) bar_->removeTab(bar_->count() - 1);
    while (bar_->count() < NumTabs()) bar_->addTab(QString());
    for (int i = 0; i < NumTabs(); ++i) {
        const QString shown = ShownLiterally(tabs_[i].caption);
        if (bar_->tabText(i) != shown) bar_->setTabText(i, shown);
        if (bar_->isTabVisible(i) != tabs_[i].visible) bar_->setTabVisible(i, tabs_[i].visible);
    }
    // Set last: a bar moves its selection off a tab it hides, but shows a hidden tab as
    // current, with no visible tab selected, when told to.
    if (current_ >= 0 && bar_->currentIndex() != current_) bar_->setCurrentIndex(current_);
    bar_->setVisible(
        std::any_of(tabs_.begin(), tabs_.end(), [](const Tab& t) { return t.visible; }));
    update();
}

void TabStrip::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The tabs take their final size once the bar is polished for the screen: the layouts that
    // measured them before must measure them again.
    bar_->updateGeometry();
}

void TabStrip::paintEvent(QPaintEvent*) {
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    option.shape = bar_->shape();
    option.tabBarRect = bar_->geometry();
    option.tabBarSize = bar_->sizeHint();
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    option.rect =
        rect().adjusted(0,
                        bar_->geometry().bottom() + 1 -
                            style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this),
                        0, 0);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
}

}  // namespace platform
