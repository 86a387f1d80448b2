#pragma once

#include "runtime/Exception.h"

namespace kelvamor {

// An operation that the control's state does not allow, such as a range whose maximum lies below
// its minimum.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// A list operation on a control's items that the control refused (an index it does not have).
class EListError : public Exception {
public:
    using Exception::Exception;
};

} // namespace kelvamor
