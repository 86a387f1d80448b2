/*
 * Builds a text listing of a compound file's tree as the reader sees it, so it can be compared
 * line by line with what tree_oracle.py prints through runOracle. dumpNode walks the tree depth
 * first, hashing each stream in chunks of bufferSize bytes and adding one pipe-separated line per
 * element. dumpTree then sorts the lines, so the result does not depend on the order in which the
 * reader returns children.
 */
#include "compaction/cfb/TreeDump.h"

#include "compaction/cfb/Sha256.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace kelvamor::test {

namespace {

// Each UTF-16 unit becomes four lowercase hex digits, so u"Ab" gives "00410062". A surrogate pair
// stays as two units, and the 5-byte buffer holds four digits plus the terminator.
std::string hexName(const std::u16string& name) {
    std::string out;
    char unit[5];
    for (const char16_t c : name) {
        std::snprintf(unit, sizeof unit, "%04x", static_cast<unsigned>(c));
        out += unit;
    }
    return out;
}

std::string hexBytes(const cfb::Clsid& clsid) {
    std::string out;
    char byte[3];
    for (const std::uint8_t b : clsid) {
        std::snprintf(byte, sizeof byte, "%02x", b);
        out += byte;
    }
    return out;
}

void dumpNode(cfb::CompoundFileReader& reader, const cfb::TreeNode& node, const std::string& path,
              std::size_t bufferSize, std::vector<std::string>& lines) {
    // Storages keep size 0 and digest "-", and the root is the same except that its kind is
    // changed to "root".
    std::string kind = "storage", digest = "-";
    std::uint64_t size = 0;
    if (node.type == cfb::ObjectType::Root) {
        kind = "root";
    } else if (node.type == cfb::ObjectType::Stream) {
        kind = "stream";
        Sha256 sha;
        std::vector<std::uint8_t> buffer(bufferSize);
        auto stream = reader.openStream(node);
        // The reported size is the sum of what read returned until it gave 0, not node.size, so a
        // stream that reads short shows up in the line.
        for (std::size_t n; (n = stream->read(buffer)) > 0;) {
            sha.update(std::span<const std::uint8_t>(buffer.data(), n));
            size += n;
        }
        digest = sha.hexDigest();
    }
    // The root's path is empty and prints as "/". Children append "/" and their hex name, so a
    // child named "A" under the root is "/0041".
    lines.push_back((path.empty() ? "/" : path) + "|" + kind + "|" + std::to_string(size) + "|" + digest + "|" +
                    hexBytes(node.clsid) + "|" + std::to_string(node.stateBits) + "|" +
                    std::to_string(node.creationTime) + "|" + std::to_string(node.modifiedTime));
    for (const cfb::TreeNode& child : node.children)
        dumpNode(reader, child, path + "/" + hexName(child.name), bufferSize, lines);
}

} // namespace

std::string dumpTree(cfb::CompoundFileReader& reader, std::size_t bufferSize) {
    std::vector<std::string> lines;
    dumpNode(reader, reader.root(), "", bufferSize, lines);
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

std::string runOracle(const std::string& arguments, bool& ok) {
    const std::string command =
        "/usr/bin/python3 " KELVAMOR_SOURCE_DIR "/tests/compaction/cfb/tree_oracle.py " + arguments + " 2>&1";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ok = false;
        return "cannot run " + command;
    }
    std::array<char, 4096> buffer;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        out.append(buffer.data(), n);
    // The 2>&1 in the command merges the script's error output into out. Only a zero status from
    // pclose counts as success.
    ok = pclose(pipe) == 0;
    return out;
}

} // namespace kelvamor::test
