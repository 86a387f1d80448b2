#pragma once

#include "runtime/Exception.h"

namespace kelvamor {

// A list operation on a control's items failed (an index the control does not have).
class EListError : public Exception {
  public:
    using Exception::Exception;
};

// A property value that cannot be combined with the control's other settings.
class EInvalidOperation : public Exception {
  public:
    using Exception::Exception;
};

} // namespace kelvamor
