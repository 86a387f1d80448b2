#pragma once

#include "compaction/cfb/Constants.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kelvamor::test {

// Small compound documents made with our own writer, so the suites need nothing from outside:
// a root with a class identifier, a storage, a regular stream (above the mini-stream cutoff) and
// two small ones, and a chosen number of free sectors appended after the content, which a
// compaction must drop again.
struct FixtureDocument {
    static constexpr cfb::Clsid ClassId = {0x20, 0x08, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};

    // The minimal file for the content; seed varies stream bytes and sizes a little.
    static std::vector<std::uint8_t> minimal(unsigned seed = 1);
    // The minimal file plus freeSectors unused 512-byte sectors, still valid for every reader.
    static std::vector<std::uint8_t> withFreeSectors(unsigned freeSectors, unsigned seed = 1);
    // The same content with a WordDocument stream of streamBytes and as many free sectors as the
    // FAT's last sector can describe (at least one: not every size allows one), for compactions
    // that take a while.
    static std::vector<std::uint8_t> large(std::size_t streamBytes, unsigned seed = 1);
    // large() with its regular sectors cut into runs of 1 to 16 sectors laid out in shuffled order,
    // as in a document edited many times: the same content, every large stream's chain jumping
    // back and forth over the file.
    static std::vector<std::uint8_t> fragmented(std::size_t streamBytes, unsigned seed = 1);
};

std::vector<std::uint8_t> readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// A digest of bytes (64-bit FNV-1a), for tables of what a compaction makes, the same on every
// system and independent of the program's own hashing.
std::uint64_t digestOf(const std::vector<std::uint8_t>& bytes);

// Names in a folder (one level, sorted), to show that nothing was left behind.
std::vector<std::string> folderNames(const std::filesystem::path& folder);

} // namespace kelvamor::test
