/*
 * Keeps a bounded log in memory: each append puts a dated, shortened entry at the back of a queue,
 * and the full text is put together only when asked for.
 */
#include "RecentErrors.h"

#include "platform/LineBreak.h"
#include "support/modFormatting.h"
#include "support/modString.h"

using platform::kCrLf;

void RecentErrors::Append(double when, const QString& message) {
    // The front entry goes before the push, so the queue never passes kKept: the 1001st append
    // leaves 1000 entries and dropped_ at 1.
    if (entries_.size() >= kKept) {
        entries_.pop_front();
        ++dropped_;
    }
    entries_.push_back(modFormatting::FormatDateTimeText(when) + QStringLiteral(": ") +
                       Shortened(message));
}

void RecentErrors::Clear() {
    entries_.clear();
    dropped_ = 0;
}

QString RecentErrors::Text() const {
    QString text;
    if (dropped_ > 0) {
        text = QStringLiteral("... ") + modFormatting::FormatNumberAuto(dropped_, 0) +
               (dropped_ == 1 ? QStringLiteral(" older entry was dropped")
                              : QStringLiteral(" older entries were dropped")) +
               kCrLf;
    }
    for (const QString& entry : entries_) text += entry + kCrLf;
    return text;
}

QString RecentErrors::Shortened(const QString& message) {
    return modString::Shortened(message, kLongestMessage);
}
