#pragma once
// Live drawing objects in failure messages.
#include <string>

#include "platform/gdi.h"

// "contexts 3, pens 7, brushes 8, fonts 6, bitmaps 8, regions 7"
std::string Describe(const gdi::ObjectCounts& counts);
