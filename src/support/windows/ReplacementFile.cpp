#include "support/ReplacementFile.h"

#include "support/FileError.h"
#include "support/ReplacementTestSeams.h"
#include "support/TemporaryNames.h"
#include "support/windows/HandleTransfers.h"
#include "support/windows/HeldFilePlatform.h"
#include "support/windows/SystemErrors.h"
#include "support/windows/SystemPaths.h"
#include "support/windows/TemporaryFiles.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace kelvamor {

// The Windows replacement.
//
// - The new file is made beside the document under a temporary name carrying the document's
//   mark (TemporaryNames.h), hidden and temporary (until finish() gives it the document's
//   attributes, creation time and the times asked for), shared with nobody, and marked to be removed
//   when its handle closes: a kill, at any moment before the swap, leaves nothing, since the
//   system closes the handles of a process that ends. The removal is taken back just before the
//   swap (ReplaceFileW opens the new file by name): a kill in that instant leaves the named file.
//   After a power loss the name may remain too, with whatever reached the disk. Either way the
//   next run's sweep (SweepLeftovers) finds it beside the whole document and removes it.
// - Compare and swap: with the new file flushed, the document (whose handle shares reading only,
//   so that nobody else could write it) is checked to be as it was opened, let go, and replaced
//   with ReplaceFileW, which keeps its attributes, security descriptor, creation time and
//   alternate data streams and moves it to a backup name, also a temporary name of ours. The
//   file under the backup name is then opened and must be the very file that was read, with its
//   size and last-write time, or it is swapped back and the document reported as changed. It is
//   held again from there (sharing reading only) until settle() checks it once more and removes it.
//   A kill or power loss between the swap and settle() leaves the old content under the backup
//   name, which the next run's sweep removes once the document beside it proves whole. One inside
//   ReplaceFileW, between its two renames, leaves the document's name missing, its old content
//   under the backup name and the new file under its own: the sweep leaves both, as files whose
//   document is not in the folder, and the user finds the old content there.
class ReplacementFile::Platform {
public:
    explicit Platform(const std::filesystem::path& target);
    explicit Platform(const HeldFile& original);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    HANDLE file() const { return newFile_.get(); }
    const std::string& what() const { return what_; }
    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporaryPath() const { return newPath_; }

    void keepTimes(const FileTimes& times) { times_ = times; }

    void finish();
    void makeDurable();
    void markDurable();
    void swap(bool settleNow);
    void settle();
    void commit();
    void abandon() noexcept;
    bool committed() const { return committed_; }

private:
    void createNewFile();
    void checkUnchanged() const;
    void replace();
    void placeNew();
    void rewriteInPlace();
    void holdAgain(const std::filesystem::path& name) noexcept;
    bool heldAgainChanged() const noexcept;
    void swapBack(const std::string& reason);
    void flushFolder();
    void removeNewFile() noexcept;

    std::filesystem::path target_;
    std::string leaf_; // UTF-8, for the temporary names' mark
    std::unique_ptr<HeldFile> ownOriginal_;
    const HeldFile* original_ = nullptr; // null when the target did not exist
    FileState seen_;
    bool inPlaceForLinks_ = false;

    OwnedHandle newFile_;
    std::filesystem::path newPath_; // its temporary name, until it takes the target's
    std::string what_;
    bool removedOnClose_ = false;
    FileState newState_; // taken when the new file let go before the swap

    std::optional<FileTimes> times_;
    bool finished_ = false;
    bool durable_ = false;
    bool committed_ = false;
    std::filesystem::path movedOut_; // the backup name the old content moved to, until settle()
};

namespace {

const HeldFile& replaceable(const HeldFile& original) {
    // In use first: a file another program holds is held here for reading only, so not writable.
    const std::string what = "file " + Utf8Of(original.path());
    if (original.lock() != HeldFile::Lock::Exclusive)
        throw EFileError(what + " is in use", EWOULDBLOCK);
    if (!original.writable())
        throw EFileError(what + " is read-only", EACCES);
    if (original.links() > 1)
        throw EFileError(what + " has " + std::to_string(original.links()) + " hard links", EMLINK);
    return original;
}

std::filesystem::path absoluteTarget(const std::filesystem::path& target) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(target, error);
    if (error)
        throw EFileError("cannot resolve the path " + Utf8Of(target), error.value());
    return absolute;
}

