#pragma once

#include <QString>

namespace platform {

// Makes every missing folder of Path, each for the user alone (0700), so that nothing the
// program keeps there is readable by others, not even for a moment. Folders that exist are
// left as they are. Answers 0, or the errno of the folder that could not be made.
int MakePrivateFolders(const QString& path);

}  // namespace platform
