// The program's resources, read from the tables registered per module instance.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "platform/user/window_resources.h"

namespace {

constexpr uint32_t kModuleInstance = 0x00400000;
constexpr uint32_t kArrowCursor = 1;
constexpr uint32_t kApplicationIcon = 1;
// Bounds the scaling buffer in LoadImageA: at most 8192 * 8192 = 67,108,864 pixels of four bytes
// each.
constexpr int kMaxScaledSide = 8192;

// What a handle stands for. The entry is looked up by id on each use, so no pointer into a table's
// maps is held here.
struct Named {
    const ResourceTable* table = nullptr;
    int id = 0;
};

struct Registry {
    std::map<uint32_t, const ResourceTable*> tables;
    std::map<uint32_t, Named> icons;
    std::map<uint32_t, Named> accelerators;
    // Shared by icons and accelerators, so their values do not overlap. It is incremented before
    // use: the first handle is 0x101, clear of the fixed icon value 1.
    uint32_t nextHandle = 0x100;
};

Registry& Resources() {
    static Registry registry;
    return registry;
}

// Loading the same resource again returns the handle it already has, so repeated loads do not grow
// the map.
uint32_t HandleFor(std::map<uint32_t, Named>& handles, const ResourceTable* table, int id) {
    for (const auto& [value, named] : handles) {
        if (named.table == table && named.id == id) return value;
    }
    uint32_t value = ++Resources().nextHandle;
    handles[value] = Named{table, id};
    return value;
}

bool ValidImage(const ResourceImage& image) {
    // The sign checks come first because a negative side cast to size_t would turn into a huge
    // number. An image that passes can be indexed as row * width + column without further checks.
    return image.width > 0 && image.height > 0 &&
           image.pixels.size() == size_t(image.width) * size_t(image.height);
}

}  // namespace

namespace win {

const ResourceTable* TableFor(HINSTANCE instance) {
    auto& tables = Resources().tables;
    auto it = tables.find(instance.value);
    return it == tables.end() ? nullptr : it->second;
}

int ResourceId(ResourceName name) {
    // "#12" gives 12, while "abc", "#" and "#12x" give -1: the digits must be present and must run
    // to the end of the string.
    if (!name.name) return name.id;
    if (name.name[0] != '#') return -1;
    char* end = nullptr;
    long id = std::strtol(name.name + 1, &end, 10);
    return (end && *end == 0 && end != name.name + 1) ? int(id) : -1;
}

const std::vector<ACCEL>* AcceleratorEntries(HACCEL table) {
    auto& handles = Resources().accelerators;
    auto it = handles.find(table.value);
    if (it == handles.end()) return nullptr;
    auto entries = it->second.table->accelerators.find(it->second.id);
    return entries == it->second.table->accelerators.end() ? nullptr : &entries->second;
}

const ResourceImage* IconImage(HICON icon, int size) {
    auto& handles = Resources().icons;
    auto it = handles.find(icon.value);
    if (it == handles.end()) return nullptr;
    auto group = it->second.table->icons.find(it->second.id);
    if (group == it->second.table->icons.end()) return nullptr;
    const ResourceImage* best = nullptr;
    for (const ResourceImage& image : group->second) {
        if (!ValidImage(image)) continue;
        // The strict comparison keeps the earlier image on a tie: for size 24, images 16 and 32
        // wide are both 8 away, and the first one listed wins. Only widths are compared.
        if (!best || std::abs(image.width - size) < std::abs(best->width - size)) best = &image;
    }
    return best;
}

HICON IconFromTable(HINSTANCE instance, int id) {
    const ResourceTable* table = TableFor(instance);
    if (!table || !table->icons.count(id)) return HICON();
    return HICON(HandleFor(Resources().icons, table, id));
}

}  // namespace win

