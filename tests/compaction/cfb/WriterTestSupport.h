#pragma once

#include "compaction/cfb/ByteDevice.h"
#include "compaction/cfb/StorageTree.h"
#include "testsupport/Command.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Helpers of the writer's suites: made-up storage trees whose stream bytes follow from each
// stream's id, and the external checkers run on written files.
namespace kelvamor::test {

// Stream bytes are a function of (sourceEntry, offset), so any reader's bytes can be checked
// without keeping them.
std::uint8_t patternByte(cfb::EntryId id, std::uint64_t offset);

class PatternSource : public cfb::StreamSource {
public:
    std::unique_ptr<cfb::StreamReader> openStream(const cfb::TreeNode& stream) override;
};

// Reports every byte as read without touching the buffer: a stream of any size at no cost.
class UntouchedSource : public cfb::StreamSource {
public:
    std::unique_ptr<cfb::StreamReader> openStream(const cfb::TreeNode& stream) override;
};

struct RandomTreeOptions {
    std::uint64_t seed = 1;
    std::size_t elements = 100; // storages and streams below the root
    std::size_t maxDepth = 4;
    std::uint64_t maxStreamSize = 20000;
};

// A random tree: names of 1..31 units (ASCII and other scripts, unique per storage under the
// name order), class ids, state bits, times; every node's sourceEntry is unique.
cfb::TreeNode makeRandomTree(const RandomTreeOptions& options);

// A root holding the given streams (named "S0", "S1", ...) with the given sizes.
cfb::TreeNode makeFlatTree(const std::vector<std::uint64_t>& streamSizes);

// The logical content must match: names, types, sizes, class ids, state bits, times (children
// compared as sets by name); stream bytes are compared against the pattern when the actual side
// is readable through `actualSource`.
void expectSameTree(const cfb::TreeNode& expected, const cfb::TreeNode& actual);
void expectPatternBytes(const cfb::TreeNode& expectedTree, const cfb::TreeNode& actualTree,
                        cfb::StreamSource& actualSource);
// Stream bytes of two readable trees must be equal.
void expectSameBytes(const cfb::TreeNode& a, cfb::StreamSource& aSource, const cfb::TreeNode& b,
                     cfb::StreamSource& bSource);

std::vector<std::uint8_t> toBytes(const std::string& s);
void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// The shared checkers, or nothing when ../shared is absent.
std::optional<std::filesystem::path> sharedTool(const std::string& name);
std::string quoted(const std::filesystem::path& path);
// cfbmin's min-v3 and min-v4 of a file.
std::pair<std::uint64_t, std::uint64_t> cfbminSizes(const std::filesystem::path& file);

} // namespace kelvamor::test
