/*
 * Keeps the meters in a plain vector, whose order is the tab order, and searches it from the front
 * for keys, ignoring case. Each change is checked before it is made, so a refused call leaves the
 * collection as it was.
 */
#include "KillAWattCollection.h"

#include "platform/ProgramError.h"

namespace {
[[noreturn]] void DuplicateKey() {
    throw ProgramError(
        CollectionError::KeyAlreadyAssociated, QStringLiteral("colKillAWatts"),
        QStringLiteral("This key is already associated with an element of this collection"));
}
}  // namespace

QString KillAWattKey(const clsKillAWatt& meter) {
    return QStringLiteral("XBEE") + QString::number(meter.XBeeAddress());
}

const KillAWattCollection::Meter& KillAWattCollection::Item(int position) const {
    CheckPosition(position);
    return items_[static_cast<size_t>(position - 1)].meter;
}

bool KillAWattCollection::Contains(const QString& key) const {
    for (const Entry& e : items_)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void KillAWattCollection::Add(Meter meter, const QString& key) {
    if (Contains(key)) DuplicateKey();
    items_.push_back({key, std::move(meter)});
}

void KillAWattCollection::Remove(int position) {
    CheckPosition(position);
    items_.erase(items_.begin() + (position - 1));
}

void KillAWattCollection::ReKey(int position, const QString& key) {
    CheckPosition(position);
    for (size_t i = 0; i < items_.size(); ++i) {
        // The meter's own entry is skipped, so it can be given the key it already has, or that key
        // in another case.
        if (static_cast<int>(i) != position - 1 &&
            items_[i].key.compare(key, Qt::CaseInsensitive) == 0)
            DuplicateKey();
    }
    items_[static_cast<size_t>(position - 1)].key = key;
}

std::vector<KillAWattCollection::Meter> KillAWattCollection::Items() const {
    std::vector<Meter> meters;
    meters.reserve(items_.size());
    for (const Entry& e : items_) meters.push_back(e.meter);
    return meters;
}

void KillAWattCollection::CheckPosition(int position) const {
    // An empty collection has a Count() of 0 and so refuses every position; 0, the Total's tab, is
    // refused at any size.
    if (position < 1 || position > Count())
        throw ProgramError::SubscriptOutOfRange(QStringLiteral("colKillAWatts"));
}
