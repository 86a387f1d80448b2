/*
 * Holds three process-wide test settings (replacement features, a before-rename hook, a fault
 * hook), each in a function-local static. A scoped object saves the setting it finds, installs its
 * own, and puts the saved one back when destroyed, so nested scopes must end in reverse order.
 * NotifyBeforeRename and InjectedFault consult whatever is installed at the moment of the call.
 */
#include "support/ReplacementTestSeams.h"

namespace kelvamor {

namespace {

// A function-local static is built on first use, so a call during another file's static
// initialisation still finds it constructed.
ReplacementFeatures& installedFeatures() {
    static ReplacementFeatures features;
    return features;
}

ScopedBeforeRenameHook::Hook& installedRenameHook() {
    static ScopedBeforeRenameHook::Hook hook;
    return hook;
}

} // namespace

const ReplacementFeatures& UsedReplacementFeatures() {
    return installedFeatures();
}

ScopedReplacementFeatures::ScopedReplacementFeatures(ReplacementFeatures features) : previous_(installedFeatures()) {
    installedFeatures() = features;
}

ScopedReplacementFeatures::~ScopedReplacementFeatures() {
    installedFeatures() = previous_;
}

// The previous hook is moved out, not copied; the destructor moves it back.
ScopedBeforeRenameHook::ScopedBeforeRenameHook(Hook hook) : previous_(std::move(installedRenameHook())) {
    installedRenameHook() = std::move(hook);
}

ScopedBeforeRenameHook::~ScopedBeforeRenameHook() {
    installedRenameHook() = std::move(previous_);
}

void NotifyBeforeRename(const std::filesystem::path& target) {
    if (installedRenameHook())
        installedRenameHook()(target);
}

} // namespace kelvamor

namespace kelvamor {

namespace {

ScopedReplacementFault::Fault& installedFault() {
    static ScopedReplacementFault::Fault fault;
    return fault;
}

} // namespace

ScopedReplacementFault::ScopedReplacementFault(Fault fault) : previous_(std::move(installedFault())) {
    installedFault() = std::move(fault);
}

ScopedReplacementFault::~ScopedReplacementFault() {
    installedFault() = std::move(previous_);
}

// With no fault installed this gives 0, so the step runs unchanged.
int InjectedFault(ReplacementStep step, const std::filesystem::path& target) {
    return installedFault() ? installedFault()(step, target) : 0;
}

} // namespace kelvamor
