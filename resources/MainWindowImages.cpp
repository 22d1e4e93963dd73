#include "resources/MainWindowImages.h"

#include <QStringList>

#include <memory>

// The resources live in a static library: nothing would pull them into the program unless
// something names them. The macro declares a function of the global namespace, so this cannot
// stand in a namespace.
static void LoadResources() {
    Q_INIT_RESOURCE(resources);
}

namespace MainWindowImages {

namespace {

void Fill(platform::ImageList& list, const QStringList& keys) {
    for (const QString& key : keys) list.Add(key, LoadPicture(key));
}

// The selected and unselected picture of each key, as the selectors pair them.
QStringList SelectorKeys(const QStringList& keys) {
    QStringList both;
    for (const QString& key : keys)
        both << key + QStringLiteral("_SELECTED") << key + QStringLiteral("_UNSELECTED");
    return both;
}

}  // namespace

// Each picture is drawn in the file named by its key in lower case.
std::shared_ptr<const platform::Picture> LoadPicture(const QString& key) {
    LoadResources();
    return std::make_shared<const platform::Picture>(
        QStringLiteral(":/pictures/%1.svg").arg(key.toLower()));
}

void FillImlIcons(platform::ImageList& imlIcons) {
    Fill(imlIcons, {"KILLAWATT", "KILLAWATT0", "KILLAWATT1", "KILLAWATT2", "KILLAWATT3",
                    "KILLAWATT4", "KILLAWATTRECEIVING", "BACK", "BACKBW", "FORWARD", "FORWARDBW",
                    "RESET", "RESETBW", "PAGEDOT_SELECTED", "PAGEDOT_UNSELECTED"});
}

void FillImlUnits(platform::ImageList& imlUnits) {
    Fill(imlUnits, SelectorKeys({"POWER", "ENERGY", "COST", "CO2"}));
}

void FillImlIntervals(platform::ImageList& imlIntervals) {
    Fill(imlIntervals, SelectorKeys({"MIN", "HOUR", "DAY", "WEEK", "MON", "YEAR"}));
}

void FillPagePictures(platform::ImageList& pictures) {
    Fill(pictures, {"ALARM", "METER", "INDICATOR"});
}

}  // namespace MainWindowImages
