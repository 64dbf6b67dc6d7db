/*
 * Gathers the host's key, mouse, touch, motion and joystick events between two updates and answers
 * the game's input queries. Every button of every kind is a key code below kKeys. Event handlers
 * feed keyDown and keyUp, which keep the held state and record presses through p_PutKeyHit.
 * p_BeginUpdate polls the joysticks into the same key codes, and p_EndUpdate clears the presses
 * and characters gathered since the last update. The rt_input_ functions forward to
 * rt_input_device, so it must be set before they are called.
 */
#include "app/input_device.h"

#include "app/app.h"

c_InputDevice* rt_input_device = nullptr;

namespace {

constexpr int kLeftMouse = 1;
constexpr int kFirstTouch = 384;
constexpr int kFirstJoystickKey = 256;

} // namespace

// Two elements per axis array and 32 buttons; releaseJoystick and p_BeginUpdate loop over exactly
// these sizes.
c_JoyState* c_JoyState::m_new() {
    gc_assign(m_joyx, Array<float>(2));
    gc_assign(m_joyy, Array<float>(2));
    gc_assign(m_joyz, Array<float>(2));
    gc_assign(m_buttons, Array<bool>(32));
    return this;
}

void c_JoyState::mark() {
    gc_mark_q(m_joyx);
    gc_mark_q(m_joyy);
    gc_mark_q(m_joyz);
    gc_mark_q(m_buttons);
}

// Key arrays are indexed directly by key code 0 ... 511, and each joystick port gets its own state
// object.
c_InputDevice* c_InputDevice::m_new() {
    gc_assign(m_joyStates, Array<c_JoyState*>(kJoysticks));
    gc_assign(m_keyDown, Array<bool>(kKeys));
    gc_assign(m_keyHitQueue, Array<int>(kHitQueue));
    gc_assign(m_keyHit, Array<int>(kKeys));
    gc_assign(m_charQueue, Array<int>(kCharQueue));
    gc_assign(m_touchX, Array<float>(kFingers));
    gc_assign(m_touchY, Array<float>(kFingers));
    for (int i = 0; i < kJoysticks; ++i) gc_assign(m_joyStates[i], (new c_JoyState())->m_new());
    return this;
}

void c_InputDevice::mark() {
    gc_mark_q(m_joyStates);
    gc_mark_q(m_keyDown);
    gc_mark_q(m_keyHitQueue);
    gc_mark_q(m_keyHit);
    gc_mark_q(m_charQueue);
    gc_mark_q(m_touchX);
    gc_mark_q(m_touchY);
}

// Counts a press and queues its key so that p_EndUpdate can zero only the counts that were
// touched. Once 33 presses are queued in one update, further presses are dropped, count and all.
// The caller must pass a key within 0 ... kKeys - 1.
int c_InputDevice::p_PutKeyHit(int key) {
    if (m_keyHitPut == m_keyHitQueue.Length()) return 0;
    m_keyHit[key] += 1;
    m_keyHitQueue[m_keyHitPut] = key;
    m_keyHitPut += 1;
    return 0;
}

// Only an up-to-down change counts as a hit. Two downs in a row without an up give one hit.
void c_InputDevice::keyDown(int key) {
    if (m_keyDown[key]) return;
    m_keyDown[key] = true;
    p_PutKeyHit(key);
    // The left button and the first touch are one pointer.
    if (key == kLeftMouse) {
        m_keyDown[kFirstTouch] = true;
        p_PutKeyHit(kFirstTouch);
    } else if (key == kFirstTouch) {
        m_keyDown[kLeftMouse] = true;
        p_PutKeyHit(kLeftMouse);
    }
}

// A release queues nothing, so a hit from the same update stays readable.
void c_InputDevice::keyUp(int key) {
    if (!m_keyDown[key]) return;
    m_keyDown[key] = false;
    if (key == kLeftMouse) {
        m_keyDown[kFirstTouch] = false;
    } else if (key == kFirstTouch) {
        m_keyDown[kLeftMouse] = false;
    }
}