// The document held for its replacement by path, or none when it does not exist.
std::unique_ptr<HeldFile> holdTarget(const std::filesystem::path& target) {
    try {
        auto held = std::make_unique<HeldFile>(HeldFile::open(target));
        const std::string what = "file " + Utf8Of(held->path());
        if (held->lock() != HeldFile::Lock::Exclusive)
            throw EFileError(what + " is in use", EWOULDBLOCK);
        if (!held->writable())
            throw EFileError(what + " is read-only", EACCES);
        return held;
    } catch (const EFileError& error) {
        if (error.ErrorNumber == ENOENT && error.Failure == FileFailure::System)
            return nullptr;
        throw;
    }
}

FILE_BASIC_INFO basicInfo(HANDLE file, const std::string& what) {
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic))
        throw SystemFailure("cannot read the attributes of " + what, ::GetLastError());
    return basic;
}

// The attributes a copy of a file takes over from it.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                 FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE;

} // namespace

ReplacementFile::Platform::Platform(const std::filesystem::path& target)
    : target_(absoluteTarget(target)), ownOriginal_(holdTarget(target_)) {
    if (ownOriginal_) {
        original_ = ownOriginal_.get();
        target_ = original_->path();
        seen_ = original_->platform().state;
        inPlaceForLinks_ = seen_.links > 1;
    }
    leaf_ = Utf8Of(target_.filename());
    createNewFile();
}

ReplacementFile::Platform::Platform(const HeldFile& original)
    : target_(replaceable(original).path()), leaf_(Utf8Of(target_.filename())), original_(&original),
      seen_(original.platform().state) {
    createNewFile();
}

ReplacementFile::Platform::~Platform() {
    abandon();
}

void ReplacementFile::Platform::createNewFile() {
    // Shared with nobody: no other program opens the new file while it is written.
    NewTemporaryFile created =
        CreateTemporaryFile(target_.parent_path(), leaf_, GENERIC_READ | GENERIC_WRITE | DELETE, 0, 0);
    newFile_ = std::move(created.handle);
    newPath_ = std::move(created.path);
    what_ = "new file " + Utf8Of(newPath_);
    // A file system that cannot mark it keeps the name until abandon() removes it.
    removedOnClose_ = SetRemovedOnClose(newFile_.get(), true);
}

void ReplacementFile::Platform::removeNewFile() noexcept {
    const bool named = !removedOnClose_ && !newPath_.empty();
    newFile_.reset(); // a file marked to be removed goes with its handle
    if (named)
        ::DeleteFileW(SystemPath(newPath_).c_str());
    newPath_.clear();
    removedOnClose_ = false;
}

void ReplacementFile::Platform::abandon() noexcept {
    if (!committed_)
        removeNewFile();
    else
        newFile_.reset();
    ownOriginal_.reset();
}

void ReplacementFile::Platform::finish() {
    if (finished_)
        return;
    try {
        // The original's creation time and attributes (ReplaceFileW gives them too where the
        // system does all it documents), and the times asked for. Set here, before the flush, so
        // that they reach the disk with the data.
        FILE_BASIC_INFO basic = basicInfo(newFile_.get(), what_);
        basic.ChangeTime.QuadPart = 0; // left to the system
        DWORD attributes = 0;
        if (original_ && !inPlaceForLinks_) {
            basic.CreationTime.QuadPart = seen_.created;
            attributes = seen_.attributes & KeptAttributes;
        }
        basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
        if (times_) {
            basic.LastAccessTime.QuadPart = TicksOf(times_->accessed);
            basic.LastWriteTime.QuadPart = TicksOf(times_->modified);
        } else {
            basic.LastAccessTime.QuadPart = 0;
            basic.LastWriteTime.QuadPart = 0;
        }
        if (!::SetFileInformationByHandle(newFile_.get(), FileBasicInfo, &basic, sizeof basic))
            throw SystemFailure("cannot set the attributes and times of " + what_, ::GetLastError());
    } catch (...) {
        abandon();
        throw;
    }
    finished_ = true;
}

void ReplacementFile::Platform::makeDurable() {
    if (durable_)
        return;
    finish();
    try {
        HandleFlush(newFile_.get(), what_);
    } catch (...) {
        abandon();
        throw;
    }
    durable_ = true;
}

void ReplacementFile::Platform::markDurable() {
    if (finished_)
        durable_ = true;
}

void ReplacementFile::Platform::commit() {
    finish();
    makeDurable();
    swap(true);
}

