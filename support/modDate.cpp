/*
 * Compares, shifts and builds dates held as day counts, leaving the calendar arithmetic to the
 * platform's date functions. DateAddEx treats only "w" itself and passes other intervals on;
 * GetYesterday goes through it from GetToday.
 */
#include "modDate.h"

#include "platform/Clock.h"
#include "platform/OleDate.h"

namespace modDate {

bool IsDateBetween(double d, double low, double high, bool inclusive) {
    return inclusive ? (low <= d && d <= high) : (low < d && d < high);
}

double DateAddEx(const QString& interval, int32_t number, double d) {
    if (interval != u"w") return platform::DateAdd(interval, number, d);
    // Held in 64 bits so that the weekend days added below cannot overflow a number near the
    // 32-bit limits.
    int64_t days = number;
    // Friday plus 1 becomes 3 days and lands on Monday; Monday minus 1 becomes -3 and lands on
    // Friday.
    switch (platform::Weekday(d)) {
        case 1:
            if (days < 0) days -= 1;
            break;  // Sunday
        case 2:
            if (days < 0) days -= 2;
            break;  // Monday
        case 6:
            if (days > 0) days += 2;
            break;  // Friday
        case 7:
            if (days > 0) days += 1;
            break;  // Saturday
        default:
            break;
    }
    return platform::DateAdd(platform::DateInterval::Day, days, d);
}

double NthWeekdayOfMonth(int16_t year, int16_t month, int16_t n, int16_t dayOfWeek) {
    if (n <= 4) {
        const int w1 = platform::Weekday(platform::DateSerial(year, month, 1));
        // Adding 7 keeps the remainder from going negative. If the 1st is a Wednesday (4), the
        // second Sunday (1) is 7 + 1 + (1 + 7 - 4) % 7 = 12.
        const int day = (n - 1) * 7 + 1 + ((dayOfWeek + 7 - w1) % 7);
        return platform::DateSerial(year, month, day);
    }
    const int last = DaysInMonth(month, year);
    const int wl = platform::Weekday(platform::DateSerial(year, month, last));
    // Counts back from the month's end: if the 31st is a Wednesday (4), the last Sunday (1) is 31
    // - (4 + 7 - 1) % 7 = 28.
    return platform::DateSerial(year, month, last - ((wl + 7 - dayOfWeek) % 7));
}

bool IsLeapYear(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t DaysInMonth(int32_t month, int32_t year) {
    switch (month) {
        case 1:
        case 3:
        case 5:
        case 7:
        case 8:
        case 10:
        case 12:
            return 31;
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        case 2:
            return IsLeapYear(year) && year != 0 ? 29 : 28;
        default:
            return 0;
    }
}

double GetToday() {
    return platform::DateOnly(platform::Now());
}

double GetYesterday() {
    return DateAddEx(QStringLiteral("d"), -1, GetToday());
}

}  // namespace modDate
