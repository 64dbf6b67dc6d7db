/*
 * Implements the scripted window system. The clock in `now` moves only through sleep, swapBuffers
 * and pollEvents, and counters and sleepsMs record each of those calls. Close, focus, joystick and
 * video-mode queries answer from fields that a test sets directly.
 */
#include "tests/support/fake_window_system.h"

#include <GLFW/glfw3.h>

#include <cmath>

namespace hexwend::testing {

void FakeWindowSystem::sleep(double seconds) {
    // Zero, negative and NaN durations are ignored and not recorded.
    if (!(seconds > 0)) return;
    // Truncates to whole milliseconds, so a sleep of 0.0157 s records 15 and advances the clock by
    // 0.015 s.
    int ms = int(std::trunc(seconds * 1000));
    sleepsMs.push_back(ms);
    now += ms / 1000.0;
}

void FakeWindowSystem::swapBuffers() {
    ++swaps;
    now += swapSeconds;
}

void FakeWindowSystem::pollEvents() {
    ++polls;
    now += pollSeconds;
    if (onEvents) onEvents();
}

void FakeWindowSystem::waitEvents() {
    ++waits;
    if (onEvents) onEvents();
}

bool FakeWindowSystem::shouldClose() {
    if (closeRequested) return true;
    // A negative count never closes the window. A count of n gives n more false answers and then
    // true.
    if (passesLeft < 0) return false;
    if (passesLeft == 0) return true;
    --passesLeft;
    return false;
}

bool FakeWindowSystem::joystickPresent(int jid) {
    return jid >= 0 && jid < 16 && joysticks[jid].present;
}

const float* FakeWindowSystem::joystickAxes(int jid, int* count) {
    *count = 0;
    if (!joystickPresent(jid) || !joysticks[jid].readable) return nullptr;
    FakeJoystick& joystick = joysticks[jid];
    ++joystick.reads;
    *count = int(joystick.axes.size());
    // An empty axis list still returns a non-null pointer with a count of 0, so null means only
    // that the joystick is absent or unreadable.
    static const float none = 0;
    return joystick.axes.empty() ? &none : joystick.axes.data();
}

const unsigned char* FakeWindowSystem::joystickButtons(int jid, int* count) {
    *count = 0;
    if (!joystickPresent(jid) || !joysticks[jid].readable) return nullptr;
    FakeJoystick& joystick = joysticks[jid];
    *count = int(joystick.buttons.size());
    // Buttons follow the same rule as axes, but reading them does not add to `reads`.
    static const unsigned char none = 0;
    return joystick.buttons.empty() ? &none : joystick.buttons.data();
}

void FakeWindowSystem::reportJoystick(int jid, bool connected) {
    if (joystickCallback) joystickCallback(jid, connected ? GLFW_CONNECTED : GLFW_DISCONNECTED);
}

bool FakeWindowSystem::desktopMode(host::VideoMode& mode) {
    if (!hasDesktopMode) return false;
    mode = desktop;
    return true;
}

int FakeWindowSystem::videoModes(host::VideoMode* out, int capacity) {
    int n = 0;
    for (const host::VideoMode& mode : modes) {
        // Copies modes in order and stops at `capacity`. The return value is how many were
        // written.
        if (n == capacity) break;
        out[n++] = mode;
    }
    return n;
}

} // namespace hexwend::testing