void ReplacementFile::Platform::swap(bool settleNow) {
    if (committed_)
        return;
    makeDurable();
    try {
        if (!original_)
            placeNew();
        else if (inPlaceForLinks_)
            rewriteInPlace();
        else
            replace();
        committed_ = true;
        newFile_.reset();
        newPath_.clear();
    } catch (...) {
        abandon();
        throw;
    }
    if (settleNow)
        settle();
}

void ReplacementFile::Platform::checkUnchanged() const {
    const HeldFile::Platform& held = original_->platform();
    if (!FileState::of(held.handle.get(), held.what).unchangedSince(seen_))
        throw EFileError::Changed(Utf8Of(target_) + " was changed by another program while it was rewritten");
}

void ReplacementFile::Platform::replace() {
    checkUnchanged();
    const HeldFile::Platform& held = original_->platform();
    // Its last-access time first goes back to what it was, where the reads moved it: a swap the
    // system refuses leaves the document as it was, and the handle may not be had again.
    held.putBackAccessTime();
    seen_.changed = held.state.changed;
    // ReplaceFileW opens the document for removal, which the held handle's share mode refuses:
    // it is let go for the instant of the swap. Whatever another program does in that instant
    // shows in the check of the backup below.
    held.handle.reset();
    NotifyBeforeRename(target_);
    // The new file keeps its name from here on (ReplaceFileW opens it by name): a kill between
    // here and the swap leaves it, as a power loss would.
    newState_ = FileState::of(newFile_.get(), what_);
    if (removedOnClose_ && !SetRemovedOnClose(newFile_.get(), false)) {
        const DWORD error = ::GetLastError();
        holdAgain(target_);
        throw SystemFailure("cannot keep " + what_, error);
    }
    removedOnClose_ = false;
    newFile_.reset();

    const std::filesystem::path backup = target_.parent_path() / WideOfUtf8(FreshTemporaryName(leaf_));
    const std::wstring targetName = SystemPath(target_);
    if (!::ReplaceFileW(targetName.c_str(), SystemPath(newPath_).c_str(), SystemPath(backup).c_str(), 0, nullptr,
                        nullptr)) {
        const DWORD error = ::GetLastError();
        const std::string what = Utf8Of(target_);
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
            // The document went to the backup name and the new file could not follow: it goes back,
            // never over a file someone put under its name meanwhile.
            if (!::MoveFileExW(SystemPath(backup).c_str(), targetName.c_str(), MOVEFILE_WRITE_THROUGH))
                throw SystemFailure(what + " could not be replaced, nor put back; it is " + Utf8Of(backup),
                                    ::GetLastError());
        }
        holdAgain(target_);
        if (error == ERROR_FILE_NOT_FOUND)
            throw EFileError::Changed(what + " was removed or renamed by another program while it was rewritten");
        if (error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_SHARING_VIOLATION)
            throw EFileError(what + " was opened by another program while it was rewritten", EBUSY);
        // Refused for what another program did in the instant (made it read-only, changed its
        // security): the document held again is no longer as it was read.
        if (heldAgainChanged())
            throw EFileError::Changed(what + " was changed by another program while it was rewritten");
        throw SystemFailure("cannot put the new file in place of " + what, error);
    }
    newPath_.clear(); // the name is the document's now
    holdAgain(backup);
    const HeldFile::Platform& moved = original_->platform();
    bool asRead = false;
    if (moved.handle.isOpen()) {
        try {
            asRead = FileState::of(moved.handle.get(), moved.what).contentAsIn(seen_);
        } catch (const EFileError&) {
            asRead = false; // cannot be looked at: not proven the file that was read
        }
    }
    movedOut_ = backup;
    if (!asRead)
        swapBack(" was changed by another program while it was rewritten");
}

bool ReplacementFile::Platform::heldAgainChanged() const noexcept {
    const HeldFile::Platform& held = original_->platform();
    if (!held.handle.isOpen())
        return false; // not held again: in use, as far as anyone can tell
    try {
        return !FileState::of(held.handle.get(), held.what).unchangedSince(seen_);
    } catch (const EFileError&) {
        return true; // cannot be looked at any more
    }
}

