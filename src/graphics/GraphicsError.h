#pragma once

#include "runtime/Exception.h"

namespace kelvamor {

// Failures of the graphics layer: an image that cannot be read, a missing image resource.
class EGraphicsError : public Exception {
public:
    using Exception::Exception;
};

// A request the image cannot carry out: a bit count or pixel format it does not know, a quantizer
// asked for more than 8 bits per component.
class EInvalidGraphicOperation : public EGraphicsError {
public:
    using EGraphicsError::EGraphicsError;
};

} // namespace kelvamor
