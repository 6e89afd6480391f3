// wincmd: the batch interpreter of the suite, enough of the Windows command
// interpreter for the batch files the suite writes (the remover's self-deleting
// batch) and no more.
//
// Understood: ":label" lines, "goto label" (also "goto :label" and "goto :eof"),
// "del path..." / "erase path..." through win::DeleteFile (so read-only files and
// files held by a running program are refused, as del without /F refuses them),
// "if exist path command" and "if not exist path command", "rem" and "::" remarks,
// "echo off" / "echo on" (ignored) and "echo text", a leading "@", blank lines, CR LF
// or LF line ends. Commands and labels ignore letter case. Paths are Windows drive
// paths on the mapped drives, quoted or not; anything else is refused with an
// error line and the command does nothing. An unknown command writes an error line
// and the batch goes on.
//
// The whole batch is read before the first command runs, so it may delete itself.
// Every jump backwards waits a pace first (200 ms), so a retry loop costs next to
// nothing, and the number of backward jumps is capped, so a loop waiting for a file
// that never goes away ends after a while instead of running for ever.
#pragma once

#include <chrono>
#include <ostream>
#include <string_view>

namespace wincmd {

// The exit codes of a batch run.
enum : int {
    kCompleted = 0,       // ran to its end (or "goto :eof")
    kFailed = 1,          // the batch file could not be read, or a goto found no label
    kLoopCapReached = 2,  // stopped after the cap of backward jumps
};

// About an hour of 200 ms passes.
constexpr long kDefaultMaxBackwardJumps = 18000;

struct Options {
    std::chrono::milliseconds pace{200};  // waited before each backward jump
    long maxBackwardJumps = kDefaultMaxBackwardJumps;
    std::ostream* out = nullptr;  // echo output; null: dropped
    std::ostream* err = nullptr;  // error lines; null: dropped
};

// The cap from TAVILO_WINCMD_MAX_JUMPS (a positive number), else the default.
long MaxBackwardJumpsFromEnvironment();

// Runs the text of a batch file; returns one of the exit codes above.
int RunBatch(std::string_view script, const Options& options);
// Reads the batch file (a Windows path) whole, then runs it.
int RunBatchFile(std::string_view windowsPath, const Options& options);

}  // namespace wincmd
