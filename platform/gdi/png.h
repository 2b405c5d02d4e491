#pragma once
// Writes a surface as a compressed 8-bit RGB PNG.
#include "platform/gdi.h"

#include <string>

// `problem` (may be null) says why it failed.
bool WritePng(const Surface& surface, const char* path, std::string* problem = nullptr);
