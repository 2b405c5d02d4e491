#pragma once
// A memory context with a bitmap of its own, released at the end of the test; the
// picture is written beside the build when the test fails.
#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "support/pixels.h"

class MemoryCanvas : public ::testing::Test {
protected:
    static constexpr int kWidth = 16;
    static constexpr int kHeight = 12;

    void SetUp() override { Open(kWidth, kHeight); }
    void TearDown() override {
        if (const Surface* s = Pixels()) SavePictureOnFailure(*s, "canvas");
        Close();
    }

    void Open(int width, int height) {
        Close();
        dc = CreateCompatibleDC(HDC());
        bitmap = CreateCompatibleBitmap(dc, width, height);
        previous = SelectObject(dc, bitmap);
    }
    void Close() {
        if (!dc) return;
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
        dc = HDC();
    }
    const Surface* Pixels() const { return gdi::BitmapSurface(bitmap); }
    const Surface& S() const { return *Pixels(); }

    bool AllPixelsAre(uint32_t colour) const {
        for (uint32_t p : S().pixels) {
            if (p != colour) return false;
        }
        return true;
    }

    // Fills the whole bitmap with one colour through a temporary brush.
    void Clear(COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        HBRUSH old = SelectObject(dc, brush);
        PatBlt(dc, 0, 0, S().width, S().height, PATCOPY);
        SelectObject(dc, old);
        DeleteObject(brush);
    }

    HDC dc;
    HBITMAP bitmap;
    HBITMAP previous;
};
