#pragma once

#include "platform/SingleInstance.h"

#include <QString>

// What the program knows about itself, as the classic App object tells it: the version
// numbers set for the build, and whether another instance runs (its title is ProgramTitle()).
namespace platform::App {

int Major();
int Minor();
int Revision();

// The names and the legal notice of the build's version information.
QString ProductName();  // "Pellucor"
QString CompanyName();  // "Brackwen"
QString LegalCopyright();

// The folder of the program's executable, without a trailing "/".
QString Path();

// One of the program's own data files (the notice sound): beside the executable in a build
// tree, else in the share/pellucor folder of the prefix it is installed in.
QString DataFile(const QString& name);

// The folder of the links that tell which device each serial port number opens: comN names
// the device of port N, as Wine's dosdevices folder does
// ($XDG_CONFIG_HOME/Brackwen/Pellucor/dosdevices).
QString DosDevicesFolder();

// Makes the folders the user is told to put things into (the dosdevices folder) where they
// are missing, each for the user alone. Empty when they exist, else what failed, for a person.
QString MakeProgramFolders();

// True when another instance of the program runs for this user. The first call decides;
// when no other runs, this instance becomes the one that later starts find (Instance()).
bool PrevInstance();

// The program's guard of its single instance (answers later starts while this one runs).
SingleInstance& Instance();

}  // namespace platform::App