void ReplacementFile::Platform::holdAgain(const std::filesystem::path& name) noexcept {
    // The very file that was held, under name, held again as it was (reading shared only).
    const HeldFile::Platform& held = original_->platform();
    OwnedHandle handle(::CreateFileW(SystemPath(name).c_str(), GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES,
                                     FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.isOpen())
        return;
    try {
        if (!FileState::of(handle.get(), held.what).sameFile(seen_))
            return;
    } catch (const EFileError&) {
        return; // not proven the same file: not held
    }
    held.handle = std::move(handle);
}

void ReplacementFile::Platform::swapBack(const std::string& reason) {
    // The other program's file takes its name back, over the new file, but only while the name
    // still holds the new file: a file someone put there since stays, and the other program's
    // file keeps the backup name.
    const std::string what = Utf8Of(target_);
    const std::filesystem::path movedOut = movedOut_;
    movedOut_.clear();
    committed_ = false;
    OwnedHandle named(::CreateFileW(SystemPath(target_).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    bool ours = false;
    if (named.isOpen()) {
        try {
            ours = FileState::of(named.get(), what).sameFile(newState_);
        } catch (const EFileError&) {
            ours = false;
        }
    }
    named.reset();
    const HeldFile::Platform& moved = original_->platform();
    // The file under the backup name is the one that was read (held since the swap), or one that
    // another program put under the document's name in the instant before it (never held): that
    // one is opened by its backup name, sharing everything, only to be renamed back.
    OwnedHandle theirs;
    if (!moved.handle.isOpen())
        theirs = OwnedHandle(::CreateFileW(SystemPath(movedOut).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    const HANDLE movedFile = moved.handle.isOpen() ? moved.handle.get() : theirs.get();
    DWORD error = ERROR_ALREADY_EXISTS;
    if (ours && (moved.handle.isOpen() || theirs.isOpen())) {
        // Renamed through a handle of it: the very file, wherever its name went.
        const std::wstring name = SystemPath(target_);
        std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
        auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        rename->ReplaceIfExists = TRUE;
        rename->RootDirectory = nullptr;
        rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
        std::memcpy(rename->FileName, name.data(), rename->FileNameLength);
        error = ::SetFileInformationByHandle(movedFile, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))
                    ? ERROR_SUCCESS
                    : ::GetLastError();
    }
    if (error != ERROR_SUCCESS) {
        moved.handle.reset();
        throw EFileError(what + reason + ", and the other program's file could not be put back; it is " +
                             Utf8Of(movedOut),
                         error == ERROR_ALREADY_EXISTS ? EBUSY : ErrnoOfSystemError(error));
    }
    throw EFileError::Changed(what + reason);
}

void ReplacementFile::Platform::flushFolder() {
    const int fault = InjectedFault(ReplacementStep::FolderFlush, target_);
    if (fault != 0)
        throw EFileError("cannot flush the folder " + Utf8Of(target_.parent_path()), fault);
    // The folder's entries flushed through a handle of the folder itself. File systems that do not
    // flush folders this way (they answer that the call or the access is not for folders) write
    // the renames through their own journal; nothing more can be asked of them.
    OwnedHandle folder(::CreateFileW(SystemPath(target_.parent_path()).c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder.isOpen() || ::FlushFileBuffers(folder.get()))
        return;
    const DWORD error = ::GetLastError();
    if (error == ERROR_INVALID_FUNCTION || error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_PARAMETER ||
        error == ERROR_NOT_SUPPORTED)
        return;
    throw SystemFailure("cannot flush the folder " + Utf8Of(target_.parent_path()), error);
}

void ReplacementFile::Platform::settle() {
    if (movedOut_.empty())
        return;
    const std::string movedOutName = Utf8Of(movedOut_);
    const std::string what = Utf8Of(target_);
    const HeldFile::Platform& moved = original_->platform();
    try {
        try {
            flushFolder();
        } catch (const EFileError& error) {
            movedOut_.clear();
            throw EFileError(what +
                                 " has its new content, but the folder could not be flushed, so the change may not "
                                 "survive a power loss; its old content is kept as " +
                                 movedOutName,
                             error.ErrorNumber);
        }
        // Held since the swap with reading shared only; a program that opened it in the instant
        // before may still have written.
        bool asRead = false;
        try {
            asRead = moved.handle.isOpen() && FileState::of(moved.handle.get(), moved.what).contentAsIn(seen_);
        } catch (const EFileError&) {
            asRead = false;
        }
        if (!asRead)
            swapBack(" was changed by another program while it was rewritten");
        movedOut_.clear();
        int fault = InjectedFault(ReplacementStep::OldContentRemoval, target_);
        if (fault == 0 && !SetRemovedOnClose(moved.handle.get(), true))
            fault = ErrnoOfSystemError(::GetLastError());
        if (fault != 0)
            throw EFileError(what + " has its new content, but its old content could not be removed; it is left as " +
                                 movedOutName,
                             fault);
        moved.handle.reset(); // the old content goes with it
    } catch (...) {
        abandon();
        throw;
    }
    abandon();
}

void ReplacementFile::Platform::placeNew() {
    // The file did not exist when the replacement began: one that appeared since is never replaced.
    if (removedOnClose_ && !SetRemovedOnClose(newFile_.get(), false))
        throw SystemFailure("cannot keep " + what_, ::GetLastError());
    removedOnClose_ = false;
    newFile_.reset();
    if (::MoveFileExW(SystemPath(newPath_).c_str(), SystemPath(target_).c_str(), MOVEFILE_WRITE_THROUGH))
        return;
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        throw EFileError::Changed(Utf8Of(target_) + " was created by another program meanwhile");
    throw SystemFailure("cannot give the new file the name " + Utf8Of(target_), error);
}

void ReplacementFile::Platform::rewriteInPlace() {
    // Only for a file opened here (a settings file), never for a document: see the constructors.
    // Every name of the file keeps seeing it; a copy of its old content puts it back on failure.
    checkUnchanged();
    const HeldFile::Platform& held = original_->platform();
    // The held handle may not write (a held document never does): one that may, for this rewrite.
    OwnedHandle original(::CreateFileW(SystemPath(target_).c_str(), GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!original.isOpen())
        throw SystemFailure("cannot open " + held.what + " for writing", ::GetLastError());
    NewTemporaryFile backup = CreateTemporaryFile(target_.parent_path(), {}, GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                                  FILE_FLAG_DELETE_ON_CLOSE);
    const std::string backupWhat = "copy of " + held.what;
    HandleCopyContent(original.get(), held.what, backup.handle.get(), backupWhat);
    try {
        HandleCopyContent(newFile_.get(), what_, original.get(), held.what);
        HandleFlush(original.get(), held.what);
    } catch (const EFileError& failure) {
        try {
            HandleCopyContent(backup.handle.get(), backupWhat, original.get(), held.what);
            HandleFlush(original.get(), held.what);
        } catch (const EFileError& restoreFailure) {
            throw EFileError(failure.Message + "; restoring the original content failed too (" +
                                 restoreFailure.Message + ")",
                             failure.ErrorNumber);
        }
        throw;
    }
}

// ReplacementFile: the seam's operations, each handed to the Windows replacement.

ReplacementFile::ReplacementFile(const std::filesystem::path& target) : platform_(std::make_unique<Platform>(target)) {}

ReplacementFile::ReplacementFile(const HeldFile& original) : platform_(std::make_unique<Platform>(original)) {}

ReplacementFile::~ReplacementFile() = default;

const std::string& ReplacementFile::what() const {
    return platform_->what();
}

std::uint64_t ReplacementFile::size() const {
    return HandleSize(platform_->file(), platform_->what());
}

std::size_t ReplacementFile::readAt(std::uint64_t offset, std::span<std::uint8_t> data) const {
    return HandleReadAt(platform_->file(), platform_->what(), offset, data);
}

void ReplacementFile::writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
    HandleWriteAt(platform_->file(), platform_->what(), offset, data);
}

std::optional<std::uint64_t> ReplacementFile::copyFrom(const HeldFile&, std::uint64_t, std::uint64_t, std::uint64_t) {
    return std::nullopt; // no copy between two files inside the system here: the caller reads and writes
}

void ReplacementFile::startWriteback(std::uint64_t, std::uint64_t) noexcept {
    // The system writes back on its own; makeDurable() decides.
}

const std::filesystem::path& ReplacementFile::target() const {
    return platform_->target();
}

const std::filesystem::path& ReplacementFile::temporaryPath() const {
    return platform_->temporaryPath();
}

void ReplacementFile::keepTimes(const FileTimes& times) {
    platform_->keepTimes(times);
}

void ReplacementFile::finish() {
    platform_->finish();
}

void ReplacementFile::makeDurable() {
    platform_->makeDurable();
}

void ReplacementFile::markDurable() {
    platform_->markDurable();
}

void ReplacementFile::swap(bool settleNow) {
    platform_->swap(settleNow);
}

void ReplacementFile::settle() {
    platform_->settle();
}

void ReplacementFile::commit() {
    platform_->commit();
}

void ReplacementFile::abandon() noexcept {
    platform_->abandon();
}

bool ReplacementFile::committed() const {
    return platform_->committed();
}

} // namespace kelvamor
