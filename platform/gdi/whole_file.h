#pragma once
// Writes a whole file so that a reader sees the old file or the new one, never a part: the
// bytes go to a temporary file in the same folder, which replaces the target only once every
// byte is written and closed. On any failure the target is left as it was and no temporary
// file stays behind.
// What the path names is kept: a symbolic link is followed and its target replaced; the
// replaced file's mode, owner, group and extended attributes (ACLs among them) pass to the new
// one; a FIFO or a character device is written directly. A directory, a socket or a block
// device is refused.
#include <cstddef>
#include <string>

// `problem` (may be null) says why a write failed, e.g. "is a directory" or strerror's text.
bool ReplaceFileContents(const char* path, const void* bytes, size_t size, std::string* problem = nullptr);
