#include "app/DemoApp.h"

#include <type_traits>

// Nothing is scheduled at exit for the application object: teardown of the main window
// releases what it holds.
static_assert(std::is_trivially_destructible_v<DemoApp>);

// Constructed after the tape objects (priority 200), which it configures.
__attribute__((init_priority(300))) DemoApp demoApp;

HINSTANCE instanceHandle;
