/*
 * Finds which other processes hold given regular files open by walking the numeric entries of
 * /proc and each process's fd listing, matching device and inode against the wanted set. For each
 * file, the first process found is recorded with its number and its name from comm; holderOf looks
 * that record up and gives null for a file no one was seen holding.
 */
#include "support/OpenFileHolders.h"

#include <cctype>
#include <fstream>
#include <memory>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvamor {

namespace {

// True only for a non-empty, all-digit name, the form of process numbers in /proc and of
// descriptor numbers in an fd listing.
bool isNumber(const char* name) {
    if (*name == '\0')
        return false;
    for (; *name != '\0'; ++name)
        if (!std::isdigit(static_cast<unsigned char>(*name)))
            return false;
    return true;
}

std::unique_ptr<DIR, int (*)(DIR*)> openListing(const std::string& path) {
    return {::opendir(path.c_str()), ::closedir};
}

// The first line of the process's comm file; empty when that process has ended or its file cannot
// be read.
std::string programOf(const std::string& process) {
    std::ifstream comm("/proc/" + process + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

} // namespace

OpenFileHolders OpenFileHolders::find(const std::vector<FileKey>& files) {
    OpenFileHolders holders;
    const std::set<FileKey> wanted(files.begin(), files.end());
    if (wanted.empty())
        return holders;
    const auto processes = openListing("/proc");
    if (!processes)
        return holders;
    // The program's own process is skipped, so its own descriptors never make it a holder.
    const std::string self = std::to_string(::getpid());
    while (const dirent* process = ::readdir(processes.get())) {
        if (!isNumber(process->d_name) || process->d_name == self)
            continue;
        const std::string descriptors = std::string("/proc/") + process->d_name + "/fd";
        // Another user's process cannot be looked into (EACCES) unless this is the superuser.
        const auto listing = openListing(descriptors);
        if (!listing)
            continue;
        while (const dirent* descriptor = ::readdir(listing.get())) {
            if (!isNumber(descriptor->d_name))
                continue;
            struct stat info {};
            // Follows the descriptor to the file it holds open, wherever its name went; looked up
            // in the listing already open, not from /proc again for each descriptor.
            if (::fstatat(::dirfd(listing.get()), descriptor->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode))
                continue;
            const FileKey key(static_cast<std::uint64_t>(info.st_dev), 0, static_cast<std::uint64_t>(info.st_ino));
            // Only the first holder seen for a file is kept; later processes holding it do not
            // replace it.
            if (wanted.count(key) != 0 && holders.held_.count(key) == 0)
                holders.held_[key] = {std::stoll(process->d_name), programOf(process->d_name)};
        }
    }
    return holders;
}

const OpenFileHolders::Holder* OpenFileHolders::holderOf(const FileKey& file) const {
    const auto found = held_.find(file);
    return found == held_.end() ? nullptr : &found->second;
}

} // namespace kelvamor
