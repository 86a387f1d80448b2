#pragma once

#include "support/FileKey.h"

#include <set>
#include <string>

namespace kelvamor {

// The files one pass of a run has already visited, so that a file reached a second time (named
// twice, named and also found in a folder of the run, spelled "./a.doc" and "sub/../a.doc", reached
// through a symbolic link or another hard link) is visited only once.
//
// A file is known by its key (links followed; see LookUpNamedFile) and by its resolved path: the
// key alone would miss a document that was already replaced by its new file (a new file under the
// same name), the path alone would miss a second hard link.
class VisitedFiles {
public:
    // True the first time the file is seen, and then remembers it. A name that cannot be looked at
    // (gone, unreadable folder) is always a first visit: the visit itself reports why.
    bool firstVisit(const std::u16string& fileName);
    void clear();

private:
    std::set<FileKey> keys_;
    std::set<std::string> paths_;
};

} // namespace kelvamor
