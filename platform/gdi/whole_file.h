#pragma once
// Writes a whole file so that a reader sees the old file or the new one, never a part: the
// bytes go to a temporary file in the same folder, which replaces the target only once every
// byte is written and closed. On any failure the target is left as it was.
#include <cstddef>

bool ReplaceFileContents(const char* path, const void* bytes, size_t size);