// A null table unregisters the instance. The registry keeps the bare pointer, so a table has to
// outlive its registration.
void RegisterResourceTable(HINSTANCE instance, const ResourceTable* table) {
    Registry& r = Resources();
    if (table) {
        r.tables[instance.value] = table;
    } else {
        r.tables.erase(instance.value);
    }
    // Handles into a table that is no longer registered must not reach into it any more.
    auto registered = [&](const ResourceTable* t) {
        return std::any_of(r.tables.begin(), r.tables.end(), [&](const auto& e) { return e.second == t; });
    };
    // A table may be registered under several instances; its handles survive until the last of
    // these registrations is gone or replaced.
    std::erase_if(r.icons, [&](const auto& e) { return !registered(e.second.table); });
    std::erase_if(r.accelerators, [&](const auto& e) { return !registered(e.second.table); });
}

HINSTANCE GetModuleHandleA(const char* name) {
    // Only the null name, meaning the program itself, yields an instance; a named module gives a
    // null handle.
    return name ? HINSTANCE() : HINSTANCE(kModuleInstance);
}

int LoadStringA(HINSTANCE instance, UINT id, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    const ResourceTable* table = win::TableFor(instance);
    if (!table) return 0;
    auto it = table->strings.find(int(id));
    if (it == table->strings.end()) return 0;
    // One byte is kept for the terminator: "Hello" into a buffer of 4 copies "Hel" and returns 3.
    int n = std::min(int(it->second.size()), size - 1);
    std::memcpy(buffer, it->second.data(), size_t(n));
    buffer[n] = 0;
    return n;
}

HICON LoadIconA(HINSTANCE instance, ResourceName name) {
    int id = win::ResourceId(name);
    // Without an instance only the stock application icon exists. Its handle is not entered in the
    // icon map, so IconImage returns null for it.
    if (!instance) return id == IDI_APPLICATION.id ? HICON(kApplicationIcon) : HICON();
    return win::IconFromTable(instance, id);
}

HCURSOR LoadCursorA(HINSTANCE instance, ResourceName name) {
    if (!instance && win::ResourceId(name) == IDC_ARROW.id) return HCURSOR(kArrowCursor);
    return HCURSOR();
}

HACCEL LoadAcceleratorsA(HINSTANCE instance, ResourceName name) {
    const ResourceTable* table = win::TableFor(instance);
    int id = win::ResourceId(name);
    if (!table || !table->accelerators.count(id)) return HACCEL();
    return HACCEL(HandleFor(Resources().accelerators, table, id));
}

HBITMAP LoadImageA(HINSTANCE instance, ResourceName name, UINT type, int cx, int cy, UINT) {
    if (type != IMAGE_BITMAP) return HBITMAP();
    const ResourceTable* table = win::TableFor(instance);
    if (!table) return HBITMAP();
    auto it = table->bitmaps.find(win::ResourceId(name));
    if (it == table->bitmaps.end() || !it->second) return HBITMAP();
    // The table holds a function that produces the pixels, so the image is made anew on each load
    // and can be checked only after the call.
    ResourceImage image = it->second();
    if (!ValidImage(image)) return HBITMAP();
    if (cx > kMaxScaledSide || cy > kMaxScaledSide) return HBITMAP();
    // If either side is zero or negative, both requests are dropped and the natural size is used.
    if (cx <= 0 || cy <= 0 || (cx == image.width && cy == image.height)) {
        return gdi::CreateBitmapFromPixels(image.width, image.height, image.pixels.data());
    }
    // A requested size other than the natural one: nearest-neighbour scaling.
    std::vector<uint32_t> scaled(size_t(cx) * size_t(cy));
    for (int y = 0; y < cy; ++y) {
        // Each target row maps back to a source row, rounding down: 4 rows stretched to 8 are read
        // as 0, 0, 1, 1, 2, 2, 3, 3. The 64-bit product keeps large images from overflowing int.
        int sy = int(int64_t(y) * image.height / cy);
        for (int x = 0; x < cx; ++x) {
            scaled[size_t(y) * size_t(cx) + size_t(x)] =
                image.pixels[size_t(sy) * size_t(image.width) + size_t(int64_t(x) * image.width / cx)];
        }
    }
    return gdi::CreateBitmapFromPixels(cx, cy, scaled.data());
}
