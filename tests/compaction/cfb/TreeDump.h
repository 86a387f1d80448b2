#pragma once

#include "compaction/cfb/CompoundFileReader.h"

#include <cstddef>
#include <string>

namespace kelvamor::test {

// The logical content of a file as read by our reader, one sorted line per element, in the form
// tree_oracle.py prints for olefile's view and for an mkcfb plan:
//   <path>|<kind>|<size>|<sha256>|<clsid>|<state bits>|<ctime>|<mtime>
// path: the names' UTF-16 units in hex, "/"-separated ("/" alone for the root); kind: root,
// storage or stream; sha256 "-" for the others. Streams are read with buffers of bufferSize bytes.
std::string dumpTree(cfb::CompoundFileReader& reader, std::size_t bufferSize = 65536);

// Runs tree_oracle.py with the given arguments and returns what it printed; sets ok to false
// when it failed (its output then holds the reason).
std::string runOracle(const std::string& arguments, bool& ok);

} // namespace kelvamor::test
