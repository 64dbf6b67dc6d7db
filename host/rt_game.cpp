/*
 * The platform-neutral host keeps the game delegate and the started and suspended flags, and
 * answers platform queries with empty results (zero, null, false or an empty array). Each
 * lifecycle and input call is guarded by those flags, then passed through RT_GAME_CALL, which ends
 * the process on an escaping ThrowableObject and then runs one collector step. The static _game
 * points at the most recently constructed host. Calls made before StartGame are dropped, and
 * UpdateGame also stops while the game is suspended.
 */
#include "host/rt_game.h"

#include "runtime/errors.h"

#include <cstdlib>

RtGame* RtGame::_game = nullptr;

RtGame::RtGame() {
    // A later host replaces any earlier one as the process's host.
    _game = this;
}

RtGame::~RtGame() {
    // Only the current host clears the pointer, so destroying an older host leaves a newer host's
    // pointer in place.
    if (_game == this) _game = nullptr;
}

void RtGame::SetDelegate(RtGameDelegate* delegate) {
    _delegate = delegate;
}

RtGameDelegate* RtGame::Delegate() {
    return _delegate;
}

void RtGame::SetKeyboardEnabled(bool enabled) {
    _keyboardEnabled = enabled;
}

bool RtGame::KeyboardEnabled() {
    return _keyboardEnabled;
}

void RtGame::SetUpdateRate(int hertz) {
    _updateRate = hertz;
}

int RtGame::UpdateRate() {
    return _updateRate;
}

bool RtGame::Started() {
    return _started;
}

bool RtGame::Suspended() {
    return _suspended;
}

// --- Platform services: nothing useful without a platform -----------------------------

int RtGame::Millisecs() {
    // Without a platform there is no clock; derived hosts such as RtGlfwGame override this.
    return 0;
}

int RtGame::CountJoysticks(bool /*update*/) {
    return 0;
}

bool RtGame::PollJoystick(int /*port*/, Array<float> /*joyx*/, Array<float> /*joyy*/,
                          Array<float> /*joyz*/, Array<bool> /*buttons*/) {
    return false;
}

void RtGame::OpenUrl(String /*url*/) {}

void RtGame::SetMouseVisible(bool /*visible*/) {}

int RtGame::GetDeviceWidth() {
    return 0;
}

int RtGame::GetDeviceHeight() {
    return 0;
}

void RtGame::SetDeviceWindow(int /*width*/, int /*height*/, int /*flags*/) {}

Array<RtDisplayMode*> RtGame::GetDisplayModes() {
    return Array<RtDisplayMode*>();
}

RtDisplayMode* RtGame::GetDesktopMode() {
    return nullptr;
}

void RtGame::SetSwapInterval(int /*interval*/) {}

// Paths pass through unchanged here.
String RtGame::PathToFilePath(String path) {
    return path;
}

unsigned char* RtGame::LoadImageData(String /*path*/, int* /*width*/, int* /*height*/,
                                     int* /*depth*/) {
    return nullptr;
}

unsigned char* RtGame::LoadAudioData(String /*path*/, int* /*length*/, int* /*channels*/,
                                     int* /*bytesPerSample*/, int* /*hertz*/) {
    return nullptr;
}

// --- Calls into the game -------------------------------------------------------------------

void RtGame::Die(ThrowableObject* /*ex*/) {
    rtPrint(String("Vorpix Runtime Error : Uncaught Vorpix Exception"));
    // std::exit does not return, which keeps the [[noreturn]] promise made in the header.
    std::exit(-1);
}

void RtGame::gc_collect() {
    // RtGame is not a collected Object, so the delegate it holds is marked before the collection
    // runs.
    gc_mark_q(_delegate);
    ::gc_collect();
}

// The delegate's operation, with an escaping game exception ending the process.
#define RT_GAME_FORWARD(call)                                                                      \
    do {                                                                                           \
        try {                                                                                      \
            if (_delegate) _delegate->call;                                                        \
        } catch (ThrowableObject * ex) {                                                           \
            Die(ex);                                                                               \
        }                                                                                          \
    } while (false)

// Every call into the game: the delegate's operation, then one step of the collector.
#define RT_GAME_CALL(call)                                                                         \
    do {                                                                                           \
        RT_GAME_FORWARD(call);                                                                     \
        gc_collect();                                                                              \
    } while (false)

void RtGame::StartGame() {
    // A repeated StartGame is ignored, so the delegate's StartGame runs at most once.
    if (_started) return;
    _started = true;
    RT_GAME_CALL(StartGame());
}

void RtGame::SuspendGame() {
    // Suspending only applies to a started, running game; a second call does nothing until
    // ResumeGame clears the flag.
    if (!_started || _suspended) return;
    _suspended = true;
    RT_GAME_CALL(SuspendGame());
}

void RtGame::ResumeGame() {
    if (!_started || !_suspended) return;
    _suspended = false;
    RT_GAME_CALL(ResumeGame());
}

void RtGame::UpdateGame() {
    // Updates stop while suspended, but rendering and input events still reach the delegate.
    if (!_started || _suspended) return;
    RT_GAME_CALL(UpdateGame());
}

void RtGame::RenderGame() {
    if (!_started) return;
    RT_GAME_CALL(RenderGame());
}

void RtGame::KeyEvent(int event, int data) {
    if (!_started) return;
    RT_GAME_CALL(KeyEvent(event, data));
}

void RtGame::keyEventWithinCall(int event, int data) {
    if (!_started) return;
    // No collector step is taken here, because the call still running may hold objects known only
    // to its stack.
    RT_GAME_FORWARD(KeyEvent(event, data));
}

void RtGame::MouseEvent(int event, int data, float x, float y) {
    if (!_started) return;
    RT_GAME_CALL(MouseEvent(event, data, x, y));
}

void RtGame::TouchEvent(int event, int data, float x, float y) {
    if (!_started) return;
    RT_GAME_CALL(TouchEvent(event, data, x, y));
}

void RtGame::MotionEvent(int event, int data, float x, float y, float z) {
    if (!_started) return;
    RT_GAME_CALL(MotionEvent(event, data, x, y, z));
}

void RtGame::DiscardGraphics() {
    if (!_started) return;
    // Like every other event, this is dropped until the game has started.
    RT_GAME_CALL(DiscardGraphics());
}
