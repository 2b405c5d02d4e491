// The program's resource table as the window services read it.
#include <gtest/gtest.h>

#include "resources/ResourceIds.h"
#include "resources/ResourceTable.h"

namespace {

// Resource ids are unique only within one kind: 109 names a string, the menu and the accelerator
// table here. Every lookup uses at(), so a missing id throws and fails the test instead of adding
// an empty entry.
TEST(ResourceTable, StringsMenuAndAccelerators) {
    const ResourceTable& t = ProgramResources();
    EXPECT_EQ(t.strings.at(103), "orvale");
    EXPECT_EQ(t.strings.at(109), "ORVALE");

    const std::vector<MenuItemTemplate>& menu = t.menus.at(109);
    // Asserted, not expected, because the lines below index element 0; with an empty menu they
    // would read past its end.
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].text, "&File");
    ASSERT_EQ(menu[0].popup.size(), 1u);
    EXPECT_EQ(menu[0].popup[0].text, "E&xit");
    EXPECT_EQ(menu[0].popup[0].command, 105);

    // The About box's are character accelerators (no FVIRTKEY), so any layout that types the
    // character works; the buttons' are keys, whatever character they type.
    const std::vector<ACCEL>& keys = t.accelerators.at(109);
    // Compared by position, so reordering the program's accelerators fails the test even if the
    // set stays the same.
    const struct {
        BYTE flags;
        WORD key;
        int command;
    } expected[] = {
        {FALT, '?', 104},
        {FALT, '/', 104},
        {FVIRTKEY | FALT, 'S', 110},  // Start / Stop
        {FVIRTKEY | FALT, 'R', 111},  // Reset
        {FVIRTKEY | FALT, 'T', 112},  // Stress
        {FVIRTKEY | FCONTROL, 'Q', 105},  // Exit
        {FVIRTKEY, VK_F1, 113},  // the guide
    };
    // Equal sizes keep expected[i] within bounds in the loop.
    ASSERT_EQ(keys.size(), std::size(expected));
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].fVirt, expected[i].flags) << i;
        EXPECT_EQ(keys[i].key, WORD(expected[i].key)) << i;
        EXPECT_EQ(keys[i].cmd, expected[i].command) << i;
    }
}

TEST(ResourceTable, IconsAndBitmaps) {
    const ResourceTable& t = ProgramResources();
    const std::vector<ResourceImage>& large = t.icons.at(107);
    ASSERT_EQ(large.size(), 2u);
    EXPECT_EQ(large[0].width, 32);
    EXPECT_EQ(large[1].width, 16);
    const std::vector<ResourceImage>& small = t.icons.at(108);
    ASSERT_EQ(small.size(), 1u);
    EXPECT_EQ(small[0].width, 16);

    const struct {
        int id, width, height;
    } bitmaps[] = {{129, 59, 362}, {130, 87, 18}, {131, 59, 362}, {132, 59, 362}, {133, 199, 157}};
    // The count together with at() on five distinct ids pins the exact set: a missing bitmap
    // throws below, an extra one fails here.
    EXPECT_EQ(t.bitmaps.size(), std::size(bitmaps));
    for (const auto& b : bitmaps) {
        // The table holds a callable for each bitmap, and calling it yields the image.
        const ResourceImage image = t.bitmaps.at(b.id)();
        EXPECT_EQ(image.width, b.width) << b.id;
        EXPECT_EQ(image.height, b.height) << b.id;
        // One element per pixel with no row padding: bitmap 130 must hold 87 * 18 = 1566.
        EXPECT_EQ(image.pixels.size(), size_t(b.width) * size_t(b.height)) << b.id;
    }
}

TEST(ResourceTable, AboutDialog) {
    const DialogTemplate& d = ProgramResources().dialogs.at(103);
    EXPECT_EQ(d.caption, "About");
    // The dialog's style must match exactly, unlike the items' styles below.
    EXPECT_EQ(d.style, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    EXPECT_EQ(d.fontName, "System");
    EXPECT_EQ(d.pointSize, 8);
    EXPECT_EQ((std::vector<int>{d.x, d.y, d.cx, d.cy}), (std::vector<int>{22, 17, 230, 75}));

    // Two of the items share the id -1, so items are matched by their order in the template.
    const struct {
        const char* className;
        int id;
        std::vector<int> box;
        DWORD style;  // the bits that must be set
        const char* text;  // null: any
    } items[] = {
        {"STATIC", 2, {14, 9, 16, 16}, SS_ICON, nullptr},
        {"STATIC", -1, {49, 10, 119, 8}, SS_LEFT | SS_NOPREFIX | WS_GROUP, "orvale Version 1.0"},
        {"STATIC", -1, {49, 20, 119, 8}, SS_LEFT | WS_GROUP, nullptr},
        {"BUTTON", IDOK, {195, 6, 30, 11}, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, "OK"},
    };
    ASSERT_EQ(d.items.size(), std::size(items));
    for (size_t i = 0; i < d.items.size(); ++i) {
        const DialogItemTemplate& item = d.items[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(item.className, items[i].className);
        EXPECT_EQ(item.id, items[i].id);
        EXPECT_EQ((std::vector<int>{item.x, item.y, item.cx, item.cy}), items[i].box);
        // Extra bits pass. SS_LEFT is 0 and adds nothing to the mask, so for the third item only
        // WS_GROUP is checked.
        EXPECT_EQ(item.style & items[i].style, items[i].style);
        if (items[i].text) {
            EXPECT_EQ(item.text, items[i].text);
        }
    }
    // The same icon id whose 32 and 16 pixel images IconsAndBitmaps checks.
    EXPECT_EQ(d.items[0].iconId, 107);
    EXPECT_FALSE(d.items[2].text.empty()) << "a copyright line";
}

}  // namespace
