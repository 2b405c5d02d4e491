// Text state of a context and printf-like formatting.
#include <cstdarg>
#include <cstdio>

#include "platform/gdi/objects.h"

using namespace gdi::detail;

// Keeps the text settings that TextOutA later reads from the context, and formats strings. Each
// setter and getter looks the context up by its handle; a setter returns the value it replaced, so
// a caller can put it back. An unknown handle changes nothing and yields 0, or CLR_INVALID for
// colours.
UINT SetTextAlign(HDC dc, UINT align) {
    Context* context = Registry().contexts.Find(dc.value);
    if (!context) return 0;
    const UINT previous = context->textAlign;
    context->textAlign = align;
    return previous;
}

UINT GetTextAlign(HDC dc) {
    Context* context = Registry().contexts.Find(dc.value);
    return context ? context->textAlign : 0;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    Context* context = Registry().contexts.Find(dc.value);
    if (!context) return CLR_INVALID;
    const COLORREF previous = context->textColour;
    // The top byte is cleared, so 0x12345678 is stored as 0x00345678 and no stored colour can
    // equal CLR_INVALID.
    context->textColour = COLORREF(uint32_t(colour) & 0x00FFFFFFu);
    return previous;
}

COLORREF GetTextColor(HDC dc) {
    Context* context = Registry().contexts.Find(dc.value);
    return context ? context->textColour : CLR_INVALID;
}

int SetBkMode(HDC dc, int mode) {
    Context* context = Registry().contexts.Find(dc.value);
    // An unknown mode leaves the current one in place.
    if (!context || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int previous = context->bkMode;
    context->bkMode = mode;
    return previous;
}

int GetBkMode(HDC dc) {
    Context* context = Registry().contexts.Find(dc.value);
    return context ? context->bkMode : 0;
}

int wsprintfA(char* buffer, const char* format, ...) {
    constexpr int kLimit = 1024;  // characters including the terminator
    if (!buffer || !format) return 0;
    va_list args;
    va_start(args, format);
    // vsnprintf cuts the text at kLimit but returns its full length; the buffer must have room for
    // what is written.
    const int written = std::vsnprintf(buffer, kLimit, format, args);
    va_end(args);
    if (written < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // A 1500-character result reports 1023, the characters actually stored.
    return written < kLimit ? written : kLimit - 1;
}
