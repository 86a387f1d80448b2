#include "support/ProcessMemory.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kelvamor {

void KeepFreedMemoryForReuse() noexcept {
#if defined(__GLIBC__)
    // Advice only: where it is refused, memory is handed back as before.
    ::mallopt(M_TRIM_THRESHOLD, 8 << 20);
#endif
}

} // namespace kelvamor
