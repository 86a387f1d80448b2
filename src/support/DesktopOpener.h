#pragma once

#include <string>

namespace kelvamor {

// Opens a web or mail link (or a document) with the desktop's own opener, which gets the target as
// one argument and never through a shell; a target that starts with "-" (which an opener would take
// for an option) is refused. True when the opener was started. The platform's part of
// WideShellExecute (DesktopServices.h), for the layer's own sources.
bool OpenWithDesktop(const std::u16string& target);

} // namespace kelvamor
