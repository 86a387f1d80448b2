/*
 * Provides the test folder and whole-file helpers. TempDir makes a private folder with a random
 * name under the system's temporary directory and removes it with everything inside when
 * destroyed. The read and write helpers throw std::runtime_error when the stream fails. sharedDir
 * finds a shared folder from the environment first, then from a path fixed at build time.
 */
#include "testsupport/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace kelvamor::test {

// A new folder of a random name, only the owner's (as mkdtemp makes it, on every system).
TempDir::TempDir() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    // create_directory returns false when the name already exists, so a collision just draws
    // another name. After 100 collisions the constructor gives up and throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "kelvamor-test-%08x", static_cast<unsigned>(random()));
        const std::filesystem::path candidate = base / name;
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            // Replaces the folder's permissions with owner_all alone, so group and others get
            // none.
            std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder in " + base.string());
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests may leave read-only files and folders behind; make them removable first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Links are skipped so that permissions are never added to a target outside the folder.
        if (!it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

std::string readFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

void overwriteFileBytes(const std::filesystem::path& file, std::uint64_t offset, const std::string& bytes) {
    // Opening for both input and output keeps the existing bytes and fails when the file does not
    // exist. Only the given range is overwritten.
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    if (!out)
        throw std::runtime_error("cannot open " + file.string() + " for writing");
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
}

void appendFileBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        throw std::runtime_error("cannot append to " + file.string());
}

std::filesystem::path sharedDir() {
    // A set variable decides on its own. If its folder is missing, the result is an empty path,
    // and the built-in path is never tried.
    if (const char* env = std::getenv("KELVAMOR_SHARED_DIR"))
        return std::filesystem::exists(env) ? std::filesystem::path(env) : std::filesystem::path();
#ifdef KELVAMOR_SHARED_DIR
    std::error_code ec;
    const auto dir = std::filesystem::canonical(KELVAMOR_SHARED_DIR, ec);
    // The built-in folder counts only when it resolves and holds a "corpus" entry.
    if (!ec && std::filesystem::exists(dir / "corpus"))
        return dir;
#endif
    return {};
}

bool linuxCheckersRun() {
#ifdef _WIN32
    return false;
#else
    // The checkers are run only where /usr/bin/python3 exists.
    return std::filesystem::exists("/usr/bin/python3");
#endif
}

} // namespace kelvamor::test
