#pragma once

#include "platform/ImageList.h"
#include "platform/Picture.h"

#include <QString>

#include <memory>

// Fills the main window's image lists with our pictures, under the keys the window asks for.
namespace MainWindowImages {

// The tray and reception pictures ("KILLAWATT", "KILLAWATT0" to "KILLAWATT4",
// "KILLAWATTRECEIVING"), the back, forward and reset buttons pressed and released ("BACK",
// "BACKBW", ...) and the page dots ("PAGEDOT_SELECTED", "PAGEDOT_UNSELECTED").
void FillImlIcons(platform::ImageList& imlIcons);
// "POWER_SELECTED", "POWER_UNSELECTED", ... for the units POWER, ENERGY, COST and CO2.
void FillImlUnits(platform::ImageList& imlUnits);
// "MIN_SELECTED", "MIN_UNSELECTED", ... for the intervals MIN, HOUR, DAY, WEEK, MON and YEAR.
void FillImlIntervals(platform::ImageList& imlIntervals);
// The Current Conditions page's alarm picture, load-factor bar and its marker ("ALARM",
// "METER", "INDICATOR").
void FillPagePictures(platform::ImageList& pictures);

// One picture by its key, for the dialogs: "PROGRAM" (the program's own picture), and
// "APPLICATION", "COMMUNICATIONS" and "ELECTRICITY" (the options dialog's frames).
std::shared_ptr<const platform::Picture> LoadPicture(const QString& key);

}  // namespace MainWindowImages
