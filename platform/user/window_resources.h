#pragma once
// Lookups into the registered resource tables for the window services and the hosts.
#include <vector>

#include "platform/resources.h"

namespace win {

const ResourceTable* TableFor(HINSTANCE instance);
// -1 for a name that is neither a number nor "#number".
int ResourceId(ResourceName name);
const std::vector<ACCEL>* AcceleratorEntries(HACCEL table);
// The image of an icon group closest to `size` pixels (null for an icon without images).
const ResourceImage* IconImage(HICON icon, int size);
HICON IconFromTable(HINSTANCE instance, int id);

}  // namespace win
