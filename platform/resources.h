#pragma once
// The program's resource table: what LoadStringA, LoadIconA, LoadAcceleratorsA,
// LoadImageA and DialogBoxParamA read. The program registers it once at start.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/user.h"

struct ResourceImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom
};

struct MenuItemTemplate {
    std::string text;
    int command = 0;
    std::vector<MenuItemTemplate> popup;  // non-empty for a popup
};

// Positions and sizes in dialog units.
struct DialogItemTemplate {
    std::string className;  // "BUTTON", "STATIC"
    std::string text;
    int id = -1;
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    int iconId = 0;  // SS_ICON statics: the icon resource shown
};

struct DialogTemplate {
    DWORD style = 0;
    std::string caption;
    int pointSize = 8;
    std::string fontName;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::vector<DialogItemTemplate> items;
};

struct ResourceTable {
    std::map<int, std::string> strings;
    std::map<int, std::vector<ResourceImage>> icons;  // icon groups: one image per size
    std::map<int, std::vector<MenuItemTemplate>> menus;
    std::map<int, std::vector<ACCEL>> accelerators;
    std::map<int, DialogTemplate> dialogs;
    // Bitmaps are painted when loaded, so their pixels live only in the bitmap made from them.
    std::map<int, std::function<ResourceImage()>> bitmaps;
};

// The table stays owned by the caller and must outlive every load.
void RegisterResourceTable(HINSTANCE instance, const ResourceTable* table);
