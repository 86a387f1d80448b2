/*
 * Builds storage trees for the writer tests and checks the files read back from them.
 * makeRandomTree and makeFlatTree describe trees whose streams carry sizes but no bytes.
 * PatternSource supplies each stream's bytes from patternByte on (sourceEntry, offset), and
 * UntouchedSource supplies only the sizes. expectSameTree compares metadata, expectPatternBytes
 * recomputes the pattern for each stream, and expectSameBytes compares two read trees. These three
 * pair children by name after sorting both sides the same way. sharedTool, quoted and cfbminSizes
 * run the external cfbmin checker and parse the two sizes it prints.
 */
#include "compaction/cfb/WriterTestSupport.h"

#include "compaction/cfb/EntryName.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace kelvamor::test {

using namespace cfb;

// The byte depends only on the id and the absolute offset, so chunk sizes never change the
// content. For id 1, offset 0 gives 101 and offset 1 gives 7+101=108; the sum is truncated to 8
// bits.
std::uint8_t patternByte(EntryId id, std::uint64_t offset) {
    return static_cast<std::uint8_t>(offset * 7 + (offset >> 9) * 13 + id * 101 + (offset >> 17));
}

namespace {

class PatternReader : public StreamReader {
public:
    PatternReader(EntryId id, std::uint64_t size) : id_(id), size_(size) {}
    std::size_t read(std::span<std::uint8_t> data) override {
        // n is the smaller of the buffer and the remaining bytes. Once position_ reaches size_, n
        // is 0, which marks the end of the stream.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(data.size(), size_ - position_));
        for (std::size_t i = 0; i < n; ++i)
            data[i] = patternByte(id_, position_ + i);
        position_ += n;
        return n;
    }

private:
    EntryId id_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
};

class UntouchedReader : public StreamReader {
public:
    explicit UntouchedReader(std::uint64_t size) : left_(size) {}
    // Only counts down: the caller's buffer keeps whatever it held, yet it is reported as filled.
    std::size_t read(std::span<std::uint8_t> data) override {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(data.size(), left_));
        left_ -= n;
        return n;
    }

private:
    std::uint64_t left_;
};

// Orders names by compareEntryNames, so two names that this function treats as equal count as a
// duplicate in the per-storage name sets.
struct NameLess {
    bool operator()(const std::u16string& a, const std::u16string& b) const { return compareEntryNames(a, b) < 0; }
};

// Sorts by raw UTF-16 unit order, not entry-name order; since both trees are sorted the same way,
// equal names line up. The pointers refer into node.children and stay valid only while that vector
// is unchanged.
std::vector<const TreeNode*> sortedChildren(const TreeNode& node) {
    std::vector<const TreeNode*> children;
    for (const TreeNode& c : node.children)
        children.push_back(&c);
    std::sort(children.begin(), children.end(), [](const TreeNode* a, const TreeNode* b) { return a->name < b->name; });
    return children;
}

std::string pathText(const std::string& parent, const TreeNode& node) {
    std::string text = parent + "/";
    for (char16_t u : node.name)
        text += u >= 0x20 && u < 0x7F ? static_cast<char>(u) : '?';
    return text;
}

// The buffer is sized from stream.size and is cut down to what was actually read if the reader
// ends early, so a short stream comes back as a shorter vector.
std::vector<std::uint8_t> readAll(StreamSource& source, const TreeNode& stream) {
    std::vector<std::uint8_t> bytes(stream.size);
    const auto reader = source.openStream(stream);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t n = reader->read(std::span<std::uint8_t>(bytes).subspan(done));
        if (n == 0)
            break;
        done += n;
    }
    bytes.resize(done);
    return bytes;
}

} // namespace

std::unique_ptr<StreamReader> PatternSource::openStream(const TreeNode& stream) {
    return std::make_unique<PatternReader>(stream.sourceEntry, stream.size);
}

std::unique_ptr<StreamReader> UntouchedSource::openStream(const TreeNode& stream) {
    return std::make_unique<UntouchedReader>(stream.size);
}

