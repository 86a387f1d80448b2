#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvamor {

// A console program's standard streams and arguments, with the text in one encoding for both: the
// program's text is in ConsoleCodePage(), and so are the file names it takes and shows
// (ToNativePath's form).

enum class StandardStream { Output, Error };

// Prepares the standard streams (the locale's character set on POSIX; on Windows bytes go out
// as they are, with no line-end translation) and gives the program's arguments after its name:
// on POSIX as the system passed them, on Windows from the UTF-16 command line, as UTF-8.
std::vector<std::string> StartConsoleProgram(int argc, char** argv);

// The code page of the text the program writes and of its arguments: CP_ACP (the locale's
// character set, as the terminal shows it) on POSIX, CP_UTF8 on Windows.
unsigned ConsoleCodePage();

// Whether the stream is a terminal (a console window on Windows), not a pipe or a file.
bool IsTerminal(StandardStream stream);
// The terminal's width in columns; 0 when it is not a terminal or does not say.
int TerminalWidth(StandardStream stream);

// Writes text (in ConsoleCodePage()) to the stream: to a terminal as the characters it stands for
// (WriteConsoleW on a Windows console), into a pipe or a file as its bytes. Buffered like the C
// stream of the same name; FlushText() empties the buffer. False when the text could not be written.
bool WriteText(StandardStream stream, std::string_view text);
void FlushText(StandardStream stream);

} // namespace kelvamor
