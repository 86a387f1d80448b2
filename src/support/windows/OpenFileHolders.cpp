#include "support/OpenFileHolders.h"

namespace kelvamor {

// Windows tells a document another program holds through its share mode, the moment the document
// is opened (HeldFile::open answers it in use); there is no list of processes to look through
// beforehand, so none is seen here.
OpenFileHolders OpenFileHolders::find(const std::vector<FileKey>&) {
    return {};
}

const OpenFileHolders::Holder* OpenFileHolders::holderOf(const FileKey& file) const {
    const auto found = held_.find(file);
    return found == held_.end() ? nullptr : &found->second;
}

} // namespace kelvamor
