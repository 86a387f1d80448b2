#include "support/WholeFile.h"

#include "support/FileError.h"
#include "support/NativePath.h"
#include "support/ReplacementFile.h"

#include <array>

namespace kelvamor {

TWholeFileRead ReadWholeFile(TFileHandle& file, std::string& bytes, std::size_t limit) {
    bytes.clear();
    std::array<char, 64 * 1024> chunk;
    for (;;) {
        const std::int64_t got = file.read(chunk.data(), chunk.size());
        if (got < 0)
            return TWholeFileRead::ReadFailed;
        if (got == 0)
            return TWholeFileRead::Done;
        if (bytes.size() + static_cast<std::size_t>(got) > limit)
            return TWholeFileRead::TooLarge;
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
    }
}

bool WriteWholeFileAtomically(const std::u16string& path, std::span<const std::uint8_t> bytes) {
    // The documents' replacement does exactly this job: new content aside, flushed, then renamed
    // over the old file, which keeps its permissions and links and is left alone when read-only.
    try {
        ReplacementFile replacement(ToFilesystemPath(path));
        replacement.writeAt(0, bytes);
        replacement.commit();
        return true;
    } catch (const EFileError&) {
        return false; // nothing changed and nothing left behind: the caller keeps its settings
    }
}

} // namespace kelvamor
