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

// A change of the entry that can be taken back until it is kept, for a caller that makes it
// one unit with other changes (the stored settings) and must undo it when those fail. Until
// Keep(), the entry that was there stays beside it as a second link to its file (a copy where
// the file system has no links) under a name the session does not start; Undo() renames it
// back, which needs no room on the disk: a change undone because the disk is full is undone
// all the same.
class EntryChange {
public:
    EntryChange() = default;
    // A change neither kept nor undone is undone.
    ~EntryChange();
    EntryChange(const EntryChange&) = delete;
    EntryChange& operator=(const EntryChange&) = delete;

    // Writes the entry that starts Program when Run, else removes it (as Write and Remove do).
    // False with the reason in Failure; the entry is then as it was.
    bool Apply(bool run, const QString& program, QString& failure);
    // Puts the entry back as it was before Apply; false with the reason in Failure.
    bool Undo(QString& failure);
    // Keeps the change; the entry as it was is dropped.
    void Keep();

private:
    enum class Before { Unchanged, Absent, Aside };
    Before before_ = Before::Unchanged;
};

}  // namespace platform::Autostart
