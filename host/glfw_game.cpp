// The desktop host: construction, the clock and the fixed-rate main loop.
#include "host/rt_game.h"

#include "host/picture.h"
#include "platform/sleep.h"

#include <GLFW/glfw3.h>

#include <cstdio>

// The one game that GlfwWindowSystem::window() and the static GLFW callbacks reach. The
// constructor sets it, and the destructor clears it only while it still points at that game, so
// destroying an older game leaves a newer one registered.
RtGlfwGame* RtGlfwGame::_glfwGame = nullptr;
int glfwGraphicsSeq = 0;

// Each GLFW error is printed at once, and the flush puts it out even when stdout is buffered and
// the process ends soon after.
void onGlfwError(int code, const char* text) {
    std::printf("GLFW Error: err=%i, msg=%s\n", code, text ? text : "");
    std::fflush(stdout);
}

namespace hexwend::host {
namespace {

// A WindowSystem that passes each call to GLFW. Calls about one window go to the window of the
// registered game.
class GlfwWindowSystem : public WindowSystem {
  public:
    double time() override { return glfwGetTime(); }
    void sleep(double seconds) override { platform::sleepSeconds(seconds); }
    void swapBuffers() override { glfwSwapBuffers(window()); }
    void pollEvents() override { glfwPollEvents(); }
    void waitEvents() override { glfwWaitEvents(); }
    bool focused() override { return glfwGetWindowAttrib(window(), GLFW_FOCUSED) != 0; }
    bool shouldClose() override { return glfwWindowShouldClose(window()) != 0; }
    bool keyPressed(int key) override {
        // False while the registered game has no window yet, so glfwGetKey is never given a null
        // window.
        return window() && glfwGetKey(window(), key) == GLFW_PRESS;
    }

    bool joystickPresent(int jid) override { return glfwJoystickPresent(jid) == GLFW_TRUE; }
    const float* joystickAxes(int jid, int* count) override {
        return glfwGetJoystickAxes(jid, count);
    }
    const unsigned char* joystickButtons(int jid, int* count) override {
        return glfwGetJoystickButtons(jid, count);
    }
    void setJoystickCallback(void (*callback)(int jid, int event)) override {
        glfwSetJoystickCallback(callback);
    }

    // False when there is no primary monitor or it reports no mode; `mode` is then left as it was.
    bool desktopMode(VideoMode& mode) override {
        GLFWmonitor* monitor = glfwGetPrimaryMonitor();
        const GLFWvidmode* current = monitor ? glfwGetVideoMode(monitor) : nullptr;
        if (!current) return false;
        mode = convert(*current);
        return true;
    }

    // Copies at most `capacity` modes and returns how many it wrote: 12 modes with a capacity of 8
    // give 8.
    int videoModes(VideoMode* modes, int capacity) override {
        GLFWmonitor* monitor = glfwGetPrimaryMonitor();
        int count = 0;
        const GLFWvidmode* all = monitor ? glfwGetVideoModes(monitor, &count) : nullptr;
        if (!all) return 0;
        int n = count < capacity ? count : capacity;
        for (int i = 0; i < n; ++i) modes[i] = convert(all[i]);
        return n;
    }

  private:
    // Needs a registered game: _glfwGame must not be null when any window call runs.
    static GLFWwindow* window() { return RtGlfwGame::_glfwGame->_window; }

    static VideoMode convert(const GLFWvidmode& m) {
        return VideoMode{m.width, m.height, m.redBits, m.greenBits, m.blueBits, m.refreshRate};
    }
};

} // namespace

// Built on first use and then shared by every game made with the default constructor.
WindowSystem& glfwWindowSystem() {
    static GlfwWindowSystem system;
    return system;
}

} // namespace hexwend::host

RtGlfwGame::RtGlfwGame() : RtGlfwGame(hexwend::host::glfwWindowSystem()) {}

// Registers this game before querying the desktop. The six entries are width, height, the red,
// green and blue bits, and the refresh rate. They are set only when a desktop mode is found.
RtGlfwGame::RtGlfwGame(hexwend::host::WindowSystem& system) : _system(&system) {
    _glfwGame = this;
    hexwend::host::VideoMode mode;
    if (_system->desktopMode(mode)) {
        _desktopMode[0] = mode.width;
        _desktopMode[1] = mode.height;
        _desktopMode[2] = mode.redBits;
        _desktopMode[3] = mode.greenBits;
        _desktopMode[4] = mode.blueBits;
        _desktopMode[5] = mode.refreshRate;
    }
}

RtGlfwGame::~RtGlfwGame() {
    if (_glfwGame == this) _glfwGame = nullptr;
}

// A rate of 0 keeps the old period, since Run then updates once per pass. Resetting _nextUpdate
// restarts the schedule, and Run's update loop reads that reset as a change of rate. For example,
// 60 gives a period of about 0.0167 s.
void RtGlfwGame::SetUpdateRate(int hertz) {
    RtGame::SetUpdateRate(hertz);
    if (hertz != 0) _updatePeriod = 1.0 / hertz;
    _nextUpdate = 0;
}

// The seconds are truncated to milliseconds: 1.2345 s gives 1234.
int RtGlfwGame::Millisecs() {
    return int(GetTime() * 1000);
}

double RtGlfwGame::GetTime() {
    return _system->time();
}

void RtGlfwGame::Sleep(double seconds) {
    _system->sleep(seconds);
}

// A suspended game blocks in waitEvents until something happens instead of polling. Both resuming
// and suspending clear the schedule, so time spent away is not caught up afterwards.
void RtGlfwGame::UpdateEvents() {
    if (_suspended) {
        _system->waitEvents();
    } else {
        _system->pollEvents();
    }
    if (_system->focused()) {
        _focus = true;
        if (_suspended) {
            ResumeGame();
            _nextUpdate = 0;
        }
    } else if (_focus && !_suspended) {
        // Only a window that has had the focus suspends the game when it loses it.
        SuspendGame();
        _nextUpdate = 0;
    }
}

void RtGlfwGame::Run() {
    SetDeviceWindow(640, 480, 6);
    StartGame();

    while (!_system->shouldClose()) {
        RenderGame();
        // A render that found nothing to change left the window's picture as it was; the
        // window keeps showing it without a swap.
        if (!hexwend::host::takePictureKept()) _system->swapBuffers();
        // Sleeps only while a schedule exists and the next update is still ahead.
        if (_nextUpdate != 0) {
            double delay = _nextUpdate - GetTime();
            if (delay > 0) Sleep(delay);
        }

        UpdateEvents();
        // A suspended game gets no updates, but the next pass still renders it.
        if (_suspended) continue;

        // With no rate set, there is one update per pass, paced by the render and the swap.
        if (_updateRate == 0) {
            UpdateGame();
            continue;
        }

        // Catch up with the schedule, at most four updates; a larger backlog is dropped and
        // the schedule restarts from the current time on the next pass.
        if (_nextUpdate == 0) _nextUpdate = GetTime();
        // Example with a period of 1/60 s that started 0.1 s late: each update adds 0.0167 s.
        // After four updates the schedule is still 0.033 s behind, so it is cleared.
        int updates = 0;
        while (updates < 4) {
            UpdateGame();
            ++updates;
            if (_nextUpdate == 0) break; // the update changed the rate
            _nextUpdate += _updatePeriod;
            if (_nextUpdate > GetTime()) break;
            if (updates == 4) _nextUpdate = 0;
        }
    }
}
