#pragma once
// Writes a surface as an 8-bit RGB PNG (stored, uncompressed deflate blocks).
#include "platform/gdi.h"

bool WritePng(const Surface& surface, const char* path);