TreeNode makeRandomTree(const RandomTreeOptions& o) {
    std::mt19937_64 rng(o.seed);
    // Returns 0..n-1, or 0 when n is 0, so below(storages.size()) never divides by zero.
    auto below = [&](std::uint64_t n) { return n == 0 ? 0 : rng() % n; };
    static const std::u16string alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 _-."
                                           u"\u00e9\u00df\u00ff\u03a9\u03c9\u0436\u0416\u0131\u01c5\u1e9e\u2160\uff41";
    auto randomClsid = [&] {
        Clsid c{};
        for (auto& b : c)
            b = static_cast<std::uint8_t>(rng());
        return c;
    };

    // Nodes are kept flat with their parent's index, so references stay valid while the vector
    // grows. names holds the names already used under that node, to keep siblings unique.
    struct Flat {
        TreeNode node;
        std::size_t parent;
        std::size_t depth;
        std::set<std::u16string, NameLess> names;
    };
    std::vector<Flat> flat;
    TreeNode root;
    root.name = u"Root Entry";
    root.type = ObjectType::Root;
    root.clsid = randomClsid();
    root.stateBits = static_cast<std::uint32_t>(rng());
    root.creationTime = rng();
    root.modifiedTime = rng();
    root.sourceEntry = 0;
    flat.push_back({root, 0, 0, {}});
    // Indices of nodes that may take children, starting with the root at 0.
    std::vector<std::size_t> storages{0};

    for (std::size_t i = 0; i < o.elements; ++i) {
        const std::size_t parent = storages[below(storages.size())];
        TreeNode node;
        // sourceEntry equals the node's index in flat, with the root at 0, so every node gets a
        // distinct id.
        node.sourceEntry = static_cast<EntryId>(flat.size());
        // A storage is chosen one time in five, and only while the child's depth stays below
        // maxDepth. With maxDepth 4, a parent at depth 3 gives 4 < 4, which is false, so it can
        // take only streams.
        const bool storage = flat[parent].depth + 1 < o.maxDepth && below(5) == 0;
        node.type = storage ? ObjectType::Storage : ObjectType::Stream;
        do {
            node.name.clear();
            const std::size_t length = 1 + below(31);
            for (std::size_t k = 0; k < length; ++k)
                node.name.push_back(alphabet[below(below(4) == 0 ? alphabet.size() : 26)]);
        } while (!flat[parent].names.insert(node.name).second);
        if (storage) {
            node.clsid = below(2) ? randomClsid() : Clsid{};
            node.stateBits = static_cast<std::uint32_t>(rng());
        } else {
            // Stream sizes: one in ten is empty, one in ten is 4095..4097, four in ten are
            // 1..MiniStreamCutoff-1, and four in ten are 0..maxStreamSize.
            switch (below(10)) {
            case 0:
                node.size = 0;
                break;
            case 1:
                node.size = 4095 + below(3);
                break;
            case 2:
            case 3:
            case 4:
            case 5:
                node.size = 1 + below(MiniStreamCutoff - 1);
                break;
            default:
                node.size = below(o.maxStreamSize + 1);
                break;
            }
        }
        // Each time is 0 one time in three, otherwise a random value.
        node.creationTime = below(3) ? rng() : 0;
        node.modifiedTime = below(3) ? rng() : 0;
        flat.push_back({node, parent, flat[parent].depth + 1, {}});
        if (storage)
            storages.push_back(flat.size() - 1);
    }
    // Children are attached from the deepest node up, so every subtree is complete when it moves.
    for (std::size_t i = flat.size(); i-- > 1;)
        flat[flat[i].parent].node.children.push_back(std::move(flat[i].node));
    // Every child's index is higher than its parent's, so after the reverse pass index 0 holds the
    // whole tree.
    return std::move(flat[0].node);
}

// Streams get sourceEntry i+1, keeping 0 for the root, so each stream has a different pattern. The
// ASCII names are widened unit by unit.
TreeNode makeFlatTree(const std::vector<std::uint64_t>& streamSizes) {
    TreeNode root;
    root.name = u"Root Entry";
    root.type = ObjectType::Root;
    root.sourceEntry = 0;
    for (std::size_t i = 0; i < streamSizes.size(); ++i) {
        TreeNode s;
        const std::string name = "S" + std::to_string(i);
        s.name.assign(name.begin(), name.end());
        s.size = streamSizes[i];
        s.sourceEntry = static_cast<EntryId>(i + 1);
        root.children.push_back(std::move(s));
    }
    return root;
}

