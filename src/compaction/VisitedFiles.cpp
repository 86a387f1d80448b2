/*
 * Records each visited file under its key and its resolved path. A match on either counts as seen,
 * and a missing key or an empty path is neither tested nor stored.
 */
#include "compaction/VisitedFiles.h"

#include "support/FileKey.h"

namespace kelvamor {

bool VisitedFiles::firstVisit(const std::u16string& fileName) {
    const NamedFile named = LookUpNamedFile(fileName);
    if ((named.key && keys_.count(*named.key) != 0) ||
        (!named.resolvedPath.empty() && paths_.count(named.resolvedPath) != 0))
        return false;
    if (named.key)
        keys_.insert(*named.key);
    if (!named.resolvedPath.empty())
        paths_.insert(named.resolvedPath);
    return true;
}

void VisitedFiles::clear() {
    keys_.clear();
    paths_.clear();
}

} // namespace kelvamor
