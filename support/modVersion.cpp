/*
 * Writes the program's version as text and compares two such texts. Read takes a text apart by
 * character position into a Version, and IsNewerVersion compares the results by major, minor,
 * number and release type. Release types are built from the letter bits of VersionFlags, whose
 * numeric order (d, a, b, f) is thus also the order from older to newer.
 */
#include "modVersion.h"

#include "platform/App.h"
#include "platform/ProgramError.h"

#include <cmath>
#include <limits>

namespace modVersion {

int32_t VersionFlags = 0;

namespace {

const QString kSource = QStringLiteral("modVersion");

// A version text without a release letter.
constexpr int kFinalRelease = 128;

QString LetterOf(int32_t flags) {
    if (flags & vfDevelopment) return QStringLiteral("d");
    if (flags & vfAlpha) return QStringLiteral("a");
    if (flags & vfBeta) return QStringLiteral("b");
    if (flags & vfFinal) return QStringLiteral("f");
    return {};
}

// The release type of a letter; 0 for a character that is none (capitals included).
int ReleaseTypeOf(QChar c) {
    switch (c.unicode()) {
        case u'd':
            return vfDevelopment;
        case u'a':
            return vfAlpha;
        case u'b':
            return vfBeta;
        case u'f':
            return vfFinal;
        default:
            return 0;
    }
}

// The range test admits ASCII digits alone, since the subtraction would give a wrong value for
// digits of other scripts. The index must lie within the text.
int DigitAt(const QString& text, qsizetype index) {
    const QChar c = text.at(index);
    if (c < u'0' || c > u'9') throw ProgramError::TypeMismatch(kSource);
    return c.unicode() - u'0';
}

// The classic Val: blanks, tabs and line feeds are ignored, and the text is read as far as it
// forms a decimal number ("3b" gives 3, a text without a leading digit 0).
double Val(QString text) {
    text.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\n'));
    qsizetype end = 0;
    auto digits = [&] {
        const qsizetype start = end;
        while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 128) ++end;
        return end > start;
    };
    if (end < text.size() && (text.at(end) == u'+' || text.at(end) == u'-')) ++end;
    bool any = digits();
    if (end < text.size() && text.at(end) == u'.') {
        ++end;
        // digits() stands first so that it runs even when any is already true; otherwise 1.5 would
        // be cut at its point.
        any = digits() || any;
    }
    if (!any) return 0;
    const qsizetype mantissaEnd = end;
    if (end < text.size() && QStringLiteral("eEdD").contains(text.at(end))) {
        ++end;
        if (end < text.size() && (text.at(end) == u'+' || text.at(end) == u'-')) ++end;
        // A letter with no digits after it is no exponent: 3d goes back to 3, which a release
        // letter behind the number needs.
        if (!digits()) end = mantissaEnd;
    }
    QString number = text.left(end);
    number.replace(QLatin1Char('d'), QLatin1Char('e')).replace(QLatin1Char('D'), QLatin1Char('e'));
    return number.toDouble();
}

// CInt: halves go to the even neighbour; beyond 16 bits is an overflow.
int16_t ToInteger(double value) {
    const double rounded = std::nearbyint(value);
    // Tested before the cast, which is undefined outside the range, and written as a negation so
    // that a NaN fails too.
    if (!(rounded >= std::numeric_limits<int16_t>::min() &&
          rounded <= std::numeric_limits<int16_t>::max()))
        throw ProgramError::Overflow(kSource);
    return static_cast<int16_t>(rounded);
}

// The default type, 128, exceeds every letter type: 1 to 8 for a letter before the number, 17 to
// 24 for one after it.
struct Version {
    int major = 0;
    int minor = 0;
    int number = 0;
    int releaseType = kFinalRelease;
};

// 2.0b3 gives major 2, minor 0, number 3 and type 4; 2.0.3b gives the same numbers with type 20,
// which is 4 plus 16. An empty text gives zeros and type 128.
Version Read(const QString& text) {
    Version v;
    if (text.size() >= 1) v.major = DigitAt(text, 0);
    if (text.size() > 2) v.minor = DigitAt(text, 2);
    if (text.size() > 3) {
        if (const int type = ReleaseTypeOf(text.at(3))) v.releaseType = type;
    }
    if (text.size() > 4) v.number = ToInteger(Val(text.mid(4)));
    if (!text.isEmpty()) {
        if (const int type = ReleaseTypeOf(text.back())) v.releaseType = type + vfLetterLast;
    }
    return v;
}

}  // namespace

QString GetVersionString() {
    return GetVersionString(platform::App::Major(), platform::App::Minor(),
                            platform::App::Revision());
}

QString GetVersionString(int major, int minor, int revision) {
    const int32_t flags = VersionFlags & 0xFF;
    const QString letter = LetterOf(flags);
    const QString base = QStringLiteral("%1.%2").arg(major).arg(minor);
    if (!letter.isEmpty() && (flags & vfLetterLast))
        return base + QStringLiteral(".%1").arg(revision) + letter;
    // With a letter the number stays even when it is 0 (2.0b0); without one a 0 is dropped (2.0).
    if (!letter.isEmpty()) return base + letter + QString::number(revision);
    return revision != 0 ? base + QStringLiteral(".%1").arg(revision) : base;
}

bool IsNewerVersion(const QString& candidate, const QString& current, bool finalOnly) {
    const Version a = Read(candidate);
    const Version b = Read(current);
    if (finalOnly && a.releaseType != kFinalRelease) return false;
    if (a.major != b.major) return a.major > b.major;
    if (a.minor != b.minor) return a.minor > b.minor;
    // A higher number is not enough when the letter stands before it: 2.0b4 is not newer than 2.0.
    // With the letter last the number decides, and 2.0.4b is newer than 2.0.
    if (a.number > b.number)
        return a.releaseType >= b.releaseType || (a.releaseType & vfLetterLast);
    // The reverse case: 2.0 is newer than 2.0b3 despite its lower number, but not newer than
    // 2.0.3b.
    if (a.number < b.number)
        return a.releaseType > b.releaseType && !(b.releaseType & vfLetterLast);
    return a.releaseType > b.releaseType;
}

}  // namespace modVersion
