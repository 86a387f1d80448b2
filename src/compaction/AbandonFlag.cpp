#include "compaction/AbandonFlag.h"

#include "compaction/cfb/CfbError.h"

namespace kelvamor {

namespace {

// Per thread, so that each worker of a parallel run sees the flag of the run it works for.
thread_local const std::atomic<bool>* installedFlag = nullptr;

} // namespace

ScopedAbandonFlag::ScopedAbandonFlag(const std::atomic<bool>* flag) : previous_(installedFlag) {
    installedFlag = flag;
}

ScopedAbandonFlag::~ScopedAbandonFlag() {
    installedFlag = previous_;
}

bool AbandonRequested() {
    return installedFlag && installedFlag->load(std::memory_order_relaxed);
}

void ThrowIfAbandoned() {
    if (AbandonRequested())
        throw cfb::CfbError(cfb::result::Fail, "Abandoned at the user's request");
}

} // namespace kelvamor
