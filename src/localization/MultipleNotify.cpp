#include "localization/MultipleNotify.h"

#include <algorithm>

namespace kelvamor {

namespace {

// Clears the busy flag when a notification ends, also when a listener throws, so that one
// failing window does not silence every later language change.
class BusyScope {
public:
    explicit BusyScope(bool& busy) : Busy(busy) { Busy = true; }
    ~BusyScope() { Busy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& Busy;
};

} // namespace

void TMultipleNotify::Add(TNotifyMethod method) {
    if (!method.IsAssigned())
        return;
    if (std::find(Items.begin(), Items.end(), method) != Items.end())
        return;
    Items.push_back(method);
}

void TMultipleNotify::Remove(TNotifyMethod method) {
    const auto found = std::find(Items.begin(), Items.end(), method);
    if (found != Items.end())
        Items.erase(found);
}

void TMultipleNotify::Notify(void* sender) {
    if (IsBusy)
        return;
    BusyScope busy(IsBusy);
    // Listeners may not add or remove listeners meanwhile; the count taken here and the index
    // check keep a misbehaving one from reading past the end.
    const std::size_t count = Items.size();
    for (std::size_t i = 0; i < count && i < Items.size(); ++i) {
        const TNotifyMethod method = Items[i];
        method(sender);
    }
}

} // namespace kelvamor
