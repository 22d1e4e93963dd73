// Killed by RegistryTest in the middle of its work: it writes into the store of
// $XDG_CONFIG_HOME inside one transaction, says "ready" and waits for SIGKILL, either before
// the commit ("hold") or after it ("commit").
#include "platform/Registry.h"

#include <unistd.h>
#include <cstdio>
#include <cstring>

using namespace platform;

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const bool commit = std::strcmp(argv[1], "commit") == 0;
    RegistryTransaction transaction;
    RegistryKey parent;
    if (RegistryKey::Open(HKEY_CURRENT_USER, QStringLiteral("Software\\Crash"), KEY_ALL_ACCESS,
                          parent) != 0)
        return 3;
    if (parent.DeleteValue(QStringLiteral("Keep")) != 0) return 3;
    for (int i = 0; i < 200; ++i) {
        RegistryKey key;
        if (RegistryKey::Create(HKEY_CURRENT_USER,
                                QStringLiteral("Software\\Crash\\Key%1\\Below").arg(i),
                                KEY_ALL_ACCESS, key) != 0)
            return 3;
        if (key.SetValue(QStringLiteral("Value"), REG_SZ, RegistryStringData(QString::number(i))) !=
            0)
            return 3;
    }
    if (commit && transaction.Commit() != 0) return 3;
    std::puts("ready");
    std::fflush(stdout);
    for (;;) ::pause();
}
