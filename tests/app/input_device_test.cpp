// The input device as the game sees it: events between updates, read inside an update.
#include "tests/app/test_app.h"
#include "tests/support/headless_game.h"

#include <gtest/gtest.h>

namespace hexwend::testing {
namespace {

// Each test gets a fresh HeadlessGame with a TestApp started; input fed through game between
// updates becomes readable inside the next update.
class InputDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override { app = game.start<TestApp>(); }

    // Runs one update with `read` inside it.
    void inUpdate(const std::function<void()>& read) {
        // The reads run as the app's update so they see the state during an update; clearing the
        // hook afterwards means a later plain game.update() runs no assertions.
        app->onUpdate = read;
        game.update();
        app->onUpdate = nullptr;
    }

    HeadlessGame game;
    TestApp* app = nullptr;
};

// Each tap presses and releases, so two taps count two hits yet leave the key up; the next update
// starts with no hits.
TEST_F(InputDeviceTest, PressesBetweenUpdatesAreCountedOnceEachAndClearedAfter) {
    game.tap(keys::kSpace);
    game.tap(keys::kSpace);
    inUpdate([] {
        EXPECT_EQ(rt_input_KeyHit(32), 2);
        EXPECT_FALSE(rt_input_KeyDown(32));
    });
    inUpdate([] { EXPECT_EQ(rt_input_KeyHit(32), 0); });
}

// Repeats of a held key add no hits; the key reads down until released.
TEST_F(InputDeviceTest, AHeldKeyStaysDownAndItsRepeatsAreNoNewHits) {
    game.press('A');
    game.repeat('A');
    game.repeat('A');
    inUpdate([] {
        EXPECT_EQ(rt_input_KeyHit(65), 1);
        EXPECT_TRUE(rt_input_KeyDown(65));
    });
    inUpdate([] {
        EXPECT_EQ(rt_input_KeyHit(65), 0);
        EXPECT_TRUE(rt_input_KeyDown(65));
    });
    game.release('A');
    inUpdate([] { EXPECT_FALSE(rt_input_KeyDown(65)); });
}

// The left button (key 1) and touch 0 (key 384) mirror each other, and so do their positions.
TEST_F(InputDeviceTest, TheLeftButtonAndTheFirstTouchAreOnePointer) {
    game.moveMouse(10, 20);
    game.mouseDown(0);
    inUpdate([] {
        EXPECT_TRUE(rt_input_MouseDown(0));
        EXPECT_TRUE(rt_input_TouchDown(0));
        EXPECT_EQ(rt_input_KeyHit(1), 1);
        EXPECT_EQ(rt_input_KeyHit(384), 1);
        EXPECT_FLOAT_EQ(rt_input_MouseX(), 10);
        EXPECT_FLOAT_EQ(rt_input_TouchY(0), 20);
    });
    game.mouseUp(0);
    inUpdate([] {
        EXPECT_FALSE(rt_input_MouseDown(0));
        EXPECT_FALSE(rt_input_TouchDown(0));
    });

    // And the other way round.
    game.TouchEvent(c_RtGameEvent::TouchDown, 0, 5, 6);
    inUpdate([] {
        EXPECT_TRUE(rt_input_MouseDown(0));
        EXPECT_EQ(rt_input_KeyHit(1), 1);
        EXPECT_FLOAT_EQ(rt_input_MouseX(), 5);
    });
    game.TouchEvent(c_RtGameEvent::TouchUp, 0, 5, 6);
    inUpdate([] { EXPECT_FALSE(rt_input_MouseDown(0)); });
}

// Button 1 reads as key 2 only, and finger 3 leaves the mouse and key 1 alone.
TEST_F(InputDeviceTest, OtherButtonsAndFingersAreNotMirrored) {
    game.mouseDown(1);
    game.TouchEvent(c_RtGameEvent::TouchDown, 3, 7, 8);
    inUpdate([] {
        EXPECT_TRUE(rt_input_KeyDown(2));
        EXPECT_FALSE(rt_input_KeyDown(384));
        EXPECT_TRUE(rt_input_TouchDown(3));
        EXPECT_FALSE(rt_input_KeyDown(1));
        EXPECT_FLOAT_EQ(rt_input_TouchX(3), 7);
        EXPECT_FLOAT_EQ(rt_input_MouseX(), 0);
    });
}

TEST_F(InputDeviceTest, MovingTheMouseMovesTheFirstTouch) {
    game.moveMouse(33, 44);
    inUpdate([] {
        EXPECT_FLOAT_EQ(rt_input_TouchX(0), rt_input_MouseX());
        EXPECT_FLOAT_EQ(rt_input_TouchY(0), 44);
    });
}

// Key codes 0, 512 and -3 and touch index 40 are ignored; m_keyHitPut staying 0 shows no hit was
// queued, and out-of-range touch reads give 0.
TEST_F(InputDeviceTest, CodesOutsideTheNumberingReadAsNothing) {
    game.KeyEvent(c_RtGameEvent::KeyDown, 0);
    game.KeyEvent(c_RtGameEvent::KeyDown, 512);
    game.KeyEvent(c_RtGameEvent::KeyDown, -3);
    game.TouchEvent(c_RtGameEvent::TouchDown, 40, 1, 1);
    inUpdate([] {
        EXPECT_FALSE(rt_input_KeyDown(0));
        EXPECT_FALSE(rt_input_KeyDown(512));
        EXPECT_EQ(rt_input_KeyHit(-1), 0);
        EXPECT_EQ(rt_input_KeyHit(512), 0);
        EXPECT_FLOAT_EQ(rt_input_TouchX(32), 0);
        EXPECT_FLOAT_EQ(rt_input_TouchY(-1), 0);
        EXPECT_EQ(rt_input_device->m_keyHitPut, 0);
    });
}

// 34 presses keep 33 hits ('6' is the 33rd); the 34th loses its hit but still reads down. The next
// update clears every hit from 1 to 511.
TEST_F(InputDeviceTest, HitsBeyondThirtyThreeAreDroppedButTheKeysReadDown) {
    const char keysPressed[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567";
    ASSERT_EQ(sizeof keysPressed - 1, 34u);
    for (const char* k = keysPressed; *k; ++k) game.press(*k);
    inUpdate([] {
        EXPECT_EQ(rt_input_KeyHit('6'), 1); // the 33rd
        EXPECT_EQ(rt_input_KeyHit('7'), 0); // the 34th
        EXPECT_TRUE(rt_input_KeyDown('7'));
    });
    inUpdate([] {
        for (int key = 1; key < 512; ++key) ASSERT_EQ(rt_input_KeyHit(key), 0) << key;
    });
}

// 36 characters typed, 32 kept: 26 letters plus '0' to '5'. A left-arrow tap then queues one
// entry, the value asserted.
TEST_F(InputDeviceTest, UpToThirtyTwoCharactersAreQueuedPerUpdate) {
    game.type(String("abcdefghijklmnopqrstuvwxyz0123456789"));
    inUpdate([] {
        EXPECT_EQ(rt_input_device->m_charPut, 32);
        EXPECT_EQ(rt_input_device->m_charQueue[0], 'a');
        EXPECT_EQ(rt_input_device->m_charQueue[31], '5');
    });
    game.tap(keys::kLeft);
    inUpdate([] {
        EXPECT_EQ(rt_input_device->m_charPut, 1);
        EXPECT_EQ(rt_input_device->m_charQueue[0], 65573);
    });
}

// With no pads, all 4 ports × 32 buttons read up and both axis indices read 0.
TEST_F(InputDeviceTest, WithoutJoysticksEveryJoystickKeyIsUpAndEveryAxisZero) {
    inUpdate([] {
        for (int joystick = 0; joystick < 4; ++joystick) {
            for (int button = 0; button < 32; ++button) {
                EXPECT_FALSE(rt_input_JoyDown(button, joystick));
            }
            for (int index = 0; index < 2; ++index) {
                EXPECT_FLOAT_EQ(rt_input_JoyX(index, joystick), 0);
                EXPECT_FLOAT_EQ(rt_input_JoyY(index, joystick), 0);
            }
        }
    });
}

// Pads 2 and 7 take ports 0 and 1 in number order. Each port owns 32 keys from 256, so port 1
// button 8 is key 296; a Y axis reads negated, 0.25 as -0.25.
TEST_F(InputDeviceTest, JoystickButtonsAreKeysOfTheirPort) {
    game.plugJoystick(2, 4, 16);         // port 0
    game.plugJoystick(7, 5, 14);         // port 1
    game.setJoystickButton(2, 1, true);  // the first button in this layout
    game.setJoystickButton(7, 13, true); // output button 8 in this layout
    game.setJoystickAxis(2, 0, -0.5f);
    game.setJoystickAxis(7, 1, 0.25f);
    inUpdate([] {
        EXPECT_TRUE(rt_input_JoyDown(0, 0));
        EXPECT_EQ(rt_input_KeyHit(256), 1);
        EXPECT_TRUE(rt_input_KeyDown(256 + 32 + 8));
        EXPECT_FLOAT_EQ(rt_input_JoyX(0, 0), -0.5f);
        EXPECT_FLOAT_EQ(rt_input_JoyY(0, 1), -0.25f);
        // Joystick buttons take no part in the pointer mirroring.
        EXPECT_FALSE(rt_input_KeyDown(1));
    });
    // Still held: down, but no new hit.
    inUpdate([] {
        EXPECT_TRUE(rt_input_JoyDown(0, 0));
        EXPECT_EQ(rt_input_KeyHit(256), 0);
    });
    game.setJoystickButton(2, 1, false);
    inUpdate([] { EXPECT_FALSE(rt_input_JoyDown(0, 0)); });
}

// Unplugging and failing reads both clear held buttons and axes, including the asserted m_joyz
// entry.
TEST_F(InputDeviceTest, APadThatGoesAwayWhileHeldLeavesNothingHeld) {
    struct Case {
        const char* name;
        std::function<void()> takeAway;
    };
    const Case cases[] = {
        {"unplugged", [&] { game.unplugJoystick(0); }},
        // Gone without a report yet: its reads fail.
        {"unreadable", [&] { game.system().joysticks[0].readable = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.plugJoystick(0, 4, 16);
        game.setJoystickButton(0, 1, true); // the first button in this layout
        game.setJoystickAxis(0, 0, 0.75f);
        game.setJoystickAxis(0, 3, -0.5f);
        inUpdate([] { EXPECT_TRUE(rt_input_JoyDown(0, 0)); });

        c.takeAway();
        inUpdate([] {
            for (int button = 0; button < 32; ++button) EXPECT_FALSE(rt_input_JoyDown(button, 0));
            EXPECT_FLOAT_EQ(rt_input_JoyX(0, 0), 0);
            EXPECT_FLOAT_EQ(rt_input_JoyY(1, 0), 0);
            EXPECT_FLOAT_EQ(rt_input_device->m_joyStates[0]->m_joyz[1], 0);
        });
        // Resets the fake and unplugs it so the next case starts with no pad.
        game.system().joysticks[0] = FakeJoystick{};
        game.unplugJoystick(0);
    }
}

// Ports follow pad numbers as pads come and go, and a vacated port leaves nothing held.
TEST_F(InputDeviceTest, PadsPluggedInOrOutDuringPlayTakeThePortsInOrder) {
    game.update();
    // A pad plugged in after the start, its first button held.
    game.plugJoystick(3, 4, 16);
    game.setJoystickButton(3, 1, true);
    inUpdate([] {
        EXPECT_TRUE(rt_input_JoyDown(0, 0));
        EXPECT_EQ(rt_input_KeyHit(256), 1);
    });
    // A pad with a lower number comes first: the held one moves to port 1.
    game.plugJoystick(1, 4, 16);
    inUpdate([] {
        EXPECT_FALSE(rt_input_JoyDown(0, 0));
        EXPECT_TRUE(rt_input_JoyDown(0, 1));
    });
    // It goes again: the held pad is back in port 0 and nothing stays down in port 1.
    game.unplugJoystick(1);
    inUpdate([] {
        EXPECT_TRUE(rt_input_JoyDown(0, 0));
        for (int button = 0; button < 32; ++button) EXPECT_FALSE(rt_input_JoyDown(button, 1));
    });
}

// A host whose joystick ports have a gap at port 1.
class GappedJoystickGame : public HeadlessGame {
  public:
    // Records each polled port; port 1 reports absent, and present ports hold their first button.
    std::vector<int> polled;
    bool PollJoystick(int port, Array<float>, Array<float>, Array<float>,
                      Array<bool> buttons) override {
        polled.push_back(port);
        if (port == 1) return false;
        buttons[0] = true;
        return true;
    }
};

// Polling stops at port 1, so port 2 is never polled and its first key (256+64) reads up while
// port 0's key 256 reads down.
TEST(InputDeviceJoystickTest, ThePollStopsAtTheFirstAbsentPort) {
    GappedJoystickGame game;
    game.start<TestApp>();
    game.update();
    EXPECT_EQ(game.polled, (std::vector<int>{0, 1}));
    EXPECT_FALSE(rt_input_KeyDown(256 + 64));
    EXPECT_TRUE(rt_input_KeyDown(256));
}

// Accelerometer values are stored at once, without an update; motion type 99 leaves them as they
// were.
TEST_F(InputDeviceTest, AccelerometerReadingsAreKept) {
    game.MotionEvent(c_RtGameEvent::MotionAccel, 0, 0.1f, 0.2f, 0.3f);
    game.MotionEvent(99, 0, 9, 9, 9);
    EXPECT_FLOAT_EQ(rt_input_device->m_accelY, 0.2f);
    EXPECT_FLOAT_EQ(rt_input_device->m_accelZ, 0.3f);
}

} // namespace
} // namespace hexwend::testing
