// Input actions driven through InputSystem: phases of button and value
// actions, 2D composites, several bindings, enable/disable and the initial
// state check. Device calls are applied at step 1 of the next Step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputSystem.h"

using namespace engine;

namespace {

// Builds the JSON text of a small action map, loads it and records each callback as a string such
// as "Jump:started(1,0)". A test enables the map or single actions, queues device calls on the
// InputSystem and calls Frame, which steps the world and returns what was recorded. Comparing
// whole lists checks the order of the events and also that nothing extra was reported. The map
// text, the recorder and the World are shared through the fixture.
std::string Composite(const char* path) {
    return std::string(R"({"name": "Move", "path": ")") + path +
           R"(", "action": "Move", "isComposite": true, "isPartOfComposite": false},
        {"name": "up", "path": "<Keyboard>/w", "action": "Move", "isPartOfComposite": true},
        {"name": "up", "path": "<Gamepad>/dpad/up", "action": "Move", "isPartOfComposite": true},
        {"name": "down", "path": "<Keyboard>/s", "action": "Move", "isPartOfComposite": true},
        {"name": "left", "path": "<Keyboard>/a", "action": "Move", "isPartOfComposite": true},
        {"name": "right", "path": "<Keyboard>/d", "action": "Move", "isPartOfComposite": true},
        {"name": "right", "path": "<Gamepad>/dpad/right", "action": "Move", "isPartOfComposite": true})";
}

// The bindings overlap on purpose: S feeds both Move and Slide, and Jump and Shoot each have a key
// and a gamepad control. Pause asks for the initial state check and Jump does not, which the
// enable test relies on. The parameter lets a test choose another composite mode.
std::string MapText(const char* compositePath = "2DVector") {
    return R"({"name": "Test", "maps": [{"name": "Player", "actions": [
        {"name": "Move", "type": "Value", "expectedControlType": "Vector2", "initialStateCheck": true},
        {"name": "Jump", "type": "Button"},
        {"name": "Slide", "type": "Button"},
        {"name": "Shoot", "type": "Button"},
        {"name": "Pause", "type": "Button", "initialStateCheck": true},
        {"name": "Look", "type": "PassThrough", "expectedControlType": "Vector2"}],
      "bindings": [)" +
           Composite(compositePath) + R"(,
        {"name": "", "path": "<Gamepad>/leftStick", "action": "Move"},
        {"name": "", "path": "<Keyboard>/space", "action": "Jump"},
        {"name": "", "path": "<Gamepad>/buttonSouth", "action": "Jump"},
        {"name": "", "path": "<Keyboard>/s", "action": "Slide"},
        {"name": "", "path": "<Keyboard>/j", "action": "Shoot"},
        {"name": "", "path": "<Gamepad>/rightTrigger", "action": "Shoot"},
        {"name": "", "path": "<Gamepad>/start", "action": "Pause"},
        {"name": "", "path": "<Mouse>/delta", "action": "Look"}]}],
      "controlSchemes": []})";
}

// Prints three significant digits, so 0.70710678 becomes "0.707". Values smaller than 0.0005 in
// size print as "0", which also keeps a negative zero from showing as "-0".
std::string Fmt(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g", std::fabs(v) < 5e-4f ? 0.f : v);
    return buf;
}

class InputActionTest : public ::testing::Test {
protected:
    void SetUp() override { Load(MapText()); }

    // A failed ASSERT_TRUE returns from this function only, which is enough to keep the loop below
    // from using a null map.
    void Load(const std::string& text) {
        std::string error;
        map = InputActionMap::LoadFromString(text, "test-map", &error);
        ASSERT_TRUE(map) << error;
        for (auto& a : map->actions()) Wire(*a);
    }

    // Every value is read as a Vec2, so one text format serves all actions. A button puts its
    // value in x and leaves y at 0.
    void Wire(InputAction& action) {
        const char* phases[] = {"started", "performed", "canceled"};
        // Must stay in the same order as the phase names above, since one index picks from both.
        InputAction::Callback* lists[] = {&action.started, &action.performed, &action.canceled};
        for (int i = 0; i < 3; ++i) {
            std::string tag = action.name() + ":" + phases[i];
            // The tag is captured by value because the callback runs long after this loop's local
            // string is gone.
            lists[i]->Add([this, tag](InputAction::CallbackContext& ctx) {
                Vec2 v = ctx.ReadValue<Vec2>();
                events.push_back(tag + "(" + Fmt(v.x) + "," + Fmt(v.y) + ")");
            });
        }
    }

