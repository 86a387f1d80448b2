#include "compaction/FileAccessHooks.h"

namespace kelvamor {

namespace {

FileAccessHooks& installed() {
    static FileAccessHooks hooks;
    return hooks;
}

} // namespace

ScopedFileAccessHooks::ScopedFileAccessHooks(FileAccessHooks hooks) : previous_(std::move(installed())) {
    installed() = std::move(hooks);
}

ScopedFileAccessHooks::~ScopedFileAccessHooks() { installed() = std::move(previous_); }

void notifyFileOpened(const std::u16string& name) {
    if (installed().opened)
        installed().opened(name);
}

void notifyDeviceWrite(const DeviceWrite& write) {
    if (installed().written)
        installed().written(write);
}

} // namespace kelvamor
