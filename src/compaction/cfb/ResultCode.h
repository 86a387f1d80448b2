#pragma once

#include <cstdint>
#include <string_view>

// 32-bit result codes in the HRESULT layout (severity bit, facility, code), with the values the
// structured-storage world uses, so that callers can test and show them like the system's own.
namespace kelvamor::cfb {

using HResult = std::int32_t;

namespace result {
inline constexpr HResult Ok = 0;                                                // S_OK
inline constexpr HResult False = 1;                                             // S_FALSE: exists, not a compound file
inline constexpr HResult Fail = static_cast<HResult>(0x80004005u);              // E_FAIL
inline constexpr HResult OutOfMemory = static_cast<HResult>(0x8007000Eu);       // E_OUTOFMEMORY
inline constexpr HResult InvalidFunction = static_cast<HResult>(0x80030001u);   // STG_E_INVALIDFUNCTION
inline constexpr HResult FileNotFound = static_cast<HResult>(0x80030002u);      // STG_E_FILENOTFOUND
inline constexpr HResult PathNotFound = static_cast<HResult>(0x80030003u);      // STG_E_PATHNOTFOUND
inline constexpr HResult AccessDenied = static_cast<HResult>(0x80030005u);      // STG_E_ACCESSDENIED
inline constexpr HResult WriteFault = static_cast<HResult>(0x8003001Du);        // STG_E_WRITEFAULT
inline constexpr HResult ReadFault = static_cast<HResult>(0x8003001Eu);         // STG_E_READFAULT
inline constexpr HResult ShareViolation = static_cast<HResult>(0x80030020u);    // STG_E_SHAREVIOLATION
inline constexpr HResult LockViolation = static_cast<HResult>(0x80030021u);     // STG_E_LOCKVIOLATION
inline constexpr HResult FileAlreadyExists = static_cast<HResult>(0x80030050u); // STG_E_FILEALREADYEXISTS
inline constexpr HResult DiskFull = static_cast<HResult>(0x80030070u);          // STG_E_MEDIUMFULL
inline constexpr HResult InvalidHeader = static_cast<HResult>(0x800300FBu);     // STG_E_INVALIDHEADER
inline constexpr HResult InvalidName = static_cast<HResult>(0x800300FCu);       // STG_E_INVALIDNAME
inline constexpr HResult NotCurrent = static_cast<HResult>(0x80030101u);        // STG_E_NOTCURRENT
inline constexpr HResult DocfileCorrupt = static_cast<HResult>(0x80030109u);    // STG_E_DOCFILECORRUPT
inline constexpr HResult InvalidOwner = static_cast<HResult>(0x8007051Bu);      // ERROR_INVALID_OWNER
} // namespace result

inline constexpr bool failed(HResult code) {
    return code < 0;
}

// Our own message text for a result code (English, no trailing full stop); empty for an unknown code.
std::string_view resultText(HResult code);

} // namespace kelvamor::cfb
