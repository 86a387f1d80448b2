// libFuzzer target for the settings-file parser: any bytes must decode without reading past the
// end, and whatever decodes must survive a write and a second read unchanged.
#include "support/ConfigFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

using namespace kelvamor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TConfigKeyList first;
    const std::size_t stored = DecodeConfigFile(std::span<const std::uint8_t>(data, size), first);
    if (first.Count() > stored)
        std::abort();

    const std::vector<std::uint8_t> written = EncodeConfigFile(first);
    TConfigKeyList second;
    const std::size_t reread = DecodeConfigFile(written, second);
    if (reread != first.Count() || second.Count() != first.Count())
        std::abort();
    if (EncodeConfigFile(second) != written)
        std::abort();
    return 0;
}
