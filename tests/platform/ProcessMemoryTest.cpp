/*
 * Looks up modules and procedures in the running process and copies bytes to and from its own
 * addresses. Addresses travel as plain integers, with 0 for a lookup that found nothing, and a
 * module found first is the input for finding a procedure. Bad ranges are reported through the
 * bool result.
 */
#include "platform/ProcessMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

using platform::CurrentProcess;

namespace {
intptr_t AddressOf(const void* p) {
    return reinterpret_cast<intptr_t>(p);
}
}  // namespace

TEST(ProcessMemory, FindsOnlyLoadedModulesAndTheirProcedures) {
    platform::ProcessMemory& process = CurrentProcess();
    EXPECT_EQ(process.FindModule(QStringLiteral("uxtheme.dll")), 0);
    EXPECT_EQ(process.FindModule(QStringLiteral("libnot-a-library.so.1")), 0);
    const intptr_t libc = process.FindModule(QStringLiteral("libc.so.6"));
    ASSERT_GT(libc, 0);
    EXPECT_GT(process.FindProcedure(libc, QStringLiteral("getpid")), 0);
    EXPECT_EQ(process.FindProcedure(libc, QStringLiteral("DrawThemeParentBackground")), 0);
    // A module of 0 gives a procedure of 0, so the two lookups can be chained and only the last
    // result checked.
    EXPECT_EQ(process.FindProcedure(0, QStringLiteral("getpid")), 0);
}

TEST(ProcessMemory, ReadsAndWritesWholeRangesOnly) {
    platform::ProcessMemory& process = CurrentProcess();
    char data[] = "0123456789";
    // The size of the buffer sets how many bytes are read: 4 from offset 3 give "3456".
    QByteArray buffer(4, 'x');
    ASSERT_TRUE(process.Read(AddressOf(data + 3), buffer));
    EXPECT_EQ(buffer, "3456");
    ASSERT_TRUE(process.Write(AddressOf(data + 8), QByteArrayLiteral("AB")));
    EXPECT_STREQ(data, "01234567AB");

    // A range that runs into an unmapped page is refused as a whole, the buffer untouched.
    const long page = sysconf(_SC_PAGESIZE);
    // Two pages are mapped and the second is given back, so the address behind the first is surely
    // unmapped. Eight bytes starting 4 before that border are half readable.
    auto* pages = static_cast<char*>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(munmap(pages + page, page), 0);
    buffer = QByteArray(8, 'x');
    EXPECT_FALSE(process.Read(AddressOf(pages + page - 4), buffer));
    EXPECT_EQ(buffer, QByteArray(8, 'x'));
    EXPECT_FALSE(process.Read(0, buffer));
    EXPECT_EQ(buffer, QByteArray(8, 'x'));
    EXPECT_FALSE(process.Write(AddressOf(pages + page - 4), QByteArray(8, 'y')));
    munmap(pages, page);
}

// Loaded code is read-only: writing its own bytes back over it fails, so no library of this
// platform can be patched through it.
TEST(ProcessMemory, LoadedCodeCannotBeWritten) {
    platform::ProcessMemory& process = CurrentProcess();
    const intptr_t code =
        process.FindProcedure(process.FindModule(QStringLiteral("libc.so.6")), "getpid");
    ASSERT_GT(code, 0);
    QByteArray bytes(16, '\0');
    // A successful read first shows that the address is good, so the failed write is down to the
    // protection.
    ASSERT_TRUE(process.Read(code, bytes));
    EXPECT_FALSE(process.Write(code, bytes));
}
