/*
 * Keeps one process-wide slot for each kind of test hook, each a function-local static reached
 * through its own accessor. Each Scoped class moves the slot's current value into its previous_
 * member and installs its own, then puts previous_ back on destruction, so nested scopes must end
 * in reverse order of creation. The notify and alter functions call the installed hook only when
 * one is set, so with none installed they do nothing.
 */
#include "compaction/FileAccessHooks.h"

namespace kelvamor {

namespace {

// Built on first call; the language makes that first construction thread-safe, so readers on
// several threads see one slot.
FileAccessHooks& installed() {
    static FileAccessHooks hooks;
    return hooks;
}

ScopedWriteAlteration::Alteration& installedAlteration() {
    static ScopedWriteAlteration::Alteration alteration;
    return alteration;
}

ScopedSwapHook::Hook& installedSwapHook() {
    static ScopedSwapHook::Hook hook;
    return hook;
}

ScopedReadHook::Hook& installedReadHook() {
    static ScopedReadHook::Hook hook;
    return hook;
}

ScopedFlushHook::Hook& installedFlushHook() {
    static ScopedFlushHook::Hook hook;
    return hook;
}

} // namespace

// previous_ takes the slot's value before the body runs, so the hook being replaced is kept and
// restored by the destructor.
ScopedReadHook::ScopedReadHook(Hook hook) : previous_(std::move(installedReadHook())) {
    installedReadHook() = std::move(hook);
}

ScopedReadHook::~ScopedReadHook() {
    installedReadHook() = std::move(previous_);
}

ScopedFlushHook::ScopedFlushHook(Hook hook) : previous_(std::move(installedFlushHook())) {
    installedFlushHook() = std::move(hook);
}

ScopedFlushHook::~ScopedFlushHook() {
    installedFlushHook() = std::move(previous_);
}

ScopedSwapHook::ScopedSwapHook(Hook hook) : previous_(std::move(installedSwapHook())) {
    installedSwapHook() = std::move(hook);
}

ScopedSwapHook::~ScopedSwapHook() {
    installedSwapHook() = std::move(previous_);
}

ScopedWriteAlteration::ScopedWriteAlteration(Alteration alteration) : previous_(std::move(installedAlteration())) {
    installedAlteration() = std::move(alteration);
}

ScopedWriteAlteration::~ScopedWriteAlteration() {
    installedAlteration() = std::move(previous_);
}

ScopedFileAccessHooks::ScopedFileAccessHooks(FileAccessHooks hooks) : previous_(std::move(installed())) {
    installed() = std::move(hooks);
}

ScopedFileAccessHooks::~ScopedFileAccessHooks() {
    installed() = std::move(previous_);
}

void notifyFileOpened(const std::u16string& name) {
    if (installed().opened)
        installed().opened(name);
}

void notifyDeviceWrite(const DeviceWrite& write) {
    if (installed().written)
        installed().written(write);
}

void notifyDeviceRead(const DeviceRead& read) {
    if (installedReadHook())
        installedReadHook()(read);
}

void notifyBeforeSwap(const std::u16string& name) {
    if (installedSwapHook())
        installedSwapHook()(name);
}

// Lets makeDurable skip building the list of names when no hook would receive it.
bool flushHookInstalled() {
    return static_cast<bool>(installedFlushHook());
}

void notifyBeforeFlush(const std::vector<std::u16string>& documents) {
    if (installedFlushHook())
        installedFlushHook()(documents);
}

bool writeAlterationInstalled() {
    return static_cast<bool>(installedAlteration());
}

// bytes is passed on as a span, so the hook can change the bytes but not their number.
void alterDeviceWrite(const DeviceWrite& write, std::vector<std::uint8_t>& bytes) {
    if (installedAlteration())
        installedAlteration()(write, bytes);
}

} // namespace kelvamor
