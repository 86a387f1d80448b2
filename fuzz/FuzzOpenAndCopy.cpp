// libFuzzer target for the compound-file engine: any bytes either fail to open with a CfbError or
// open, read every stream to its end, copy into a new file, and that copy passes the strict
// reader with the same content. Anything else (a crash, a hang, another exception, a copy that
// differs or breaks a format rule) is a finding.
#include "compaction/cfb/ByteDevice.h"
#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/CompoundFile.h"
#include "compaction/cfb/CompoundFileReader.h"
#include "compaction/cfb/EntryName.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace kelvamor::cfb;

namespace {

// Content of a tree as one string: names, types, sizes, attributes and a hash of every stream's
// bytes; children sorted by their own descriptions, since a copy may order siblings whose names
// the name order cannot tell apart differently. The root's name is not content: a copy always
// names it "Root Entry".
std::string describe(CompoundFileReader& reader, const TreeNode& node) {
    std::string out;
    if (node.type != ObjectType::Root)
        out += std::string(reinterpret_cast<const char*>(node.name.data()), node.name.size() * 2);
    out += '|' + std::to_string(static_cast<int>(node.type)) + '|' + std::to_string(node.stateBits) + '|' +
           std::to_string(node.creationTime) + '|' + std::to_string(node.modifiedTime) + '|' +
           std::string(node.clsid.begin(), node.clsid.end());
    if (node.type == ObjectType::Stream) {
        std::uint64_t hash = 1469598103934665603ull, total = 0;
        std::array<std::uint8_t, 700> buffer; // odd size: pieces end mid-sector
        auto stream = reader.openStream(node);
        for (std::size_t n; (n = stream->read(buffer)) > 0;) {
            total += n;
            for (std::size_t i = 0; i < n; ++i)
                hash = (hash ^ buffer[i]) * 1099511628211ull;
        }
        if (total != node.size)
            std::abort(); // a validated stream must deliver exactly its size
        out += '|' + std::to_string(total) + '|' + std::to_string(hash);
    }
    std::vector<std::string> children;
    for (const TreeNode& child : node.children)
        children.push_back(describe(reader, child));
    std::sort(children.begin(), children.end());
    out += '{';
    for (const std::string& child : children)
        out += std::to_string(child.size()) + ':' + child;
    out += '}';
    return out;
}

// Sibling names that the name order cannot tell apart: olefile and our permissive reader accept
// them, the copy keeps them, and only the strict reader refuses them.
bool hasEqualSiblingNames(const TreeNode& node) {
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        for (std::size_t j = i + 1; j < node.children.size(); ++j)
            if (compareEntryNames(node.children[i].name, node.children[j].name) == 0)
                return true;
        if (hasEqualSiblingNames(node.children[i]))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string original;
    bool equalNames = false;
    try {
        MemoryDevice device(std::vector<std::uint8_t>(data, data + size));
        CompoundFileReader reader(device);
        original = describe(reader, reader.root());
        equalNames = hasEqualSiblingNames(reader.root());
    } catch (const CfbError&) {
        return 0; // refused cleanly
    }

    std::vector<std::uint8_t> copied;
    try {
        auto source = CompoundFile::open(std::make_unique<MemoryDevice>(std::vector<std::uint8_t>(data, data + size)));
        auto destination = CompoundFile::create(std::make_unique<MemoryDevice>());
        source->copyTo(*destination);
        destination->close();
        copied = static_cast<MemoryDevice&>(destination->device()).bytes();
    } catch (const CfbError& e) {
        // The writer refuses content the format cannot hold (an empty or overlong name); a
        // readable source must not fail for any other reason.
        if (e.code() != result::InvalidName)
            std::abort();
        return 0;
    }

    try {
        MemoryDevice device(std::move(copied));
        CompoundFileReader reader(device, equalNames ? Validation::Permissive : Validation::Strict);
        if (describe(reader, reader.root()) != original)
            std::abort();
    } catch (const CfbError&) {
        std::abort(); // our own writer's output breaks a format rule
    }
    return 0;
}