int c_InputDevice::p_KeyEvent(int event, int key) {
    // Codes from outside the numbering are not keys.
    bool valid = key > 0 && key < kKeys;
    // KeyChar carries a character code rather than a key, so it skips the key range check. At most
    // 32 characters are queued per update.
    switch (event) {
    case c_RtGameEvent::KeyDown:
        if (valid) keyDown(key);
        break;
    case c_RtGameEvent::KeyUp:
        if (valid) keyUp(key);
        break;
    case c_RtGameEvent::KeyChar:
        if (m_charPut < m_charQueue.Length()) {
            m_charQueue[m_charPut] = key;
            m_charPut += 1;
        }
        break;
    default:
        break;
    }
    return 0;
}

int c_InputDevice::p_MouseEvent(int event, int button, float x, float y) {
    // The mouse position is also written to touch slot 0, so finger 0 follows the mouse.
    auto moveTo = [&] {
        m_mouseX = x;
        m_mouseY = y;
        m_touchX[0] = x;
        m_touchY[0] = y;
    };
    switch (event) {
    case c_RtGameEvent::MouseDown:
        // Buttons 0 ... 2 become key codes 1 ... 3. Only a press moves the pointer; a release
        // leaves it where it was.
        if (button >= 0 && button < 3) keyDown(button + 1);
        moveTo();
        break;
    case c_RtGameEvent::MouseUp:
        if (button >= 0 && button < 3) keyUp(button + 1);
        break;
    case c_RtGameEvent::MouseMove:
        moveTo();
        break;
    default:
        break;
    }
    return 0;
}

int c_InputDevice::p_TouchEvent(int event, int finger, float x, float y) {
    // Fingers outside 0 ... 31 are ignored. Finger f is key 384 + f, so finger 2 is key 386.
    if (finger < 0 || finger >= kFingers) return 0;
    auto moveTo = [&] {
        m_touchX[finger] = x;
        m_touchY[finger] = y;
        if (finger == 0) {
            m_mouseX = x;
            m_mouseY = y;
        }
    };
    switch (event) {
    case c_RtGameEvent::TouchDown:
        keyDown(kFirstTouch + finger);
        moveTo();
        break;
    case c_RtGameEvent::TouchUp:
        keyUp(kFirstTouch + finger);
        break;
    case c_RtGameEvent::TouchMove:
        moveTo();
        break;
    default:
        break;
    }
    return 0;
}

// Only accelerometer readings are kept; other motion events do nothing.
int c_InputDevice::p_MotionEvent(int event, int /*data*/, float x, float y, float z) {
    if (event == c_RtGameEvent::MotionAccel) {
        m_accelX = x;
        m_accelY = y;
        m_accelZ = z;
    }
    return 0;
}

// The joystick must be within 0 ... kJoysticks - 1.
void c_InputDevice::releaseJoystick(int joystick) {
    c_JoyState* state = m_joyStates[joystick];
    for (int i = 0; i < 2; ++i) {
        state->m_joyx[i] = 0;
        state->m_joyy[i] = 0;
        state->m_joyz[i] = 0;
    }
    for (int b = 0; b < 32; ++b) {
        state->m_buttons[b] = false;
        // Joystick 1, button 5 is key 256 + 32 + 5 = 293.
        m_keyDown[kFirstJoystickKey + 32 * joystick + b] = false;
    }
}

