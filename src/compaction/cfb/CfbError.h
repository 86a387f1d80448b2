#pragma once

#include "compaction/cfb/ResultCode.h"

#include <stdexcept>
#include <string>

namespace kelvamor::cfb {

// The engine's one exception: a result code (what kind of failure) and a text that names the
// structure and the numbers ("Malformed FAT (sector 12 pointed to twice)").
class CfbError : public std::runtime_error {
public:
    CfbError(HResult code, const std::string& detail) : std::runtime_error(detail), code_(code) {}
    HResult code() const noexcept { return code_; }

    static CfbError corrupt(const std::string& detail) { return {result::DocfileCorrupt, detail}; }
    static CfbError invalidHeader(const std::string& detail) { return {result::InvalidHeader, detail}; }

private:
    HResult code_;
};

} // namespace kelvamor::cfb
