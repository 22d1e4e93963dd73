#pragma once

#include <QString>

#include <cstddef>
#include <deque>

// The error log as the main window keeps it in memory: the most recent kKept entries, each
// the date and time of a failure, ": " and its message, which may run over several lines (a
// server's reply). A failing service logs every few minutes for as long as the program runs,
// so older entries go, counted; a message is cut after the first kLongestMessage characters,
// which say what went wrong (a megabyte of reply helps nobody).
class RecentErrors {
public:
    static constexpr std::size_t kKept = 1000;
    static constexpr qsizetype kLongestMessage = 4096;

    // The entry of a failure at When (a date-time), its message shortened; the oldest entry
    // goes when kKept are kept already.
    void Append(double when, const QString& message);
    bool IsEmpty() const { return entries_.empty(); }
    void Clear();

    // The log as the info box shows it: each entry followed by CR LF, after a first line
    // "... 4,000 older entries were dropped" (the count in the locale's form) once any went.
    QString Text() const;

    // A message as an entry and the failure's message box hold it.
    static QString Shortened(const QString& message);

private:
    std::deque<QString> entries_;
    qint64 dropped_ = 0;
};
