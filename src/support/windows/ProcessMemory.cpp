#include "support/ProcessMemory.h"

namespace kelvamor {

// Windows' heap keeps freed blocks for reuse by itself.
void KeepFreedMemoryForReuse() noexcept {}

} // namespace kelvamor
