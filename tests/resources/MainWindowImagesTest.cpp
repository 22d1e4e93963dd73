/*
 * Checks the main window's four picture lists by their keys, sizes and rendered pixels. Each test
 * fills a fresh set of lists, walks their keys and looks the pictures up by key. The pixel checks
 * need no stored images: they measure how much is drawn and compare the pictures with each other.
 */
#include "resources/MainWindowImages.h"

#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// How much of a rendered picture is drawn (not transparent), from 0 to 1.
double Coverage(const QImage& image) {
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) drawn += image.pixelColor(x, y).alpha() > 0;
    // The cast keeps the division from being cut to a whole number. The image must have pixels,
    // which the callers make sure of by asserting its size first.
    return double(drawn) / (image.width() * image.height());
}

struct Lists {
    Lists() {
        MainWindowImages::FillImlIcons(imlIcons);
        MainWindowImages::FillImlUnits(imlUnits);
        MainWindowImages::FillImlIntervals(imlIntervals);
        MainWindowImages::FillPagePictures(pagePictures);
    }
    ImageList imlIcons, imlUnits, imlIntervals, pagePictures;
};

// The order within each pair counts, as the lists are compared in sequence.
QStringList Paired(const QStringList& keys) {
    QStringList both;
    for (const QString& key : keys) both << key + "_SELECTED" << key + "_UNSELECTED";
    return both;
}

}  // namespace

TEST(MainWindowImages, ListsHoldTheKeysTheWindowAsksFor) {
    const Lists lists;
    EXPECT_EQ(
        lists.imlIcons.Keys(),
        QStringList({"KILLAWATT", "KILLAWATT0", "KILLAWATT1", "KILLAWATT2", "KILLAWATT3",
                     "KILLAWATT4", "KILLAWATTRECEIVING", "BACK", "BACKBW", "FORWARD", "FORWARDBW",
                     "RESET", "RESETBW", "PAGEDOT_SELECTED", "PAGEDOT_UNSELECTED"}));
    EXPECT_EQ(lists.imlUnits.Keys(), Paired({"POWER", "ENERGY", "COST", "CO2"}));
    EXPECT_EQ(lists.imlIntervals.Keys(), Paired({"MIN", "HOUR", "DAY", "WEEK", "MON", "YEAR"}));
    EXPECT_EQ(lists.pagePictures.Keys(), QStringList({"ALARM", "METER", "INDICATOR"}));
}

TEST(MainWindowImages, EveryPictureRendersAtItsSizeAndNoTwoLookAlike) {
    const Lists lists;
    // Shared by all four lists, so a picture may not repeat one from another list either.
    QSet<QByteArray> looks;
    for (const ImageList* list :
         {&lists.imlIcons, &lists.imlUnits, &lists.imlIntervals, &lists.pagePictures}) {
        for (const QString& key : list->Keys()) {
            const Picture& picture = *list->ListImages(key);
            const QImage image = picture.Pixmap().toImage();
            ASSERT_EQ(image.size(), picture.Size()) << key.toStdString();
            // For a 16 by 16 icon this means at least 39 of its 256 pixels.
            EXPECT_GT(Coverage(image), 0.15) << key.toStdString();
            // The bytes are copied, so the set can keep them after the image is gone.
            const QByteArray look(reinterpret_cast<const char*>(image.constBits()),
                                  image.sizeInBytes());
            EXPECT_FALSE(looks.contains(look)) << key.toStdString() << " looks like another";
            looks.insert(look);
        }
    }
}

TEST(MainWindowImages, PicturesHaveTheSizesOfTheirPlaces) {
    const Lists lists;
    for (const QString& key : lists.imlUnits.Keys())
        EXPECT_EQ(lists.imlUnits.ListImages(key)->Size(), QSize(70, 20)) << key.toStdString();
    for (const QString& key : lists.imlIntervals.Keys())
        EXPECT_EQ(lists.imlIntervals.ListImages(key)->Size(), QSize(46, 20)) << key.toStdString();
    // A sample of the icons, with at least one for each size in use.
    const struct {
        const char* key;
        QSize size;
    } icons[] = {{"KILLAWATT", {16, 16}},          {"KILLAWATT4", {16, 16}},
                 {"KILLAWATTRECEIVING", {16, 16}}, {"BACK", {20, 20}},
                 {"FORWARDBW", {20, 20}},          {"RESET", {60, 20}},
                 {"PAGEDOT_UNSELECTED", {8, 8}}};
    for (const auto& icon : icons)
        EXPECT_EQ(lists.imlIcons.ListImages(icon.key)->Size(), icon.size) << icon.key;
}

TEST(MainWindowImages, TrayPicturesRenderAtTheNotificationAreaSizes) {
    const Lists lists;
    for (const QString& key : lists.imlIcons.Keys()) {
        // Seven keys pass: the plain one, 0 to 4 and the receiving one.
        if (!key.startsWith("KILLAWATT")) continue;
        for (int side : {16, 22, 32}) {
            const QImage image = lists.imlIcons.ListImages(key)->Icon().pixmap(side).toImage();
            // An icon may return a smaller pixmap than asked for, and two of these sizes exceed
            // the pictures' own 16 by 16, so the size is checked first.
            ASSERT_EQ(image.size(), QSize(side, side)) << key.toStdString();
            // At 16 by 16 at least 205 of the 256 pixels must be drawn.
            EXPECT_GT(Coverage(image), 0.8) << key.toStdString() << " at " << side;
        }
    }
}
