#include "ProcessMemory.h"

#include <dlfcn.h>
#include <sys/uio.h>
#include <unistd.h>

namespace platform {

namespace {

class OwnProcess final : public ProcessMemory {
public:
    intptr_t FindModule(const QString& name) override {
        // RTLD_NOLOAD only looks among the loaded objects; the reference it takes is given back
        // at once, the module stays loaded by whoever loaded it.
        void* handle = dlopen(name.toLocal8Bit().constData(), RTLD_LAZY | RTLD_NOLOAD);
        if (handle == nullptr) return 0;
        dlclose(handle);
        return reinterpret_cast<intptr_t>(handle);
    }

    intptr_t FindProcedure(intptr_t module, const QString& name) override {
        // A handle of 0 would make the loader search every module.
        if (module == 0) return 0;
        return reinterpret_cast<intptr_t>(
            dlsym(reinterpret_cast<void*>(module), name.toLatin1().constData()));
    }

    bool Read(intptr_t address, QByteArray& buffer) override {
        QByteArray bytes(buffer.size(), '\0');
        if (!Transfer(process_vm_readv, bytes.data(), address, bytes.size())) return false;
        buffer = bytes;
        return true;
    }

    bool Write(intptr_t address, const QByteArray& bytes) override {
        QByteArray copy = bytes;
        return Transfer(process_vm_writev, copy.data(), address, copy.size());
    }

    // Qt's widgets need no registration before use.
    bool InitCommonControlsEx(uint32_t, uint32_t) override { return true; }

    // The look comes from Qt's style; no theme library of that platform is here to switch.
    void SetThemeAppProperties(uint32_t) override {}

private:
    using TransferCall = ssize_t (*)(pid_t, const iovec*, unsigned long, const iovec*,
                                     unsigned long, unsigned long);

    // The whole range or nothing: a partial transfer counts as a failure.
    static bool Transfer(TransferCall call, char* local, intptr_t remote, qsizetype size) {
        if (size == 0) return true;
        const iovec here{local, static_cast<size_t>(size)};
        const iovec there{reinterpret_cast<void*>(remote), static_cast<size_t>(size)};
        return call(getpid(), &here, 1, &there, 1, 0) == size;
    }
};

}  // namespace

ProcessMemory& CurrentProcess() {
    static OwnProcess process;
    return process;
}

}  // namespace platform
