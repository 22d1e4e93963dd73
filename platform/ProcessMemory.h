#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace platform {

// The program's own process as the start-up's visual-style fix sees it: the modules loaded
// into it and their exported procedures, its memory, and the two calls of the platform's
// control libraries that the fix makes. Addresses and handles are pointer-sized; 0 is none.
// Implementations may raise a ProgramError for a failure of the platform itself.
class ProcessMemory {
public:
    virtual ~ProcessMemory() = default;

    // The handle of the loaded module of that name, 0 when none is loaded; never loads one.
    virtual intptr_t FindModule(const QString& name) = 0;
    // The address of the procedure of that name that Module exports; 0 when it has none.
    virtual intptr_t FindProcedure(intptr_t module, const QString& name) = 0;
    // Fills all of Buffer from Address on; false, with Buffer as it was, when any byte of
    // that range cannot be read.
    virtual bool Read(intptr_t address, QByteArray& buffer) = 0;
    // Writes Bytes at Address; false when they cannot all be written.
    virtual bool Write(intptr_t address, const QByteArray& bytes) = 0;

    // Registers the common-control classes of the set; false when the platform has no such
    // call.
    virtual bool InitCommonControlsEx(uint32_t size, uint32_t classes) = 0;
    // Which parts of the program's windows the theme library draws; 0 switches theming off.
    virtual void SetThemeAppProperties(uint32_t flags) = 0;
};

// This process. On Linux the dynamic loader answers for the modules: a Windows library such
// as the theme library is never among them, so the theme fix finds nothing to change. Memory
// is read and written with the same page protections as ordinary access, so loaded code,
// which is read-only, cannot be written.
ProcessMemory& CurrentProcess();

}  // namespace platform
