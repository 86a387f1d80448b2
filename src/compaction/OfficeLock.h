#pragma once

#include <string>

namespace kelvamor {

// True when an office program keeps a lock file beside the document, i.e. has it open. Rewriting
// such a document would be undone when the program saves its own copy over ours, or would take
// the file away under it, so the run leaves it alone like any other document in use.
// - LibreOffice and OpenOffice: ".~lock.<name>#".
// - Microsoft Office: an owner file "~$" + the name, from which the first one or two characters
//   are dropped when the name is long (where the cut starts differs between versions, so each
//   variant counts).
bool IsOpenInOfficeProgram(const std::u16string& fileName);

} // namespace kelvamor
