/*
 * Appends a whole input to a string: standard input for the name "-", otherwise the named file;
 * PlainTextLines changes nothing.
 */
#include "support/InputBytes.h"

#include "support/posix/FileDescriptor.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace kelvamor {

namespace {

bool readAll(int descriptor, std::string& bytes) {
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        // A count of zero is end of input; EINTR retries, and any other error gives false with the
        // earlier bytes already appended.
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

bool ReadAllInput(const std::string& file, std::string& bytes) {
    if (file == "-")
        return readAll(STDIN_FILENO, bytes);
    const FileDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC), file);
    return descriptor.isOpen() && readAll(descriptor.get(), bytes);
}

void PlainTextLines(std::string&) {}

} // namespace kelvamor
