#include "app/modXPStyle.h"
#include "platform/ProgramError.h"

#include <QApplication>
#include <QStyle>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

using namespace modXPStyle;

namespace {

// A process whose theme library holds one routine, given as synthetic bytes. It records every
// write and every switch of the theme properties.
class FakeProcess : public platform::ProcessMemory {
public:
    static constexpr intptr_t kModule = 0x70000000;
    static constexpr intptr_t kRoutine = 0x70001000;

    explicit FakeProcess(QByteArray routine) : memory(std::move(routine)) {}

    intptr_t FindModule(const QString& name) override {
        return themeLoaded && name == "uxtheme.dll" ? kModule : 0;
    }
    intptr_t FindProcedure(intptr_t module, const QString& name) override {
        return module == kModule && exportsRoutine && name == "DrawThemeParentBackground" ? kRoutine
                                                                                          : 0;
    }
    bool Read(intptr_t address, QByteArray& buffer) override {
        if (readRaises) throw ProgramError(50000, "FakeProcess", "no access");
        const intptr_t at = address - kRoutine;
        if (readFails || at < 0 || at + buffer.size() > memory.size()) return false;
        buffer = memory.mid(at, buffer.size());
        return true;
    }
    bool Write(intptr_t address, const QByteArray& bytes) override {
        const intptr_t at = address - kRoutine;
        writes.emplace_back(at, bytes);
        memory.replace(at, bytes.size(), bytes);
        return true;
    }
    bool InitCommonControlsEx(uint32_t size, uint32_t classes) override {
        initRecords.emplace_back(size, classes);
        return commonControls;
    }
    void SetThemeAppProperties(uint32_t flags) override { themeProperties.push_back(flags); }

    QByteArray memory;
    bool themeLoaded = true;
    bool exportsRoutine = true;
    bool commonControls = true;
    bool readFails = false;
    bool readRaises = false;
    std::vector<std::pair<intptr_t, QByteArray>> writes;
    std::vector<std::pair<uint32_t, uint32_t>> initRecords;
    std::vector<uint32_t> themeProperties;
};

using Pieces = std::initializer_list<std::pair<int, const char*>>;

// 512 bytes of int3 with the hexadecimal pieces at their 0-based offsets.
QByteArray Code(Pieces pieces, int size = 512) {
    QByteArray code(size, '\xCC');
    for (const auto& [at, hex] : pieces) {
        const QByteArray bytes = HexToBytes(QString::fromLatin1(hex));
        code.replace(at, bytes.size(), bytes);
    }
    return code;
}

// Both jumps, the lea that prepares the last call, the call and the routine's end: the
// forced jump's 0F at 13, the retargeted displacement at 44, the lea at 100.
const Pieces kRoutine = {{10, "83F8020F8478563412"},
                         {40, "3BF70F85AABBCCDD"},
                         {100, "8D4D08E811223344"},
                         {120, "C9C20800"}};

}  // namespace

TEST(XPStyle, HexToBytes) {
    EXPECT_EQ(HexToBytes("90E9"), QByteArray("\x90\xE9"));
    EXPECT_EQ(HexToBytes("c9c2"), QByteArray("\xC9\xC2"));
    EXPECT_EQ(HexToBytes(""), QByteArray());
    EXPECT_THROW(HexToBytes("0G"), ProgramError);
}

