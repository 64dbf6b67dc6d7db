/*
 * Drives the desktop host without a window. Input calls become the same GLFW callbacks the host
 * registers (OnKey, OnChar, OnCursorPos, OnWindowSize), and window, URL and data-path operations
 * are replaced by records and a data folder. The fake clock moves when update() advances one
 * update period after each UpdateGame, and frame() pairs a render with an update. Keys that have a
 * GLFW code are held in the fake system's keysDown; other keys are held in a private set and sent
 * directly as key events.
 */
#include "tests/support/headless_game.h"

#include <GLFW/glfw3.h>

namespace hexwend::testing {

// The base is given fakeSystem, which already exists because the private holder base comes first
// in the base list.
HeadlessGame::HeadlessGame() : RtGlfwGame(fakeSystem) {
#ifdef HEXWEND_BINARY_DIR
    dataDir = HEXWEND_BINARY_DIR "/data";
#endif
}

HeadlessGame::~HeadlessGame() = default;

void HeadlessGame::update(int count) {
    for (int i = 0; i < count; ++i) {
        UpdateGame();
        // With an update rate of 60, each update moves the clock by 1/60 s. A rate of 0 or below
        // leaves the clock where it is.
        if (_updateRate > 0) fakeSystem.now += 1.0 / _updateRate;
    }
}

void HeadlessGame::frame(int count) {
    for (int i = 0; i < count; ++i) {
        render();
        update();
    }
}

void HeadlessGame::runLoop(int passes) {
    // Sets how many shouldClose checks pass before the fake window asks to close, so Run returns
    // after that many checks.
    fakeSystem.passesLeft = passes;
    Run();
}

int HeadlessGame::glfwKeyFor(int key) {
    // Finds the GLFW code by scanning every code for one that TransKey maps to `key`. The first
    // match wins, and -1 means no GLFW key maps to it.
    for (int glfwKey = 0; glfwKey <= GLFW_KEY_LAST; ++glfwKey) {
        if (TransKey(glfwKey) == key) return glfwKey;
    }
    return -1;
}

void HeadlessGame::press(int key) {
    int glfwKey = glfwKeyFor(key);
    if (glfwKey < 0) {
        // Keys without a GLFW code skip the GLFW path and are sent directly as runtime key events.
        heldOtherKeys_.insert(key);
        KeyEvent(host::kKeyDown, key);
        return;
    }
    fakeSystem.keysDown.insert(glfwKey);
    // A null window pointer takes the place of the GLFW window, which does not exist here.
    OnKey(nullptr, glfwKey, 0, GLFW_PRESS, 0);
}

void HeadlessGame::repeat(int key) {
    int glfwKey = glfwKeyFor(key);
    if (glfwKey < 0) {
        KeyEvent(host::kKeyDown, key);
        return;
    }
    OnKey(nullptr, glfwKey, 0, GLFW_REPEAT, 0);
}

void HeadlessGame::release(int key) {
    int glfwKey = glfwKeyFor(key);
    if (glfwKey < 0) {
        heldOtherKeys_.erase(key);
        KeyEvent(host::kKeyUp, key);
        return;
    }
    fakeSystem.keysDown.erase(glfwKey);
    OnKey(nullptr, glfwKey, 0, GLFW_RELEASE, 0);
}

bool HeadlessGame::held(int key) const {
    int glfwKey = glfwKeyFor(key);
    return glfwKey < 0 ? heldOtherKeys_.count(key) > 0 : fakeSystem.keysDown.count(glfwKey) > 0;
}

void HeadlessGame::type(const String& text) {
    // Each element is delivered as one character callback, in order.
    for (int i = 0; i < text.Length(); ++i) OnChar(nullptr, unsigned(text[i]));
}

void HeadlessGame::moveMouse(float x, float y) {
    mouseX_ = x;
    mouseY_ = y;
    OnCursorPos(nullptr, x, y);
}

void HeadlessGame::mouseDown(int button) {
    MouseEvent(host::kMouseDown, button, mouseX_, mouseY_);
}

void HeadlessGame::mouseUp(int button) {
    MouseEvent(host::kMouseUp, button, mouseX_, mouseY_);
}

void HeadlessGame::click(float x, float y, int button) {
    moveMouse(x, y);
    mouseDown(button);
    mouseUp(button);
}

void HeadlessGame::closeWindow() {
    KeyEvent(host::kKeyDown, host::kCloseKey);
    KeyEvent(host::kKeyUp, host::kCloseKey);
}

void HeadlessGame::resize(int width, int height) {
    OnWindowSize(nullptr, width, height);
}

void HeadlessGame::loseFocus() {
    fakeSystem.isFocused = false;
    UpdateEvents();
}

void HeadlessGame::regainFocus() {
    fakeSystem.isFocused = true;
    UpdateEvents();
}

void HeadlessGame::plugJoystick(int jid, int axisCount, int buttonCount) {
    FakeJoystick& joystick = fakeSystem.joysticks[jid];
    joystick.present = true;
    // Axes start at 0 and buttons start released. Only after that is the host told of the
    // connection.
    joystick.axes.assign(size_t(axisCount), 0.0f);
    joystick.buttons.assign(size_t(buttonCount), 0);
    fakeSystem.reportJoystick(jid, true);
}

void HeadlessGame::unplugJoystick(int jid) {
    fakeSystem.joysticks[jid].present = false;
    fakeSystem.reportJoystick(jid, false);
}

void HeadlessGame::setJoystickAxis(int jid, int axis, float value) {
    // at() throws std::out_of_range for an axis index beyond the count given to plugJoystick.
    fakeSystem.joysticks[jid].axes.at(size_t(axis)) = value;
}

void HeadlessGame::setJoystickButton(int jid, int button, bool pressed) {
    fakeSystem.joysticks[jid].buttons.at(size_t(button)) = pressed ? 1 : 0;
}

void HeadlessGame::SetDeviceWindow(int width, int height, int flags) {
    // As the desktop host does: a new window must be focused once before losing the focus
    // suspends, and no key stays down in the game across the change.
    _focus = false;
    // The first request releases nothing. Each later request releases the held keys before it is
    // recorded.
    if (!windowRequests_.empty()) releaseHeldKeys();
    windowRequests_.push_back({width, height, flags});
    _width = width;
    _height = height;
}

void HeadlessGame::OpenUrl(String url) {
    openedUrls_.push_back(url.ToUtf8());
}

String HeadlessGame::PathToFilePath(String path) {
    String prefix("vorpix://data/");
    if (path.StartsWith(prefix)) {
        // A data path keeps the text after its prefix and appends it to dataDir with a slash, so
        // the prefix followed by maps/a.txt becomes dataDir/maps/a.txt. Any other path goes to the
        // desktop host's own mapping.
        std::string full = dataDir + "/" + path.Slice(prefix.Length()).ToUtf8();
        return String::FromBytes(reinterpret_cast<const unsigned char*>(full.data()), full.size());
    }
    return RtGlfwGame::PathToFilePath(path);
}

} // namespace hexwend::testing
