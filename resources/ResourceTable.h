#pragma once
// The program's built-in resources: strings, icons, menu, accelerators, the About dialog
// and the five bitmaps, all generated in code.
#include "platform/resources.h"

const ResourceTable& ProgramResources();