    // The events of the next frame.
    std::vector<std::string> Frame() {
        // Drops what was recorded outside a step, such as the cancels raised directly by Disable.
        events.clear();
        world.Step(1.0 / 120);
        return events;
    }
    // The result is dereferenced unchecked, so the name must be one that the map declares, as
    // FindAction returns null for others.
    InputAction& A(const char* name) { return *map->FindAction(name); }

    using V = std::vector<std::string>;
    World world;
    // Bound from the world above when the fixture is built, so it must be declared after it.
    InputSystem& input = world.GetSystem<InputSystem>();
    std::unique_ptr<InputActionMap> map;
    std::vector<std::string> events;
};

TEST_F(InputActionTest, ButtonStartsAndPerformsOnPressCancelsOnRelease) {
    map->Enable();
    Frame();
    ASSERT_TRUE(input.Press("<Keyboard>/space"));
    EXPECT_TRUE(events.empty()) << "queued until the next frame";
    EXPECT_EQ(Frame(), (V{"Jump:started(1,0)", "Jump:performed(1,0)"}));
    EXPECT_TRUE(A("Jump").IsPressed());
    EXPECT_TRUE(A("Jump").WasPressedThisFrame());
    EXPECT_EQ(Frame(), V{}) << "holding reports nothing more";
    EXPECT_FALSE(A("Jump").WasPressedThisFrame());
    EXPECT_TRUE(A("Jump").IsPressed());
    input.Release("<Keyboard>/space");
    EXPECT_EQ(Frame(), V{"Jump:canceled(0,0)"});
    EXPECT_FALSE(A("Jump").IsPressed());
    EXPECT_TRUE(A("Jump").WasReleasedThisFrame());
}

// The value 0.3 moves the trigger off rest and only starts the action. The press point lies
// between 0.3 and 0.8, so the second value performs it, and 0 cancels it.
TEST_F(InputActionTest, AnalogTriggerStartsBeforeThePressPoint) {
    map->Enable();
    input.SetValue("<Gamepad>/rightTrigger", 0.3f);
    EXPECT_EQ(Frame(), V{"Shoot:started(0.3,0)"});
    input.SetValue("<Gamepad>/rightTrigger", 0.8f);
    EXPECT_EQ(Frame(), V{"Shoot:performed(0.8,0)"});
    input.SetValue("<Gamepad>/rightTrigger", 0.f);
    EXPECT_EQ(Frame(), V{"Shoot:canceled(0,0)"});
}

TEST_F(InputActionTest, ValueActionFollowsTheStick) {
    map->Enable();
    Frame();
    input.SetAxis("<Gamepad>/leftStick", {0.5f, 0.f});
    EXPECT_EQ(Frame(), (V{"Move:started(0.5,0)", "Move:performed(0.5,0)"}));
    input.SetAxis("<Gamepad>/leftStick", {0.8f, 0.2f});
    EXPECT_EQ(Frame(), V{"Move:performed(0.8,0.2)"});
    input.SetAxis("<Gamepad>/leftStick", {0.8f, 0.2f});
    EXPECT_EQ(Frame(), V{}) << "no change, no performed";
    EXPECT_FLOAT_EQ(A("Move").ReadValue<Vec2>().x, 0.8f);
    input.SetAxis("<Gamepad>/leftStick", {0.f, 0.f});
    EXPECT_EQ(Frame(), V{"Move:canceled(0,0)"});
    EXPECT_EQ(A("Move").ReadValue<Vec2>(), Vec2(0.f));
    EXPECT_EQ(A("Move").phase(), InputAction::Phase::Waiting);
}

