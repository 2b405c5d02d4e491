/*
 * Joins six counts of live drawing objects into one line of text, in a fixed order.
 */
#include "object_counts.h"

std::string Describe(const gdi::ObjectCounts& c) {
    return "contexts " + std::to_string(c.contexts) + ", pens " + std::to_string(c.pens) + ", brushes " +
           std::to_string(c.brushes) + ", fonts " + std::to_string(c.fonts) + ", bitmaps " +
           std::to_string(c.bitmaps) + ", regions " + std::to_string(c.regions);
}
