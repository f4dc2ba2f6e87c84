#pragma once

// Whole-file reads and crash-safe whole-file writes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace base::storage {

// Replaces the file at path with contents so that a reader (or a crash) sees either the old file or the new
// one, never a mix: writes a temporary file ".<name>.tmp-XXXXXX" in the same folder, fsyncs it, renames it
// over path, then fsyncs the folder (best effort: by then the new content is in place).
// Missing parent folders are created with mode 0700; the file gets exactly `mode`.
// Throws StorageError (with the path and the cause, never the content) and leaves the old file as it was;
// the temporary file is removed. A temporary left behind by a crash is harmless: names never collide.
void atomicWrite(const std::filesystem::path& path, std::string_view contents, unsigned mode = 0600);

// The whole content of the file, or nullopt when it does not exist. Throws StorageError on other failures.
std::optional<std::string> readFileIfExists(const std::filesystem::path& path);

// Takes the group and other permission bits off an existing file (0644 becomes 0600, 0400 stays). Best effort:
// a file that cannot be changed (read-only file system) stays as it is. Files written here are 0600 already; this
// covers files left by older builds or other tools.
void narrowToOwnerOnly(const std::filesystem::path& path) noexcept;

// Checks that a file can be written in `folder` (made when missing): a probe file under a name nobody can
// choose ahead (mkstemp opens it exclusively, so a link planted in a shared folder is never followed), removed
// at once. Throws StorageError, readOnly() when the folder takes no file.
void probeWritableFolder(const std::filesystem::path& folder);

// Creates the folder and its missing parents with mode 0700 (existing ones are left as they are).
// Throws StorageError (readOnly() when the file system or permissions forbid it).
void ensureDirectory(const std::filesystem::path& dir);

}  // namespace base::storage
