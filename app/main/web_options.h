#pragma once
// What the page's address may ask of the browser build: a still picture that equals the
// snapshot tool's, `?preset=none|reset|stress&ticks=N`, or a reading-experiment session,
// `?experiment&seed=N&trials=N&participant=ID&exposure=S`, one of the site's sample
// recordings replayed, `?replay=NAME&at=SECONDS`, or the live flight its server relays,
// `?live`. The page passes each key=value of
// its query as the two arguments "--key" "value"; anything else is refused with a reason.
#include <string>
#include <vector>

#include "sources/Receiver.h"

enum class WebPreset { None, Reset, Stress };

struct WebOptions {
    bool comparable = false;  // a preset or ticks was asked for: the virtual clock
    WebPreset preset = WebPreset::None;
    long ticks = 0;
    // The experiment's keys as program options ("--experiment", "--seed", "7", ...), for the
    // program's own command-line parser to judge; empty unless ?experiment was given.
    std::vector<std::string> experimentArguments;
    // A sample of the site to replay, as its file name ("takeoff-climb.csv"; empty: none), from
    // that many seconds after its first line.
    std::string replay;
    double at = 0;
    bool live = false;  // ?live: follow the server's live source
};

constexpr long kMaxWebTicks = 1000000;
constexpr size_t kMaxSampleNameLength = 40;

// What the page takes, as a sentence for a person.
extern const char kWebOptionsAccepted[];

// Fills `options` and returns true, or leaves them at their defaults and returns false with
// `problem` saying in one printable line what was wrong (quoted input cut and escaped).
bool ParseWebOptions(int argc, const char* const* argv, WebOptions* options, std::string* problem);

// What the live server's first message says of its source: which protocol its datagrams are
// in ("flightgear", "xplane", or "none" for a server without a source), where it receives them
// and whether the instruments' values are wanted.
struct LiveSource {
    bool any = false;  // false: the server has no source
    sources::Protocol protocol = sources::Protocol::FlightGear;
    std::string address;
    bool instruments = false;
};

constexpr size_t kMaxLiveAddress = 64;

// Fills `source` and returns true, or returns false with `problem` saying in one printable line
// what the server sent that the page cannot use.
bool ParseLiveSource(const char* protocol, const char* address, bool instruments, LiveSource* source,
                     std::string* problem);
