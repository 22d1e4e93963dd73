#include "modXPStyle.h"

#include "platform/ProgramError.h"

namespace modXPStyle {

namespace {

const QString kThemeLibrary = QStringLiteral("uxtheme.dll");
const QString kRoutine = QStringLiteral("DrawThemeParentBackground");

// The common-controls initialisation record: its size and the class set ICC_USEREX_CLASSES.
constexpr uint32_t kInitRecordSize = 8;
constexpr uint32_t kUserExClasses = 0x200;

// The first bytes of the routine that the patterns are looked for in.
constexpr qsizetype kCodeWindow = 400;

// "cmp eax, 2; je near": the offset points at the jump's 0F.
const QString kJumpToForce = QStringLiteral("83F8020F84");
constexpr int32_t kJumpToForceOffset = 2;
// "cmp esi, edi; jne near": the offset points at the jump's 32-bit displacement.
const QString kJumpToRetarget = QStringLiteral("3BF70F85");
constexpr int32_t kJumpToRetargetOffset = 3;
// "nop; jmp near" over the 0F 84: the jump keeps its displacement and its end, so it reaches
// the same target, now always.
const QString kReplacement = QStringLiteral("90E9");
// "leave; ret n", a near call and the opcode that must stand three bytes before that call.
const QString kRoutineEnd = QStringLiteral("C9C2");
constexpr char kCall = '\xE8';
constexpr char kMarker = '\x8D';

QByteArray LittleEndian(int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes.append(static_cast<char>(bits >> shift));
    return bytes;
}

// Steps 3 to 7 of the fix: Fixed, or the reason it could not be made.
int32_t FixParentBackground(platform::ProcessMemory& process) {
    const intptr_t module = process.FindModule(kThemeLibrary);
    if (module <= 0) return NoThemeLibrary;
    const intptr_t address = process.FindProcedure(module, kRoutine);
    if (address <= 0) return NoRoutine;

    // A read that fails leaves the blanks, in which no pattern is found.
    QByteArray code(kCodeWindow, ' ');
    process.Read(address, code);

    const int32_t forceAt = FindCodePattern(code, kJumpToForce, kJumpToForceOffset);
    const int32_t retargetAt = FindCodePattern(code, kJumpToRetarget, kJumpToRetargetOffset);
    const int32_t displacement = retargetAt > 0 ? GetPatchDisplacement(code, retargetAt) : 0;
    if (forceAt <= 0 || retargetAt <= 0 || displacement <= 0) return NoPattern;

    process.Write(address + forceAt, HexToBytes(kReplacement));
    process.Write(address + retargetAt, LittleEndian(displacement));
    return Fixed;
}

}  // namespace

bool IsThemeLoaded(platform::ProcessMemory& process) {
    return process.FindModule(kThemeLibrary) > 0;
}

int32_t InitVisualStyles(platform::ProcessMemory& process) {
    if (!process.InitCommonControlsEx(kInitRecordSize, kUserExClasses)) return NoCommonControls;
    int32_t result = NoPattern;
    try {
        result = FixParentBackground(process);
    } catch (const ProgramError&) {
        // Any failure of the fix leaves the classic look below; nothing is reported.
    }
    if (result != Fixed) process.SetThemeAppProperties(0);
    return result;
}

int32_t FindCodePattern(const QByteArray& code, const QString& pattern, int32_t offset) {
    const qsizetype found = code.indexOf(HexToBytes(pattern));
    if (found < 0) return 0;
    return static_cast<int32_t>(found + 1) + offset;
}

int32_t GetPatchDisplacement(const QByteArray& code, int32_t jumpOffset) {
    // 0-based offsets from here on: the end, the last call before it, the marker before that.
    const qsizetype end = code.indexOf(HexToBytes(kRoutineEnd));
    if (end <= 0) return 0;  // none, or nothing before it
    const qsizetype call = code.lastIndexOf(kCall, end - 1);
    if (call < 3 || code.at(call - 3) != kMarker) return 0;
    const auto target = static_cast<int32_t>(call - 3);
    return target - (jumpOffset + 4);
}

QByteArray HexToBytes(const QString& hex) {
    QByteArray bytes;
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        bool ok = false;
        const uint value = hex.mid(i, 2).toUInt(&ok, 16);
        if (!ok) throw ProgramError::TypeMismatch(QStringLiteral("modXPStyle.HexToBytes"));
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

}  // namespace modXPStyle
