#pragma once
// Writes a surface as a compressed 8-bit RGB PNG.
#include "platform/gdi.h"

bool WritePng(const Surface& surface, const char* path);
