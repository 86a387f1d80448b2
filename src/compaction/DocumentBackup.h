#pragma once

#include <memory>
#include <string>

namespace kelvamor {

namespace cfb {
class ByteDevice;
}
class StopRequest;

// A copy of a document, kept before the document is replaced. It is made from the document's
// bytes while the document is held open for the compaction, so it is exactly what was compacted.
// The copy is created exclusively: a file of its name is never overwritten (an earlier backup
// stays as it was, and the document is then not compacted). Until keep() the copy belongs to
// the compaction in hand: when the document is not replaced after all, the copy is removed again.
class DocumentBackup {
public:
    // Copies source (the content of documentName) to backupName, making missing folders on the
    // way, and gives the copy the document's times. Throws cfb::CfbError: FileAlreadyExists when
    // backupName exists, other codes when it cannot be written; nothing is left behind then. stop
    // (may be null) is checked between the pieces copied.
    static std::unique_ptr<DocumentBackup> create(cfb::ByteDevice& source, const std::u16string& documentName,
                                                  const std::u16string& backupName, const StopRequest* stop);
    ~DocumentBackup();
    DocumentBackup(const DocumentBackup&) = delete;
    DocumentBackup& operator=(const DocumentBackup&) = delete;

    // The document was replaced: the copy stays.
    void keep() { kept_ = true; }
    const std::u16string& name() const { return name_; }

private:
    explicit DocumentBackup(std::u16string name) : name_(std::move(name)) {}

    std::u16string name_;
    bool kept_ = false;
};

} // namespace kelvamor
