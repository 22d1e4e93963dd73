/*
 * Checks a keyed list of shared pictures and the rendering of a single picture from a drawing
 * file. The fixture's SquarePictures supplies pictures and file paths to both groups of tests;
 * PictureTest is another name for the same fixture, so its tests are reported under their own
 * suite name.
 */
#include "platform/ImageList.h"
#include "platform/ProgramError.h"

#include "tests/fixtures/SquarePictures.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace {

class ImageListTest : public testing::Test {
protected:
    SquarePictures pictures_;
};
using PictureTest = ImageListTest;

}  // namespace

TEST_F(ImageListTest, HandsOutTheSameObjectForAKeyEveryTime) {
    ImageList list;
    list.Add("WEEK_SELECTED", pictures_.Square("red"));
    list.Add("WEEK_UNSELECTED", pictures_.Square("blue"));
    const auto first = list.ListImages("WEEK_SELECTED");
    EXPECT_EQ(list.ListImages("WEEK_SELECTED"), first);
    EXPECT_EQ(list.ListImages("WEEK_SELECTED").get(), first.get());
    EXPECT_NE(list.ListImages("WEEK_UNSELECTED"), first);
    EXPECT_EQ(list.Keys(), QStringList({"WEEK_SELECTED", "WEEK_UNSELECTED"}));
}

TEST_F(ImageListTest, UnknownKeyIsElementNotFound) {
    ImageList list;
    list.Add("KILLAWATT", pictures_.Square("red"));
    // A longer key, one in other case and an empty one all miss: lookup is by exact match.
    // ADD_FAILURE is reached only if nothing was thrown.
    for (const char* key : {"KILLAWATT5", "killawatt", ""}) {
        try {
            list.ListImages(key);
            ADD_FAILURE() << key;
        } catch (const ProgramError& error) {
            EXPECT_EQ(error.Number(), ErrorNumber::ElementNotFound);
            EXPECT_EQ(error.Description(), "Element not found");
        }
    }
}

// A refused Add changes nothing: the count stays 1 and the key still leads to the first object.
TEST_F(ImageListTest, SecondPictureUnderAKeyIsRefusedAndTheFirstStays) {
    ImageList list;
    const auto first = pictures_.Square("red");
    list.Add("RESET", first);
    try {
        list.Add("RESET", pictures_.Square("blue"));
        ADD_FAILURE();
    } catch (const ProgramError& error) {
        EXPECT_EQ(error.Number(), ErrorNumber::KeyNotUnique);
    }
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.ListImages("RESET"), first);
}

TEST_F(PictureTest, RendersSharpAtTheSizeAsked) {
    const auto picture = pictures_.Square("#ff0000");
    EXPECT_EQ(picture->Size(), QSize(16, 16));
    // Twice the natural 16 by 16: the corner stays transparent and the middle has the full colour.
    const QImage big = picture->Pixmap(QSize(32, 32)).toImage();
    ASSERT_EQ(big.size(), QSize(32, 32));
    EXPECT_EQ(big.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(big.pixelColor(16, 16), QColor("#ff0000"));
    // At twice the pixel ratio the picture keeps its logical size and doubles its pixels.
    const QPixmap retina = picture->Pixmap(2.0);
    EXPECT_EQ(retina.size(), QSize(32, 32));
    EXPECT_EQ(retina.deviceIndependentSize(), QSizeF(16, 16));
    EXPECT_FALSE(picture->Icon().pixmap(22, 22).isNull());
}

TEST_F(PictureTest, FileThatIsNoDrawingIsAnError) {
    QFile file(pictures_.FilePath("broken.svg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a drawing");
    // Closing writes out QFile's buffer, so Picture finds the text and not an empty file.
    file.close();
    for (const QString& path : {file.fileName(), pictures_.FilePath("missing.svg")})
        EXPECT_THROW(Picture{path}, ProgramError) << path.toStdString();
}
