#include "support/WholeFile.h"

#include "support/NativePath.h"
#include "support/ReadOnlyMode.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// The descriptor and name of the new file while it is being written; the destructor removes a
// file that never got its final name.
class TPendingFile {
public:
    TPendingFile(int descriptor, std::string name) : Descriptor(descriptor), Name(std::move(name)) {}
    ~TPendingFile() {
        if (Descriptor >= 0)
            ::close(Descriptor);
        if (!Name.empty())
            ::unlink(Name.c_str());
    }
    TPendingFile(const TPendingFile&) = delete;
    TPendingFile& operator=(const TPendingFile&) = delete;

    bool WriteAll(std::span<const std::uint8_t> bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t written = ::write(Descriptor, bytes.data() + done, bytes.size() - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            done += static_cast<std::size_t>(written);
        }
        return true;
    }
    // Data on the disk and the descriptor closed; a failing close can be the first sign of a
    // write that did not make it (network file systems), so it counts.
    bool SyncAndClose() {
        const bool synced = ::fsync(Descriptor) == 0;
        const bool closed = ::close(Descriptor) == 0;
        Descriptor = -1;
        return synced && closed;
    }
    bool RenameTo(const std::string& target) {
        if (::rename(Name.c_str(), target.c_str()) != 0)
            return false;
        Name.clear();
        return true;
    }

    int Descriptor;
    std::string Name;
};

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a name finally leads to, so that replacing a linked settings file replaces the file
// and keeps the link.
std::string ResolveTarget(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return path; // a dangling link: the link itself is replaced
    std::string result(resolved);
    std::free(resolved);
    return result;
}

} // namespace

bool WriteWholeFileAtomically(const std::u16string& path, std::span<const std::uint8_t> bytes) {
    const std::string target = ResolveTarget(ToNativePath(path));
    if (target.empty())
        return false;

    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // A rename needs no write permission on the file itself; a settings file the user made
    // read-only stays as it is, as it would where the file is rewritten in place.
    if (replacing && IsReadOnlyMode(old.st_mode))
        return false;

    std::random_device entropy;
    std::unique_ptr<TPendingFile> pending;
    for (int attempt = 0; attempt < 16 && !pending; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(entropy()));
        std::string name = target + suffix;
        // 0666 lets the umask decide, as for any new file of the user's; O_EXCL keeps a file or
        // link planted under that name from being written through.
        const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0)
            pending = std::make_unique<TPendingFile>(descriptor, std::move(name));
        else if (errno != EEXIST)
            return false;
    }
    if (!pending)
        return false;

    if (replacing)
        ::fchmod(pending->Descriptor, old.st_mode & 07777);

    if (!pending->WriteAll(bytes) || !pending->SyncAndClose() || !pending->RenameTo(target))
        return false;

    // Make the new name itself durable; the data is already safe, so a folder that cannot be
    // flushed is no failure.
    const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace kelvamor
