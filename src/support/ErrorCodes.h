#pragma once

#include <cstdint>

namespace kelvamor {

// Records the outcome of a call of this layer for WideLastError() (declared in WideFiles.h
// with the codes). For the layer's own sources.
void SetWideLastError(std::uint32_t error);

} // namespace kelvamor
