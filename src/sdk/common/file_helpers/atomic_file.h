#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

#include "sdk/common/error.h"
#include "sdk/common/file_helpers/file_helpers.h"

namespace sdk::common::file_helpers {

// Temporary files of WriteFileAtomically that are older than this are
// leftovers of a process that was killed in the middle of a write; the next
// write to the same file removes them.
inline constexpr std::chrono::seconds kStaleTemporaryAge{60};

// Replaces the content of `path` without ever leaving a half-written file:
// the bytes go to a new temporary file ".<name>.tmp-XXXXXX" in the same
// directory, which is flushed to disk and then renamed over the file.
//
// - A new file gets the permission bits `newFileMode` and is owned as
//   `owner` says. A file that is replaced keeps its permission bits, and its
//   owner and group as far as the process may set them (a refresh run by
//   another user does not take the file away from its owner).
// - A file without the owner's write bit is not replaced: the write fails
//   with EACCES ("replace <path>: the file is read-only").
// - When `path` is a symbolic link, the link's final target is replaced and
//   the link stays. A link that the kernel's protected_symlinks rule would
//   not follow (another user's link in a sticky directory that everyone may
//   write, not the directory owner's) is not followed either: EACCES. An
//   existing target that is not a regular file (a device such as
//   /dev/stdout, a pipe) is written in place, never replaced.
// - An existing file in a directory where no temporary file may be made
//   (the file may be written, its directory may not) is written in place:
//   the space for the new content is taken first, so a full disk or a file
//   size limit fails the write with the old content whole.
// - Interrupt, termination, hang-up and quit signals wait until the
//   temporary file is renamed or removed (or the file written in place).
// - On failure the previous file is left as it was and the temporary file is
//   removed. Temporary files of this same file older than
//   kStaleTemporaryAge, left by a process that was killed, are removed first.
//
// Errors carry errno in Error::Code() and read "<operation> <path>: <reason>"
// (then, in parentheses, what Error::Detail() adds where the reason alone
// does not tell it).
Status WriteFileAtomically(const std::string& path, std::string_view content, mode_t newFileMode,
                           NewFileOwner owner = NewFileOwner::kProcess);

// The refusal of WriteFileAtomically for an existing regular file at `path`
// (links followed) that has no owner's write bit; nothing otherwise. For
// callers that must know before they do work whose result they then store.
Status CheckReplaceable(const std::string& path);

// `requested` less the process's file-creation mask, as open() applies it:
// CreationMode(0666) is what a new file of an ordinary program gets.
mode_t CreationMode(mode_t requested);

}  // namespace sdk::common::file_helpers