int c_InputDevice::p_BeginUpdate() {
    // Without a game nothing is polled, and the joystick keys keep their earlier state.
    if (!rt_app__game) return 0;
    int joystick = 0;
    for (; joystick < kJoysticks; ++joystick) {
        c_JoyState* state = m_joyStates[joystick];
        // The host's joystick list has no gaps: the first absent port ends the poll.
        if (!rt_app__game->PollJoystick(joystick, state->m_joyx, state->m_joyy, state->m_joyz,
                                        state->m_buttons)) {
            break;
        }
        for (int b = 0; b < 32; ++b) {
            int key = kFirstJoystickKey + 32 * joystick + b;
            // A released button clears its key. A newly pressed one records a hit; a held one
            // records nothing more.
            if (!state->m_buttons[b]) {
                m_keyDown[key] = false;
            } else if (!m_keyDown[key]) {
                m_keyDown[key] = true;
                p_PutKeyHit(key);
            }
        }
    }
    // The port that failed and those after it have no pad this update (it was unplugged,
    // or the pads moved down a port): none of their buttons may stay held from an earlier
    // poll, and their sticks and triggers rest.
    for (; joystick < kJoysticks; ++joystick) releaseJoystick(joystick);
    return 0;
}

int c_InputDevice::p_EndUpdate() {
    // Every increment of a count queues its key, so zeroing the queued keys resets every nonzero
    // count.
    for (int i = 0; i < m_keyHitPut; ++i) m_keyHit[m_keyHitQueue[i]] = 0;
    m_keyHitPut = 0;
    m_charGet = 0;
    m_charPut = 0;
    return 0;
}

bool c_InputDevice::p_KeyDown(int key) {
    // Key 0 and out-of-range codes read as up.
    return key > 0 && key < kKeys && m_keyDown[key];
}

int c_InputDevice::p_KeyHit(int key) {
    return key > 0 && key < kKeys ? m_keyHit[key] : 0;
}

float c_InputDevice::p_MouseX() {
    return m_mouseX;
}

float c_InputDevice::p_MouseY() {
    return m_mouseY;
}

float c_InputDevice::p_TouchX(int finger) {
    return finger >= 0 && finger < kFingers ? m_touchX[finger] : 0;
}

float c_InputDevice::p_TouchY(int finger) {
    return finger >= 0 && finger < kFingers ? m_touchY[finger] : 0;
}

float c_InputDevice::p_JoyX(int index, int joystick) {
    // Nothing is range-checked here: index must be 0 or 1 and joystick 0 ... 3.
    return m_joyStates[joystick]->m_joyx[index];
}

float c_InputDevice::p_JoyY(int index, int joystick) {
    return m_joyStates[joystick]->m_joyy[index];
}

int rt_input_SetInputDevice(c_InputDevice* device) {
    gc_assign(rt_input_device, device);
    return 0;
}

bool rt_input_KeyDown(int key) {
    return rt_input_device->p_KeyDown(key);
}

int rt_input_KeyHit(int key) {
    return rt_input_device->p_KeyHit(key);
}

bool rt_input_MouseDown(int button) {
    // Mouse button b is key b + 1, so button 0 is key 1.
    return rt_input_device->p_KeyDown(button + 1);
}

float rt_input_MouseX() {
    return rt_input_device->p_MouseX();
}

float rt_input_MouseY() {
    return rt_input_device->p_MouseY();
}

bool rt_input_TouchDown(int finger) {
    return rt_input_device->p_KeyDown(384 + finger);
}

float rt_input_TouchX(int finger) {
    return rt_input_device->p_TouchX(finger);
}

float rt_input_TouchY(int finger) {
    return rt_input_device->p_TouchY(finger);
}

bool rt_input_JoyDown(int button, int joystick) {
    // The OR equals the sum 256 + 32 * joystick + button only for button 0 ... 31 and joystick 0
    // ... 3. Button 5 on joystick 1 gives 256 | 32 | 5 = 293.
    return rt_input_device->p_KeyDown(256 | (joystick * 32) | button);
}

float rt_input_JoyX(int index, int joystick) {
    return rt_input_device->p_JoyX(index, joystick);
}

float rt_input_JoyY(int index, int joystick) {
    return rt_input_device->p_JoyY(index, joystick);
}
