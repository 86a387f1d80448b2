#include "cli/FileList.h"

#include "support/FileDescriptor.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace kelvamor {

std::vector<std::string> SplitFileList(std::string_view bytes, char separator) {
    std::vector<std::string> entries;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find(separator);
        const std::string_view entry = bytes.substr(0, end);
        if (!entry.empty())
            entries.emplace_back(entry);
        if (end == std::string_view::npos)
            break;
        bytes.remove_prefix(end + 1);
    }
    return entries;
}

namespace {

bool readAll(int descriptor, std::string& bytes) {
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count == 0)
            return true;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

} // namespace

bool ReadFileList(const std::string& file, char separator, std::vector<std::string>& entries) {
    std::string bytes;
    if (file == "-") {
        if (!readAll(STDIN_FILENO, bytes))
            return false;
    } else {
        const FileDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC), file);
        if (!descriptor.isOpen() || !readAll(descriptor.get(), bytes))
            return false;
    }
    std::vector<std::string> list = SplitFileList(bytes, separator);
    entries.insert(entries.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    return true;
}

} // namespace kelvamor
