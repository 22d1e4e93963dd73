/*
 * Checks how a version number is turned into text under the global VersionFlags, and how
 * IsNewerVersion ranks two such texts. Both parts run tables of cases, and the flags are set
 * through a scope object so that one case cannot leak into the next. Unreadable texts must end in
 * a ProgramError with a particular number.
 */
#include "support/modVersion.h"

#include "platform/ProgramError.h"

#include <gtest/gtest.h>

namespace {

using modVersion::IsNewerVersion;

// Sets the global flags and puts the previous value back on destruction, also when a test leaves
// early. Nested scopes unwind in reverse order.
class VersionFlagsScope {
public:
    explicit VersionFlagsScope(int32_t flags) : previous_(modVersion::VersionFlags) {
        modVersion::VersionFlags = flags;
    }
    ~VersionFlagsScope() { modVersion::VersionFlags = previous_; }

private:
    int32_t previous_;
};

TEST(Version, TextByFlags) {
    struct Case {
        int32_t flags;
        int revision;
        const char* text;
    };
    // With 128 the revision appears when it is not zero: 0 gives "2.0", 5 gives "2.0.5". A letter
    // normally stands before the revision, and adding 16 moves it behind: 4 gives "2.0b5", 20
    // gives "2.0.5b". With 1, 2 and 4 set together the letter is d.
    for (const Case& c :
         {Case{128, 0, "2.0"}, Case{128, 5, "2.0.5"}, Case{4, 5, "2.0b5"}, Case{20, 5, "2.0.5b"},
          Case{1 | 2 | 4, 7, "2.0d7"}, Case{2 + 16, 0, "2.0.0a"}, Case{8, 1, "2.0f1"},
          Case{16, 3, "2.0.3"}, Case{256, 3, "2.0.3"}, Case{256 + 4, 3, "2.0b3"}}) {
        VersionFlagsScope flags(c.flags);
        EXPECT_EQ(modVersion::GetVersionString(2, 0, c.revision), QString::fromLatin1(c.text))
            << c.flags;
    }
    VersionFlagsScope flags(128);
    EXPECT_EQ(modVersion::GetVersionString(), QStringLiteral("2.0"));  // this build
}

TEST(Version, NewerVersionRules) {
    struct Case {
        const char* candidate;
        const char* current;
        bool finalOnly;
        bool newer;
    };
    // A final release beats a beta of the same number whatever the revisions, so 2.0.1 is newer
    // than 2.0b3. Between prereleases the letter counts before the revision. With finalOnly set,
    // 3.0b1 is refused although 3.0 would pass. A fractional revision is rounded: 2.5 becomes 2
    // and equals 2, while 3.5 becomes 4 and beats 3.
    const Case cases[] = {
        {"2.1", "2.0", false, true},
        {"2.0", "2.0", false, false},
        {"2.0b3", "2.0", false, false},
        {"2.0.3b", "2.0", false, true},
        {"2.0.1", "2.0.3", false, false},
        {"2.0.1", "2.0b3", false, true},
        {"3.0b1", "2.0", true, false},
        {"3.0", "2.0", true, true},
        {"1.9", "2.0", false, false},
        {"2.0b4", "2.0b3", false, true},
        {"2.0a4", "2.0b3", false, false},
        {"2.0b3", "2.0a3", false, true},
        {"2.0b3", "2.0.3b", false, false},
        {"2.0B3", "2.0", false, true},  // capitals are no letters
        {"2", "", false, true},
        {"", "", false, false},
        {"2.0.2.5", "2.0.2", false, false},
        {"2.0.3.5", "2.0.3", false, true},  // halves to even
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNewerVersion(QString::fromLatin1(c.candidate), QString::fromLatin1(c.current),
                                 c.finalOnly),
                  c.newer)
            << c.candidate << " vs " << c.current;
    }
}

TEST(Version, UnreadableTextsRaise) {
    for (const char* text : {"10.0", " 2.0", "2.x", "a.0"}) {
        try {
            IsNewerVersion(QString::fromLatin1(text), QStringLiteral("2.0"), false);
            // Reached when nothing was thrown; without it a text that is wrongly accepted would
            // pass unnoticed.
            ADD_FAILURE() << text;
        } catch (const ProgramError& e) {
            EXPECT_EQ(e.Number(), ErrorNumber::TypeMismatch) << text;
        }
    }
    try {
        // The revision is a readable number but too large, so the error is Overflow and not
        // TypeMismatch.
        IsNewerVersion(QStringLiteral("2.0.99999"), QStringLiteral("2.0"), false);
        ADD_FAILURE();
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number(), ErrorNumber::Overflow);
    }
}

}  // namespace
