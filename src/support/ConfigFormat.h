#pragma once

#include "support/ConfigKeyList.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kelvamor {

// The settings file's byte format: this 20-byte header, then one record per entry in key order:
// key length (1 byte), key, type code (kind + 1), value. Integers are little-endian.
inline constexpr std::string_view ConfigFileHeader{"Configuration file\r\n"};
// Longest 8-bit or UTF-16 string a record can hold; its length field is 16 bits.
inline constexpr std::size_t MaxConfigStringLength = 65535;

// Reads the records of a settings file into params (normally empty). A record for a key that is
// already there overwrites that entry, changing its kind if needed. Reading stops without error at
// a wrong header, at a type code outside 1 to 6 and at a record cut off by the end of the data,
// which is dropped; the records before it stay. Returns the number of records stored.
std::size_t DecodeConfigFile(std::span<const std::uint8_t> bytes, TConfigKeyList& params);

// The whole file for params. Strings longer than a record can hold are written as their first
// 65535 units.
std::vector<std::uint8_t> EncodeConfigFile(const TConfigKeyList& params);

} // namespace kelvamor
