// The four value scroll bars and their readouts.
#include "app/DemoApp.h"
#include "flight/FormatSignificant.h"
#include "flight/ScrollMapping.h"

namespace {

// Keeps the scroll bars, the flight values and the text readouts in step. At start-up positions
// are computed from the flight values; afterwards a scroll message takes the reverse path, from
// position to value, then marks two panels for repainting and rewrites the readouts. The bar,
// readout, position and lost-flag arrays share the index order declared here, so a reordering must
// reach all of them.
enum ValueIndex { kAcceleration = 0, kAirspeed = 1, kVerticalSpeed = 2, kAltitude = 3 };

constexpr int kSignificantDigits = 4;

}  // namespace

void DemoApp::InitialiseValueControls() {
    const int range = flight.scrollRange;
    const int positions[4] = {
        HalfRangePosition(flight.acceleration, flight.maxAcceleration, range),
        FullRangePosition(flight.airspeed, flight.maxAirspeed, range),
        HalfRangePosition(flight.verticalSpeed, flight.maxVerticalSpeed, range),
        FullRangePosition(flight.altitude, flight.maxAltitude, range),
    };
    for (int i = 0; i < 4; ++i) {
        // The range goes in before the position, because Windows holds a position within the range
        // current at that moment.
        SetScrollRange(scrollBars[i], SB_CTL, 0, range, FALSE);
        SetScrollPos(scrollBars[i], SB_CTL, positions[i], FALSE);
    }
    UpdateReadouts();
}

void DemoApp::OnScroll(int code, int thumbPosition, HWND scrollBar) {
    if (feed) return;  // a flight source holds the values: the thumbs follow it alone
    int index = 0;
    while (index < 4 && !(scrollBars[index] == scrollBar)) ++index;
    // The null test matters even after a match, since a null handle would equal an empty slot in
    // scrollBars.
    if (index == 4 || !scrollBar) return;

    const int range = flight.scrollRange;
    // A page is a tenth of half the range: with a range of 1000, 500 / 10 gives 50 positions.
    const int page = (range / 2) / 10;
    const int current = GetScrollPos(scrollBar, SB_CTL);
    int position = 0;
    switch (code) {
        case SB_LINEUP: position = current - 1 < 0 ? 0 : current - 1; break;
        case SB_LINEDOWN: position = current + 1 > range ? range : current + 1; break;
        case SB_PAGEUP: position = current - page < 0 ? 0 : current - page; break;
        case SB_PAGEDOWN: position = current + page > range ? range : current + page; break;
        case SB_THUMBPOSITION: position = thumbPosition; break;
        default: return;  // tracking and the rest change nothing until the thumb is released
    }
    // Windows leaves the thumb where it was unless the program moves it, so a released drag would
    // spring back without this.
    SetScrollPos(scrollBar, SB_CTL, position, TRUE);

    // Panels are repainted in pairs: 0 and 1 for acceleration or airspeed, 2 and 3 for vertical
    // speed or altitude.
    int firstPanel = 0;
    switch (index) {
        case kAcceleration:
            flight.acceleration = HalfRangeValue(position, flight.maxAcceleration, range);
            break;
        case kAirspeed:
            flight.airspeed = FullRangeValue(position, flight.maxAirspeed, range);
            break;
        case kVerticalSpeed:
            flight.verticalSpeed = HalfRangeValue(position, flight.maxVerticalSpeed, range);
            firstPanel = 2;
            break;
        case kAltitude:
            flight.altitude = FullRangeValue(position, flight.maxAltitude, range);
            firstPanel = 2;
            break;
    }
    InvalidateRect(panelWindows[firstPanel], nullptr, FALSE);
    InvalidateRect(panelWindows[firstPanel + 1], nullptr, FALSE);
    UpdateReadouts();
    WakeClock();
}

// A lost quantity's readout is blank: nothing that could be taken for its value.
void DemoApp::UpdateReadouts() {
    char significant[20] = "";
    FormatReadoutNumber(flight.acceleration, kSignificantDigits, significant);
    // wsprintfA has no floating-point format, so the number arrives already converted to text.
    wsprintfA(textBuffer, "%s kts/sec", significant);
    SetWindowTextA(readouts[kAcceleration], flightLost.airspeed ? "" : textBuffer);
    // The cast drops the fraction towards zero, so 249.9 reads 249. textBuffer is reused, so each
    // text must reach its window before the next is formatted.
    wsprintfA(textBuffer, "%d kts", int(flight.airspeed));
    SetWindowTextA(readouts[kAirspeed], flightLost.airspeed ? "" : textBuffer);
    wsprintfA(textBuffer, "%d fpm", int(flight.verticalSpeed));
    SetWindowTextA(readouts[kVerticalSpeed], flightLost.verticalSpeed ? "" : textBuffer);
    wsprintfA(textBuffer, "%d ft", int(flight.altitude));
    SetWindowTextA(readouts[kAltitude], flightLost.altitude ? "" : textBuffer);
}

void DemoApp::ShowLostValues() {
    // Acceleration has no flag of its own and is lost together with airspeed.
    const bool lost[4] = {flightLost.airspeed, flightLost.airspeed, flightLost.verticalSpeed, flightLost.altitude};
    for (int i = 0; i < 4; ++i)
        EnableWindow(scrollBars[i], !lost[i]);
    UpdateReadouts();
}