TEST_F(InputActionTest, CompositeCombinesKeysByMode) {
    struct Case {
        const char* path;
        std::vector<const char*> held;
        V expected;  // events of the frame the keys go down
    };
    // With the default mode, W and D together are scaled to length 1, so each part is 1/√2, or
    // 0.707. With mode=2 the parts stay as they are and give (1,1).
    const Case cases[] = {
        {"2DVector", {"<Keyboard>/w"}, {"Move:started(0,1)", "Move:performed(0,1)"}},
        {"2DVector", {"<Keyboard>/s"}, {"Move:started(0,-1)", "Move:performed(0,-1)"}},
        // Each key is its own device event: w first, then the diagonal.
        {"2DVector", {"<Keyboard>/w", "<Keyboard>/d"},
         {"Move:started(0,1)", "Move:performed(0,1)", "Move:performed(0.707,0.707)"}},
        {"2DVector(mode=2)", {"<Keyboard>/w", "<Keyboard>/d"},
         {"Move:started(0,1)", "Move:performed(0,1)", "Move:performed(1,1)"}},
        {"2DVector", {"<Gamepad>/dpad/up", "<Gamepad>/dpad/right"},
         {"Move:started(0,1)", "Move:performed(0,1)", "Move:performed(0.707,0.707)"}},
        // Opposite keys cancel out: never actuated.
        {"2DVector", {"<Keyboard>/a", "<Keyboard>/d"}, {"Move:started(-1,0)", "Move:performed(-1,0)", "Move:canceled(0,0)"}},
        // Two controls on one part count once.
        {"2DVector", {"<Keyboard>/w", "<Gamepad>/dpad/up"}, {"Move:started(0,1)", "Move:performed(0,1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.held.front());
        map.reset();
        Load(MapText(c.path));
        // Only Move is left enabled, because the S key would otherwise add Slide events to the
        // expected list.
        map->Disable();
        A("Move").Enable();
        Frame();
        for (const char* key : c.held) input.Press(key);
        EXPECT_EQ(Frame(), c.expected);
        // All cases share one World, so a key left down here would still be held in the next case.
        for (const char* key : c.held) input.Release(key);
        Frame();
    }
}

TEST_F(InputActionTest, ReleasingAllKeysFromADiagonalCancelsToZero) {
    map->Enable();
    input.Press("<Keyboard>/w");
    input.Press("<Keyboard>/d");
    Frame();
    // The two releases are applied one by one in this order: without D the value is (0,1), and
    // without W it is zero, hence one performed and then the cancel.
    input.Release("<Keyboard>/d");
    input.Release("<Keyboard>/w");
    EXPECT_EQ(Frame(), (V{"Move:performed(0,1)", "Move:canceled(0,0)"}));
    EXPECT_EQ(A("Move").ReadValue<Vec2>(), Vec2(0.f));
}

TEST_F(InputActionTest, MostActuatedBindingDrivesTheAction) {
    map->Enable();
    input.SetAxis("<Gamepad>/leftStick", {0.3f, 0.f});
    Frame();
    input.Press("<Keyboard>/w");
    EXPECT_EQ(Frame(), V{"Move:performed(0,1)"}) << "full key beats a light stick";
    // The stick's new value must be kept although it is not reported: after W is released the
    // action falls back to 0.4, not to the earlier 0.3.
    input.SetAxis("<Gamepad>/leftStick", {0.4f, 0.f});
    EXPECT_EQ(Frame(), V{}) << "the weaker binding does not report";
    input.Release("<Keyboard>/w");
    EXPECT_EQ(Frame(), V{"Move:performed(0.4,0)"}) << "falls back to the stick, no cancel";

    input.Press("<Keyboard>/space");
    input.Press("<Gamepad>/buttonSouth");
    EXPECT_EQ(Frame(), (V{"Jump:started(1,0)", "Jump:performed(1,0)"})) << "a second button adds nothing";
    input.Release("<Keyboard>/space");
    EXPECT_EQ(Frame(), V{}) << "still held by the other button";
    input.Release("<Gamepad>/buttonSouth");
    EXPECT_EQ(Frame(), V{"Jump:canceled(0,0)"});
}

TEST_F(InputActionTest, OneKeyOnTwoActionsFeedsBoth) {
    map->Enable();
    input.Press("<Keyboard>/s");
    EXPECT_EQ(Frame(), (V{"Move:started(0,-1)", "Move:performed(0,-1)", "Slide:started(1,0)", "Slide:performed(1,0)"}));
}

TEST_F(InputActionTest, DisableCancelsWhatIsInProgressAndStopsReporting) {
    map->Enable();
    input.Press("<Keyboard>/space");
    input.SetAxis("<Gamepad>/leftStick", {0.f, 1.f});
    Frame();
    // Clears the press events so that the list compared below holds only what Disable raises
    // itself, with no frame in between.
    events.clear();
    map->Disable();
    EXPECT_EQ(events, (V{"Move:canceled(0,0)", "Jump:canceled(0,0)"}));
    EXPECT_FALSE(map->enabled());
    EXPECT_FALSE(A("Jump").IsPressed());
    input.Release("<Keyboard>/space");
    input.Press("<Keyboard>/j");
    input.Press("<Gamepad>/start");
    EXPECT_EQ(Frame(), V{});
}

TEST_F(InputActionTest, CallbackMayDisableTheMapMidUpdate) {
    map->Enable();
    input.SetAxis("<Gamepad>/leftStick", {1.f, 0.f});
    Frame();
    // Added after the recorder from Wire, so "Pause:performed" is written down before the map is
    // disabled. The space press queued behind Start then meets a disabled map, and Jump reports
    // nothing.
    A("Pause").performed.Add([this](InputAction::CallbackContext&) { map->Disable(); });
    input.Press("<Gamepad>/start");
    input.Press("<Keyboard>/space");
    EXPECT_EQ(Frame(), (V{"Pause:started(1,0)", "Pause:performed(1,0)", "Move:canceled(0,0)", "Pause:canceled(0,0)"}));
    EXPECT_FALSE(map->enabled());
}

TEST_F(InputActionTest, InitialStateCheckOnEnable) {
    input.Press("<Keyboard>/d");
    input.Press("<Keyboard>/space");
    input.Press("<Gamepad>/start");
    // Applies the presses while the map is still disabled, so that the controls count as already
    // held when it is enabled.
    Frame();
    map->Enable();
    EXPECT_TRUE(events.empty()) << "not inside Enable";
    // Value actions and "Pause" (flag set) see what is held; "Jump" does not.
    EXPECT_EQ(Frame(), (V{"Move:started(1,0)", "Move:performed(1,0)", "Pause:started(1,0)", "Pause:performed(1,0)"}));
    // Jump is still ignoring the held space key, so the gamepad button alone starts it and its
    // release alone cancels it. Space counts again only after it has been released and pressed
    // anew.
    input.Press("<Gamepad>/buttonSouth");
    EXPECT_EQ(Frame(), (V{"Jump:started(1,0)", "Jump:performed(1,0)"}));
    input.Release("<Gamepad>/buttonSouth");
    EXPECT_EQ(Frame(), V{"Jump:canceled(0,0)"}) << "the key held through Enable does not keep it pressed";
    input.Release("<Keyboard>/space");
    EXPECT_EQ(Frame(), V{}) << "a key held through Enable is ignored until released";
    input.Press("<Keyboard>/space");
    EXPECT_EQ(Frame(), (V{"Jump:started(1,0)", "Jump:performed(1,0)"}));
}

TEST_F(InputActionTest, PassThroughReportsEveryChangeAndDeltaResets) {
    map->Enable();
    input.SetAxis("<Mouse>/delta", {3.f, -2.f});
    // A pass-through action reports performed only, with no started before it and no canceled when
    // the value returns to zero.
    EXPECT_EQ(Frame(), V{"Look:performed(3,-2)"});
    EXPECT_EQ(Frame(), V{"Look:performed(0,0)"}) << "delta returns to zero the next frame";
    EXPECT_EQ(Frame(), V{});
}

TEST_F(InputActionTest, BadDeviceCallsAreRefused) {
    LogCapture log;
    EXPECT_FALSE(input.Press("<Keyboard>/notakey"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "<Keyboard>/notakey"));
    // A stick is not a button and a key is not a two-axis control, so a known path is still
    // refused when the call does not fit it.
    EXPECT_FALSE(input.Press("<Gamepad>/leftStick"));
    EXPECT_FALSE(input.SetAxis("<Keyboard>/w", {1.f, 0.f}));
    EXPECT_FALSE(input.SetAxis("<Gamepad>/leftStick", {NAN, 0.f}));
    EXPECT_FALSE(input.SetValue("<Gamepad>/rightTrigger", INFINITY));
    // Each of the five refused calls logs one error. The count is taken before the FindAction
    // below, which logs an error of its own.
    EXPECT_EQ(log.Count(LogLevel::Error), 5);
    EXPECT_EQ(map->FindAction("Fly"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Fly"));
}

// The map is declared outside the inner block, so the World and its InputSystem are destroyed
// while the map is enabled and Jump is pressed.
TEST(InputActionLifetimeTest, MapMayOutliveTheWorld) {
    std::unique_ptr<InputActionMap> map;
    {
        World world;
        map = InputActionMap::LoadFromString(MapText(), "test-map", nullptr);
        ASSERT_TRUE(map);
        map->Enable();
        world.GetSystem<InputSystem>().Press("<Keyboard>/space");
        world.Step(1.0 / 120);
        EXPECT_TRUE(map->FindAction("Jump")->IsPressed());
    }
    // The end of the World must have left the map disabled. Disabling it again and destroying it
    // then have to work with no InputSystem left.
    EXPECT_FALSE(map->enabled());
    map->Disable();
    map.reset();
}

}  // namespace
