#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kelvamor {

// Which of the compaction's files a write goes to.
enum class DeviceRole { Document, Replacement, Temporary };

struct DeviceWrite {
    DeviceRole role;
    std::uint64_t offset;
    std::size_t size;
};
// A read of a document or of a new file, told before it happens, on the thread that reads.
using DeviceRead = DeviceWrite;

// Observation points for tests, and nothing else: every file the compaction layer opens by name
// and every write of its file devices pass through here. A hook that throws cfb::CfbError makes
// that open or write fail as the system would (disk full, write fault). Unset in the program.
struct FileAccessHooks {
    std::function<void(const std::u16string& name)> opened;
    std::function<void(const DeviceWrite& write)> written;
};

// Installs hooks for the lifetime of the object and restores the previous ones afterwards.
class ScopedFileAccessHooks {
public:
    explicit ScopedFileAccessHooks(FileAccessHooks hooks);
    ~ScopedFileAccessHooks();
    ScopedFileAccessHooks(const ScopedFileAccessHooks&) = delete;
    ScopedFileAccessHooks& operator=(const ScopedFileAccessHooks&) = delete;

private:
    FileAccessHooks previous_;
};

// For tests only, standing for a faulty writer: changes the bytes of writes to a new document
// before they reach the file, so that tests can show the read-back check catching a fault that
// no error reported. Installed for the lifetime of the object.
class ScopedWriteAlteration {
public:
    using Alteration = std::function<void(const DeviceWrite& write, std::span<std::uint8_t> bytes)>;
    explicit ScopedWriteAlteration(Alteration alteration);
    ~ScopedWriteAlteration();
    ScopedWriteAlteration(const ScopedWriteAlteration&) = delete;
    ScopedWriteAlteration& operator=(const ScopedWriteAlteration&) = delete;

private:
    Alteration previous_;
};

// For tests only, standing for another program: called with the document's name when its new file
// is complete and on disk, right before it is checked against the document and swapped in, the
// moment another program's change is hardest to see. Installed for the lifetime of the object.
class ScopedSwapHook {
public:
    using Hook = std::function<void(const std::u16string& name)>;
    explicit ScopedSwapHook(Hook hook);
    ~ScopedSwapHook();
    ScopedSwapHook(const ScopedSwapHook&) = delete;
    ScopedSwapHook& operator=(const ScopedSwapHook&) = delete;

private:
    Hook previous_;
};

// For tests only, watching the reads: called before every read of a held document or of a new
// file, on the thread that reads (the hashing reader of a copy and the read-back check's helper
// too), so it must be safe to call from several threads at once. A hook that throws cfb::CfbError
// makes that read fail as the system would. Installed for the lifetime of the object.
class ScopedReadHook {
public:
    using Hook = std::function<void(const DeviceRead& read)>;
    explicit ScopedReadHook(Hook hook);
    ~ScopedReadHook();
    ScopedReadHook(const ScopedReadHook&) = delete;
    ScopedReadHook& operator=(const ScopedReadHook&) = delete;

private:
    Hook previous_;
};

// For tests only, standing for a disk that fails: called before new files of pending replacements
// are made durable (see DocumentReplacement::makeDurable and MakeDurable), with the names of the documents
// whose new files the flush stands for: one when a single new file is flushed, several when their
// whole file system is flushed at once. A hook that throws cfb::CfbError makes that flush fail as
// the system would. Installed for the lifetime of the object.
class ScopedFlushHook {
public:
    using Hook = std::function<void(const std::vector<std::u16string>& documents)>;
    explicit ScopedFlushHook(Hook hook);
    ~ScopedFlushHook();
    ScopedFlushHook(const ScopedFlushHook&) = delete;
    ScopedFlushHook& operator=(const ScopedFlushHook&) = delete;

private:
    Hook previous_;
};

void notifyFileOpened(const std::u16string& name);
void notifyDeviceWrite(const DeviceWrite& write);
void notifyDeviceRead(const DeviceRead& read);
void notifyBeforeSwap(const std::u16string& name);
bool flushHookInstalled();
void notifyBeforeFlush(const std::vector<std::u16string>& documents);
bool writeAlterationInstalled();
void alterDeviceWrite(const DeviceWrite& write, std::vector<std::uint8_t>& bytes);

} // namespace kelvamor
