#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class KillAWattCollection;
class clsKillAWatt;

// The meters and the Total between two runs: the section "KillAWatts" with one subkey per
// meter, and the section "TotalKillAWatt". It keeps what start-up could not load, so that no
// save of the run replaces what it never read: a store start-up could not read at all, and the
// sections of meters whose address another meter had.
class KillAWattStore {
public:
    // Inside the caller's read: loads every stored meter into Meters; a meter whose address
    // another one has is not loaded, its section remembered and its name and address added to
    // Skipped. The store's error when the stored meters could not be listed (then none is
    // loaded), else 0.
    long LoadKillAWatts(KillAWattCollection& meters, QString& failures, QStringList& skipped);
    // The stored Total; where none is stored (a first start), a Total seeded from Meters.
    // Failures gets a line for what did not read.
    std::shared_ptr<clsKillAWatt> LoadTotalKillAWatt(const KillAWattCollection& meters,
                                                     QString& failures) const;
    // Start-up could not read the store (Error): from now on the saves leave it as it is
    // stored. Answers the text that tells the user so.
    QString SetStoreUnread(long error);
    bool StoreUnread() const { return storeUnread_; }

    // Inside the caller's transaction: replaces the stored meters by Meters, keeping the
    // sections start-up skipped, and writes the Total (none before the load). False when the
    // stored meters could not be listed or a write failed.
    bool WriteKillAWatts(const KillAWattCollection& meters, const clsKillAWatt* total) const;
    // The same in one transaction of its own: all of it is kept, or none.
    bool SaveKillAWatts(const KillAWattCollection& meters, const clsKillAWatt* total) const;

private:
    bool storeUnread_ = false;
    QStringList skippedSubkeys_;
};
