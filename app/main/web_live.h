#pragma once
// The page following the live flight its server relays (`?live`); the page's script holds the
// connection and hands over what arrives (web_live.cpp's exported functions).
#include "sources/FlightFeed.h"

// The feed the page follows: flagged until the server's source is known and sends.
sources::FlightFeed* StartLiveFeed();