namespace {

// The root's name is not compared, and the expected side's type is replaced by Root there. Size is
// compared only for streams, because storages carry none.
void compareNodes(const TreeNode& e, const TreeNode& a, const std::string& path, bool isRoot) {
    SCOPED_TRACE(path);
    if (!isRoot) {
        EXPECT_TRUE(e.name == a.name);
    }
    EXPECT_EQ(isRoot ? ObjectType::Root : e.type, a.type);
    EXPECT_EQ(e.clsid, a.clsid);
    EXPECT_EQ(e.stateBits, a.stateBits);
    EXPECT_EQ(e.creationTime, a.creationTime);
    EXPECT_EQ(e.modifiedTime, a.modifiedTime);
    if (e.type == ObjectType::Stream) {
        EXPECT_EQ(e.size, a.size);
    }
    // On failure, ASSERT_EQ returns from this call, so the loop below never indexes past the
    // shorter child list.
    ASSERT_EQ(e.children.size(), a.children.size());
    const auto ec = sortedChildren(e);
    const auto ac = sortedChildren(a);
    for (std::size_t i = 0; i < ec.size(); ++i)
        compareNodes(*ec[i], *ac[i], pathText(path, *ec[i]), false);
}

// Calls f on each pair of streams and recurses into storages. Only a's type decides which is done,
// and a count mismatch stops this level.
void walkPairs(const TreeNode& a, const TreeNode& b, const std::function<void(const TreeNode&, const TreeNode&)>& f) {
    const auto ac = sortedChildren(a);
    const auto bc = sortedChildren(b);
    ASSERT_EQ(ac.size(), bc.size());
    for (std::size_t i = 0; i < ac.size(); ++i) {
        if (ac[i]->type == ObjectType::Stream)
            f(*ac[i], *bc[i]);
        else
            walkPairs(*ac[i], *bc[i], f);
    }
}

} // namespace

void expectSameTree(const TreeNode& expected, const TreeNode& actual) {
    compareNodes(expected, actual, "", true);
}

void expectPatternBytes(const TreeNode& expectedTree, const TreeNode& actualTree, StreamSource& actualSource) {
    walkPairs(expectedTree, actualTree, [&](const TreeNode& e, const TreeNode& a) {
        const std::vector<std::uint8_t> bytes = readAll(actualSource, a);
        // Bytes are checked against the expected side's sourceEntry and size. FAIL returns from
        // the lambda, so only the first differing byte of each stream is reported.
        ASSERT_EQ(bytes.size(), e.size);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] != patternByte(e.sourceEntry, i))
                FAIL() << "stream " << pathText("", e) << " differs at byte " << i;
    });
}

// Both streams are read fully into memory before they are compared.
void expectSameBytes(const TreeNode& a, StreamSource& aSource, const TreeNode& b, StreamSource& bSource) {
    walkPairs(a, b, [&](const TreeNode& x, const TreeNode& y) {
        EXPECT_TRUE(readAll(aSource, x) == readAll(bSource, y)) << pathText("", x);
    });
}

std::vector<std::uint8_t> toBytes(const std::string& s) {
    return {s.begin(), s.end()};
}

void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    writeFileBytes(file, std::string(bytes.begin(), bytes.end()));
}

// Gives nothing when there is no shared directory, when linuxCheckersRun is false, or when the
// named tool file does not exist.
std::optional<std::filesystem::path> sharedTool(const std::string& name) {
    const std::filesystem::path shared = sharedDir();
    if (shared.empty() || !linuxCheckersRun())
        return std::nullopt;
    const std::filesystem::path tool = shared / "tools" / name;
    if (!std::filesystem::exists(tool))
        return std::nullopt;
    return tool;
}

// Wraps the path in single quotes for a POSIX shell and turns each quote inside it into '\'' so
// a'b becomes 'a'\''b'.
std::string quoted(const std::filesystem::path& path) {
    std::string text = "'";
    for (char c : path.string())
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

namespace {

// A command's exit status and its standard output alone (runCommand adds its errors): what a
// checker prints to be read back.
int standardOutputOf(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = ::popen(command.c_str(), "r");
    // -1 when the command could not be started.
    if (!pipe)
        return -1;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = ::pclose(pipe);
#ifdef _WIN32
    return status; // the program's exit code
#else
    // -1 when the process did not exit normally, for example when a signal killed it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

} // namespace

// Reads whitespace-separated key and value pairs, ignoring unknown keys. A key that is absent
// leaves its size at 0, and reading stops at the first value that is not a number.
std::pair<std::uint64_t, std::uint64_t> cfbminSizes(const std::filesystem::path& file) {
    std::string out;
    const int rc = standardOutputOf("/usr/bin/python3 " + quoted(*sharedTool("cfbmin")) + " " + quoted(file), out);
    EXPECT_EQ(rc, 0) << out;
    std::istringstream in(out);
    std::string key;
    std::uint64_t v3 = 0, v4 = 0, value = 0;
    while (in >> key >> value) {
        if (key == "min-v3")
            v3 = value;
        else if (key == "min-v4")
            v4 = value;
    }
    return {v3, v4};
}

} // namespace kelvamor::test
