// The device scale and the text cell probe: settings that every context reads when it draws.
#include <algorithm>

#include "platform/gdi/objects.h"

namespace gdi::detail {

int deviceScale = 1;
std::optional<uint32_t> textCellProbe;

}  // namespace gdi::detail

namespace gdi {

void SetDeviceScale(int scale) { detail::deviceScale = std::clamp(scale, 1, kMaxDeviceScale); }

int DeviceScale() { return detail::deviceScale; }

void SetTextCellProbe(std::optional<COLORREF> colour) {
    detail::textCellProbe = colour ? std::optional<uint32_t>(detail::ToPixel(*colour)) : std::nullopt;
}

}  // namespace gdi
