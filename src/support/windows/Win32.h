#pragma once

// The Win32 API for the Windows side of the layer, in its UTF-16 forms (UNICODE, lean headers and no
// min/max macros: see support/CMakeLists.txt). Include it after the layer's own headers: <windows.h>
// defines GENERIC_READ, ERROR_*, FILE_ATTRIBUTE_*, DRIVE_*, MB_*, CP_* and the like as macros, which
// would take the place of the layer's constants of those names (they have the same values).
#include <windows.h>
