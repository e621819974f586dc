#pragma once

#include <chrono>
#include <functional>
#include <string>

class wxWindow;

namespace testsupport {

// What every window test needs before its first window (the theme registry)
// and releases after the last one.
void setUpGuiEnvironment();
void tearDownGuiEnvironment();

// Lets pending toolkit events, paints and idle handlers run.
void pumpEvents(int rounds = 5);

// Lets events run until `done` holds or `limit` passed (a bound on waiting
// for something that comes over the toolkit's loop, not a check of speed);
// returns whether it holds.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));

// Saves what the window shows on screen as a PNG named `name` in the
// screenshot folder ($TB_SCREENSHOT_DIR, else "screenshots" beside the test
// binaries) for a person to look at. Returns the path, empty on failure.
std::string saveScreenshot(wxWindow* window, const std::string& name);

// The path of the PNG named `name` in the screenshot folder (created when
// missing), for pictures a test paints itself.
std::string screenshotPath(const std::string& name);

} // namespace testsupport