TEST(XPStyle, FindCodePattern) {
    const struct {
        const char* code;
        const char* pattern;
        int32_t offset;
        int32_t result;
    } cases[] = {
        {"3BF70F85", "3BF70F85", 3, 4},                // at the start: position 1
        {"00003BF70F85", "3BF70F85", 3, 6},            // at the end
        {"0000003BF70F", "3BF70F85", 3, 0},            // cut off by the end
        {"3BF70F00", "3BF70F85", 3, 0},                // the last byte differs
        {"", "3BF70F85", 3, 0},                        // nothing to search
        {"83F8020F8483F8020F84", "83F8020F84", 2, 3},  // the first of two
        {"0083F8020F84", "83F8020F84", 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(FindCodePattern(HexToBytes(c.code), c.pattern, c.offset), c.result);
    }
}

TEST(XPStyle, GetPatchDisplacement) {
    const struct {
        const char* code;
        int32_t jumpOffset;
        int32_t result;
    } cases[] = {
        {"8D0000E8C9C2", 0, -4},             // marker at 0, the call right before the end
        {"0000000000008D0000E8C9C2", 2, 0},  // lands right after the jump: 0
        {"00000000000000008D0000E8C9C2", 2, 2},
        {"C9C28D0000E8", 0, 0},               // the end first: no call before it
        {"8D0000E8", 0, 0},                   // no end
        {"00E8C9C2", 0, 0},                   // no room for the marker before the call
        {"8D00E8C9C2", 0, 0},                 // the marker two bytes before, not three
        {"8D0000E800E8C9C2", 0, 0},           // only the last call counts, and it is unmarked
        {"8D0000E88D0000E8C9C2", 0, 0},       // the last call is marked: 4 - 4
        {"8D0000E8C9C28D0000E8C9C2", 0, -4},  // the first end counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GetPatchDisplacement(HexToBytes(c.code), c.jumpOffset), c.result);
    }
    EXPECT_EQ(GetPatchDisplacement(Code(kRoutine), 44), 52);
}

TEST(XPStyle, FixForcesOneJumpAndRetargetsTheOther) {
    FakeProcess process(Code(kRoutine));
    EXPECT_EQ(InitVisualStyles(process), Fixed);
    ASSERT_EQ(process.initRecords.size(), 1u);
    EXPECT_EQ(process.initRecords[0], std::make_pair(8u, 0x200u));
    ASSERT_EQ(process.writes.size(), 2u);
    EXPECT_EQ(process.writes[0], std::make_pair(intptr_t{13}, HexToBytes("90E9")));
    EXPECT_EQ(process.writes[1], std::make_pair(intptr_t{44}, HexToBytes("34000000")));
    // The forced jump keeps its displacement; the retargeted one now reaches the lea.
    EXPECT_EQ(process.memory.mid(10, 9), HexToBytes("83F80290E978563412"));
    EXPECT_EQ(process.memory.mid(40, 8), HexToBytes("3BF70F8534000000"));
    EXPECT_TRUE(process.themeProperties.empty());
}

// Every way the fix cannot be made switches theming off, and writes nothing.
TEST(XPStyle, FallsBackToTheClassicLook) {
    const struct {
        const char* name;
        QByteArray code;
        void (*setUp)(FakeProcess&);
        int32_t result;
    } cases[] = {
        {"no marker",
         Code({{10, "83F8020F84"}, {40, "3BF70F85"}, {100, "904D08E8"}, {120, "C9C2"}}), nullptr,
         NoPattern},
        {"target before the jump",
         Code({{10, "83F8020F84"}, {140, "3BF70F85"}, {100, "8D4D08E8"}, {120, "C9C2"}}), nullptr,
         NoPattern},
        {"target right after the jump",
         Code({{10, "83F8020F84"}, {40, "3BF70F85"}, {48, "8D4D08E8"}, {120, "C9C2"}}), nullptr,
         NoPattern},
        {"no jump to force", Code({{40, "3BF70F85"}, {100, "8D4D08E8"}, {120, "C9C2"}}), nullptr,
         NoPattern},
        {"no jump to retarget", Code({{10, "83F8020F84"}, {100, "8D4D08E8"}, {120, "C9C2"}}),
         nullptr, NoPattern},
        {"jump beyond the first 400 bytes",
         Code({{397, "83F8020F84"}, {40, "3BF70F85"}, {100, "8D4D08E8"}, {120, "C9C2"}}), nullptr,
         NoPattern},
        {"routine shorter than 400 bytes", Code(kRoutine, 399), nullptr, NoPattern},
        {"read fails", Code(kRoutine), [](FakeProcess& p) { p.readFails = true; }, NoPattern},
        {"read raises", Code(kRoutine), [](FakeProcess& p) { p.readRaises = true; }, NoPattern},
        {"no theme library", Code(kRoutine), [](FakeProcess& p) { p.themeLoaded = false; },
         NoThemeLibrary},
        {"no routine", Code(kRoutine), [](FakeProcess& p) { p.exportsRoutine = false; }, NoRoutine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeProcess process(c.code);
        if (c.setUp) c.setUp(process);
        EXPECT_EQ(InitVisualStyles(process), c.result);
        EXPECT_TRUE(process.writes.empty());
        EXPECT_EQ(process.themeProperties, std::vector<uint32_t>{0});
    }
}

TEST(XPStyle, FirstPatternAndLastCallBeforeTheEndAreUsed) {
    FakeProcess process(Code({{10, "83F8020F84"},
                              {30, "83F8020F84"},
                              {40, "3BF70F85"},
                              {60, "3BF70F85"},
                              {77, "8D4508E8"},   // an earlier marked call
                              {100, "8D4D08E8"},  // the last call before the end
                              {120, "C9C20800"},
                              {127, "8D4D08E8"},  // after the end
                              {140, "C9C2"}}));
    EXPECT_EQ(InitVisualStyles(process), Fixed);
    ASSERT_EQ(process.writes.size(), 2u);
    EXPECT_EQ(process.writes[0].first, 13);
    EXPECT_EQ(process.writes[1], std::make_pair(intptr_t{44}, HexToBytes("34000000")));
}

TEST(XPStyle, WithoutCommonControlsNothingMoreHappens) {
    FakeProcess process(Code(kRoutine));
    process.commonControls = false;
    EXPECT_EQ(InitVisualStyles(process), NoCommonControls);
    EXPECT_TRUE(process.writes.empty());
    EXPECT_TRUE(process.themeProperties.empty());
}

TEST(XPStyle, ThemeLoadedFollowsTheLibrary) {
    FakeProcess process(Code(kRoutine));
    EXPECT_TRUE(IsThemeLoaded(process));
    process.themeLoaded = false;
    EXPECT_FALSE(IsThemeLoaded(process));
}

// On Linux the platform's theme library is never loaded: start-up skips the fix, and even a
// call of it changes nothing, Qt's style included.
TEST(XPStyle, NothingToFixOnLinux) {
    EXPECT_FALSE(IsThemeLoaded());
    const QString style = QApplication::style()->name();
    EXPECT_EQ(InitVisualStyles(), NoThemeLibrary);
    EXPECT_EQ(QApplication::style()->name(), style);
}
