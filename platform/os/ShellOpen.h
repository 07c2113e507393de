// Opening a document with the desktop's opener, started by argument vector and never through a shell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::os {

// Results in the Windows shell's convention, which callers test as "greater than 32 is success".
constexpr int32_t seErrFileNotFound = 2; // the document does not exist
constexpr int32_t seErrNoAssoc = 31;     // no opener could be started
constexpr int32_t seOpenStarted = 42;    // the opener was started with the document

// Starts the opener (`xdg-open` unless SetShellOpener chose another program) with the one argument
// `file`, found through PATH, and returns at once without waiting for it. A relative `file` is taken
// below `workingFolder` when one is given, else below the current folder, and is passed as "./name" so
// that a name starting with "-" cannot be read as an option of the opener. The opener's own success
// (whether a program for the document type exists) is not known here; once it was started, the result
// is seOpenStarted.
//
// Finished openers are reaped without blocking at every call (and by ReapShellChildren), so no zombie
// outlives the next call; no SIGCHLD handler is installed, which would disturb a host's own.
int32_t ShellExecute(const std::string& file, const std::string& workingFolder = {});

// The program started by ShellExecute; an empty name restores `xdg-open`. Tests set "true" or a missing
// program so that no desktop program is ever started.
void SetShellOpener(std::string program);

// Reaps the openers that have ended and answers how many are still running. With `wait` it blocks until
// all have ended (for shutdown and tests).
std::size_t ReapShellChildren(bool wait = false);

} // namespace platform::os
