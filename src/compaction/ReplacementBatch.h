#pragma once

#include <vector>

namespace kelvamor {

class DocumentReplacement;
class StopRequest;

// Steps of many replacements at once, for a run that puts documents in place in batches.

// Makes the new files of replacements (each Finished; dropped ones are passed over) durable, as
// cheaply as stays honest: those whose documents share a file system are made durable together by
// one flush of that whole file system, made through the descriptor of the one of them opened
// first, so that it reports every write error met since any of their new files was begun (then
// markDurable). A failed flush drops every replacement it stood for (those documents stay as they
// were; their results say why). Where the file system cannot be flushed that way, and for a
// replacement alone on its file system, each new file is made durable by its own flush.
void MakeDurable(const std::vector<DocumentReplacement*>& replacements);

// Leaves the documents of replacements that another process holds open (see OpenFileHolders; one
// look for all of them) as they are, as open in another program: a program that writes through
// the descriptor it holds would write into the replaced file, and its save would be lost.
void LeaveDocumentsOpenElsewhere(const std::vector<DocumentReplacement*>& replacements);

// Puts a batch in place: every new file (each Finished) made durable first (MakeDurable), the
// documents open in other programs left (LeaveDocumentsOpenElsewhere), only then, folder by folder, the
// folder's documents swapped in and then settled (the folder flushed once for them all, each old
// content removed) before the next folder's are swapped. When the documents in hand are given up
// (stop), none of them is touched and each result says so.
void PlaceReplacements(const std::vector<DocumentReplacement*>& replacements, const StopRequest& stop);

} // namespace kelvamor
