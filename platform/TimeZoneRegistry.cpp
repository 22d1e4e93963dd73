/*
 * Answers registry reads about time zones by working out keys and values on demand; only the list
 * of zone names is cached. FindKey turns a path in any spelling that folds alike into the stored
 * names. Values and QueryValue hand path[0] to the time-zone library as it stands, so they count
 * on the names FindKey returned.
 */
#include "TimeZoneRegistry.h"

#include "platform/Clock.h"
#include "platform/OleDate.h"
#include "platform/TimeZoneRules.h"

#include <QHash>
#include <QTimeZone>
#include <QtEndian>

#include <cstdlib>

namespace platform {

namespace {

const QString kDynamicDst = QStringLiteral("Dynamic DST");
const QString kFirstEntry = QStringLiteral("FirstEntry");
const QString kLastEntry = QStringLiteral("LastEntry");

// The database's names by their folded form. The list is read once: a zone that an update
// of the database adds while the program runs is found after its next start.
const QHash<QString, QString>& ZoneNames() {
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> folded;
        // Of names that fold alike, the last one read stays.
        for (const QString& name : TimeZoneNames()) folded.insert(RegistryFoldName(name), name);
        return folded;
    }();
    return names;
}

QTimeZone Zone(const QString& name) {
    return QTimeZone(name.toUtf8());
}

RegistryValue Text(const QString& name, const QString& text) {
    return {name, REG_SZ, RegistryStringData(text)};
}

RegistryValue Dword(const QString& name, int32_t number) {
    QByteArray data(4, '\0');
    qToLittleEndian(number, data.data());
    return {name, REG_DWORD, data};
}

RegistryValue Rule(const QString& name, const QTimeZone& zone, int year) {
    return {name, REG_BINARY, TimeZoneRule(zone, year).ToBytes()};
}

// "(UTC-05:00) America/New_York", "(UTC) Etc/UTC".
QString DisplayName(const QString& name, int32_t bias) {
    if (bias == 0) return QStringLiteral("(UTC) ") + name;
    // The sign comes from the whole offset and the digits from its absolute value: bias 210 gives
    // east -210, shown as "-03:30", and bias -330 gives "+05:30".
    const int32_t east = -bias;
    return QStringLiteral("(UTC%1%2:%3) %4")
        .arg(QChar(east < 0 ? u'-' : u'+'))
        .arg(std::abs(east) / 60, 2, 10, QLatin1Char('0'))
        .arg(std::abs(east) % 60, 2, 10, QLatin1Char('0'))
        .arg(name);
}

int ThisYear() {
    return Year(Now());
}

}  // namespace

bool TimeZoneRegistry::FindKey(const QStringList& path, QStringList& names) const {
    names.clear();
    if (path.isEmpty()) return true;
    if (path.size() > 2) return false;
    const QString zone = ZoneNames().value(RegistryFoldName(path[0]));
    // An unknown name yields an empty string here. A listed name that the time-zone library cannot
    // load counts as missing too.
    if (zone.isEmpty() || !Zone(zone).isValid()) return false;
    names.append(zone);
    if (path.size() == 1) return true;
    // On this failure names already holds the zone, so it means something only when the result is
    // true.
    if (RegistryFoldName(path[1]) != RegistryFoldName(kDynamicDst)) return false;
    names.append(kDynamicDst);
    return true;
}

QStringList TimeZoneRegistry::SubKeys(const QStringList& path) const {
    // The order is the hash's own, not alphabetical.
    if (path.isEmpty()) return ZoneNames().values();
    return path.size() == 1 ? QStringList{kDynamicDst} : QStringList{};
}

std::vector<RegistryValue> TimeZoneRegistry::Values(const QStringList& path) const {
    if (path.isEmpty()) return {};
    const QTimeZone zone = Zone(path[0]);
    if (path.size() == 1) {
        const REG_TZI_FORMAT rule = TimeZoneRule(zone, ThisYear());
        return {Text(QStringLiteral("Display"), DisplayName(path[0], rule.Bias)),
                Text(QStringLiteral("Std"), path[0]),
                Text(QStringLiteral("Dlt"), path[0]),
                {QStringLiteral("TZI"), REG_BINARY, rule.ToBytes()}};
    }
    // The two bounds and one rule for each of the 68 years make 70 values.
    std::vector<RegistryValue> values{Dword(kFirstEntry, FirstYear), Dword(kLastEntry, LastYear)};
    for (int year = FirstYear; year <= LastYear; ++year)
        values.push_back(Rule(QString::number(year), zone, year));
    return values;
}

bool TimeZoneRegistry::QueryValue(const QStringList& path, const QString& name,
                                  RegistryValue& value) const {
    if (path.size() != 2) return RegistryTree::QueryValue(path, name, value);
    // One year's rule without working out all the others.
    bool isYear = false;
    const int year = name.toInt(&isYear);
    // The comparison with the number's own digits rejects other spellings: "01999" converts to
    // 1999 but names no value.
    if (isYear && name == QString::number(year) && year >= FirstYear && year <= LastYear) {
        value = Rule(name, Zone(path[0]), year);
        return true;
    }
    const QString fold = RegistryFoldName(name);
    if (fold == RegistryFoldName(kFirstEntry))
        value = Dword(kFirstEntry, FirstYear);
    else if (fold == RegistryFoldName(kLastEntry))
        value = Dword(kLastEntry, LastYear);
    else
        return false;
    return true;
}

}  // namespace platform
