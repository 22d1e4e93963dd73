#pragma once

#include <QString>

// The user's own autostart entry of the program: a desktop entry in
// $XDG_CONFIG_HOME/autostart (~/.config/autostart without the variable) that the desktop
// session starts when the user logs in. It takes the place of the machine-wide run key, which
// would start the program for every user.
namespace platform::Autostart {

// The entry's file: "pellucor.desktop" in the autostart folder.
QString EntryPath();

// The Exec value that starts Program and nothing else: the path quoted, '"', '`', '$' and '\'
// escaped inside the quotes, '%' doubled (no field code), and then the whole value escaped as
// a string of a desktop entry, so that a path with blanks, quotes or '$' starts the right file.
QString ExecValue(const QString& program);

// Writes the entry that starts Program (replacing one that is there); false with the reason in
// Failure when the folder or the file cannot be written.
bool Write(const QString& program, QString& failure);

// Removes the entry; an entry that is not there is removed already. False with the reason in
// Failure when it stays.
bool Remove(QString& failure);

}  // namespace platform::Autostart
