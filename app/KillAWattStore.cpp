#include "KillAWattStore.h"

#include "app/KillAWattCollection.h"
#include "meters/clsKillAWatt.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "support/NoValue.h"
#include "support/modRegistry.h"
#include "support/modString.h"

#include <vector>

namespace {

const QString kMeterSection = QStringLiteral("KillAWatts");
const QString kTotalSection = QStringLiteral("TotalKillAWatt");

QString MeterSection(const QString& subkey) {
    return kMeterSection + QLatin1Char('\\') + subkey;
}

// A Total without a stored section starts from the meters' accounts of this moment.
void InitTotalKillAWatt(clsKillAWatt& total, const KillAWattCollection& meters) {
    total.SetName(QStringLiteral("Total"));
    for (const auto& meter : meters.Items()) {
        for (const int32_t period : {SinceReset, Today, ToDate, Yesterday}) {
            // A period without data adds nothing rather than making the sum the marker.
            const double usage = meter->Usage(period);
            if (usage == NoValue) continue;
            const double sum = total.Usage(period);
            total.SetUsage(period, (sum == NoValue ? 0 : sum) + usage);
        }
    }
    total.SetTimestamp(platform::Now());
}

}  // namespace

long KillAWattStore::LoadKillAWatts(KillAWattCollection& meters, QString& failures,
                                    QStringList& skipped) {
    QStringList subkeys;
    // No section yet is a first start; a list cut short would have the saves drop the rest.
    if (const long error = modRegistry::ListRegKeys(
            modRegistry::HKEY_CURRENT_USER,
            modRegistry::GetKeyPath(platform::ProgramTitle(), kMeterSection), subkeys))
        return error;
    for (const QString& subkey : subkeys) {
        auto meter = std::make_shared<clsKillAWatt>();
        QString failure;
        meter->LoadSettings(MeterSection(subkey), &failure);
        modString::AppendLine(failures, failure);
        const QString key = KillAWattKey(*meter);
        if (meters.Contains(key)) {
            // Its section stays as it is stored: the next start offers it again.
            skippedSubkeys_.append(subkey);
            skipped.append(QStringLiteral("\"%1\" (%2)")
                               .arg(meter->Name(), QString::number(meter->XBeeAddress())));
            continue;
        }
        meters.Add(meter, key);
    }
    return platform::RegistryError::Success;
}

std::shared_ptr<clsKillAWatt> KillAWattStore::LoadTotalKillAWatt(const KillAWattCollection& meters,
                                                                 QString& failures) const {
    auto total = std::make_shared<clsKillAWatt>();
    QString failure;
    if (!total->LoadSettings(kTotalSection, &failure)) InitTotalKillAWatt(*total, meters);
    modString::AppendLine(failures, failure);
    return total;
}

QString KillAWattStore::SetStoreUnread(long error) {
    storeUnread_ = true;
    QString text =
        QStringLiteral("The registry could not be read: ") + platform::RegistryErrorText(error);
    modString::AppendLine(text, platform::RegistryStorePath());
    modString::AppendLine(text,
                          QStringLiteral("Pellucor runs without the stored settings and "
                                         "Kill-A-Watts, and leaves them as they are stored."));
    return text;
}

bool KillAWattStore::WriteKillAWatts(const KillAWattCollection& meters,
                                     const clsKillAWatt* total) const {
    if (storeUnread_) return true;  // nothing was read, so nothing is replaced
    const QString app = platform::ProgramTitle();
    bool written = true;
    // The stored meters go, but for the ones start-up could not load; the meters of this run
    // are written anew, each under a subkey of its own. Without the whole list of what is
    // stored, a removed meter would stay: the save fails instead. No section is no meter.
    QStringList stored;
    if (modRegistry::ListRegKeys(modRegistry::HKEY_CURRENT_USER,
                                 modRegistry::GetKeyPath(app, kMeterSection),
                                 stored) != platform::RegistryError::Success)
        return false;
    for (const QString& subkey : stored) {
        if (skippedSubkeys_.contains(subkey)) continue;  // both names as the store lists them
        written = modRegistry::DeleteSection(app, MeterSection(subkey)) && written;
    }
    const std::vector<std::shared_ptr<clsKillAWatt>> items = meters.Items();
    QStringList names = skippedSubkeys_;
    for (const auto& meter : items) names.append(meter->Name());
    const QStringList subkeys = KillAWattSubkeys(names).mid(skippedSubkeys_.size());
    for (size_t i = 0; i < items.size(); ++i)
        written =
            items[i]->SaveSettings(MeterSection(subkeys[static_cast<qsizetype>(i)])) && written;
    if (total) written = total->SaveSettings(kTotalSection) && written;
    return written;
}

bool KillAWattStore::SaveKillAWatts(const KillAWattCollection& meters,
                                    const clsKillAWatt* total) const {
    // All or nothing: a crash, or a write that fails, half-way must not lose a meter.
    platform::RegistryTransaction transaction;
    return WriteKillAWatts(meters, total) &&
           transaction.Commit() == platform::RegistryError::Success;
}
