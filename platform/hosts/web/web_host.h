#pragma once
// What the web host offers the browser build's entry point beyond platform/host.h: the page's
// words around the canvas. The values spoken come from the program through a callback, so the
// host knows nothing of the application.
#include <functional>
#include <string>

namespace host {

// Shown above the canvas (an empty text hides it): what the page could not do as asked.
void ShowWebNotice(const std::string& text);
// Said by the page's polite live region, which a screen reader reads out when it is idle.
void AnnounceOnWeb(const std::string& text);
// What the live region says when the person asks for the values (a key, or the page's button).
void SetWebReadout(std::function<std::string()> readout);

}  // namespace host
