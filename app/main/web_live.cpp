// The live flight in the page: the server passes every datagram of its source unparsed, and
// they go into the same live feed the desktop's UDP socket feeds, so that both judge every line
// and packet alike. The page's script (index.html) holds the WebSocket, reconnects, and calls
// the functions below; this file says on the page what it follows and raises the flags when
// the connection is lost.
#include <emscripten.h>

#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/DemoApp.h"
#include "app/main/web_live.h"
#include "app/main/web_options.h"
#include "sources/DatagramQueue.h"

namespace {

// Datagrams waiting for the next clock tick: more than a tick's worth from any simulator.
constexpr size_t kQueuedDatagrams = 4096;
constexpr size_t kMaxServerName = 80;

EM_JS(void, orvale_live_status, (const char* text), {
    var status = document.getElementById('orvale-source');
    if (!status) return;
    status.textContent = UTF8ToString(text);
    status.hidden = !status.textContent;
});

// The page's flag event, for whoever watches the page (its tests among them): each quantity's
// flag, `lost` when any shows, and the time.
EM_JS(void, orvale_live_flags, (int airspeed, int altitude, int verticalSpeed), {
    var detail = {airspeed: !!airspeed, altitude: !!altitude, verticalSpeed: !!verticalSpeed, at: Date.now()};
    detail.lost = detail.airspeed || detail.altitude || detail.verticalSpeed;
    document.documentElement.dataset.orvaleFlags = detail.lost ? 'lost' : 'clear';
    document.dispatchEvent(new CustomEvent('orvale-flags', {detail: detail}));
});

// The page's script connects, and reconnects, from now on.
EM_JS(void, orvale_live_follow, (), {
    if (Module['orvaleFollowLive']) Module['orvaleFollowLive']();
});

class PageLiveFeed : public sources::FlightFeed {
public:
    sources::FeedView Tick(uint64_t nowMs, int tickMs, const sources::FlightLimits& limits) override {
        sources::FeedView view;
        if (inner_)
            view = inner_->Tick(nowMs, tickMs, limits);
        if (!inner_ || !connected_) {
            view.show = false;
            view.lost = {true, true, true};  // nothing can arrive
        }
        if (!flagsReported_ || !(view.lost == flagsShown_)) {
            flagsReported_ = true;
            flagsShown_ = view.lost;
            orvale_live_flags(view.lost.airspeed, view.lost.altitude, view.lost.verticalSpeed);
        }
        return view;
    }
    void Resume(uint64_t nowMs) override {
        if (inner_)
            inner_->Resume(nowMs);
    }
    std::string Describe() const override { return inner_ ? inner_->Describe() : "live flight"; }
    long Malformed() const override { return inner_ ? inner_->Malformed() : 0; }

    void Connected(bool connected, const std::string& server) {
        connected_ = connected;
        server_ = server;
        if (queue_)
            queue_->Clear();
        if (!connected)
            Say("Live flight: no connection to the server at " + server_ + "; trying again every second.");
        else if (!inner_)
            Say("Live flight: connected to the server at " + server_ + ", waiting for it to name its source.");
    }

    // The server's first message on a connection; a source other than the last starts afresh.
    bool Open(const LiveSource& source, const std::string& problem) {
        if (!problem.empty()) {
            Forget();
            Say("Live flight: the server at " + server_ + " sent what the page cannot use: " + problem + ".");
            return false;
        }
        if (!source.any) {
            Forget();
            Say("The server at " + server_ + " has no live source: start it with one, for example make web-serve "
                "WEB_SOURCE=\"--flightgear=5500\" or WEB_SOURCE=\"--xplane\".");
            return true;
        }
        const sources::Reading reading = source.instruments ? sources::Reading::Instruments : sources::Reading::FlightModel;
        if (!inner_ || source.protocol != protocol_ || source.address != address_ || reading != reading_) {
            auto queue = std::make_unique<sources::DatagramQueue>(source.address, kQueuedDatagrams);
            queue_ = queue.get();
            inner_ = sources::OpenLiveFeed(std::move(queue), source.protocol, reading);
            protocol_ = source.protocol;
            address_ = source.address;
            reading_ = reading;
        }
        Say("Live flight: " + std::string(protocol_ == sources::Protocol::XPlane ? "X-Plane" : "FlightGear") +
            " data received by the server at " + server_ + " on " + address_ + " (" +
            (reading_ == sources::Reading::Instruments ? "the aircraft's instruments" : "the flight model's values") +
            ").");
        return true;
    }

    void Datagram(const unsigned char* bytes, size_t size) {
        if (queue_ && connected_)
            queue_->Push(bytes, size);
        ++received_;
    }
    long Received() const { return received_; }

private:
    void Forget() {
        inner_.reset();
        queue_ = nullptr;
    }
    static void Say(const std::string& text) { orvale_live_status(text.c_str()); }

    std::unique_ptr<sources::FlightFeed> inner_;
    sources::DatagramQueue* queue_ = nullptr;  // inner_'s receiver
    sources::Protocol protocol_ = sources::Protocol::FlightGear;
    sources::Reading reading_ = sources::Reading::FlightModel;
    std::string address_, server_;
    bool connected_ = false;
    bool flagsReported_ = false;
    sources::QuantityFlags flagsShown_;
    long received_ = 0;
};

PageLiveFeed pageLive;

// A new source's name joins the window's caption, and so the page's title.
void ShowSource() {
    if (demoApp.feed == &pageLive && demoApp.mainWindow)
        demoApp.StartFeed();
}

}  // namespace

sources::FlightFeed* StartLiveFeed() {
    orvale_live_follow();
    return &pageLive;
}

// The connection to the server opened (1) or was lost (0); `server` is the page's host.
extern "C" EMSCRIPTEN_KEEPALIVE void orvale_live_connection(int connected, const char* server) {
    pageLive.Connected(connected != 0, Printable(std::string(server ? server : "").substr(0, kMaxServerName)));
}

// The server's first message, as the page's script read it: 0 when the page can follow it.
extern "C" EMSCRIPTEN_KEEPALIVE int orvale_live_open(const char* protocol, const char* address, int instruments) {
    LiveSource source;
    std::string problem;
    ParseLiveSource(protocol, address, instruments != 0, &source, &problem);
    const bool ok = pageLive.Open(source, problem);
    ShowSource();
    return ok && source.any ? 0 : 1;
}

// One datagram of the source, unparsed.
extern "C" EMSCRIPTEN_KEEPALIVE void orvale_live_datagram(const unsigned char* bytes, int size) {
    if (size >= 0)
        pageLive.Datagram(bytes, size_t(size));
}

// For the page's tests: what the page's program was handed and dropped as malformed, and the
// altitude it shows.
extern "C" EMSCRIPTEN_KEEPALIVE double orvale_live_received() { return double(pageLive.Received()); }
extern "C" EMSCRIPTEN_KEEPALIVE double orvale_live_malformed() { return double(pageLive.Malformed()); }
extern "C" EMSCRIPTEN_KEEPALIVE double orvale_live_altitude() { return demoApp.flight.altitude; }
