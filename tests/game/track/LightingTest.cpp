/*
 * Drives a LightingManager by hand, frame by frame, and checks what it writes to the sun, the
 * moon, the skybox material and the global render settings. Most tests share one fixture: they set
 * the hour or a flag on the manager, step the world or call an update method directly, then read
 * the lights back. The event tests add counters to the manager's event list and run the hour
 * across midnight. The last test leaves the fixture's small scene and checks the lights of the
 * built track scene instead.
 */
#include <memory>
#include <string>

#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "tests/game/track/LevelFixture.h"

namespace game::testing {
namespace {

using Kelmori::LightingManager;

// The same colour sits at both ends, so the gradient gives it at any hour. Tests can then compare
// colours exactly without working out where in the day they are.
engine::Gradient Flat(const engine::Color& c) { return engine::Gradient({{c, 0.f}, {c, 1.f}}, {}); }

const engine::Color kAmbient(0.2f, 0.3f, 0.4f);
const engine::Color kFog(0.5f, 0.6f, 0.7f);
const engine::Color kSun(0.9f, 0.8f, 0.7f);

// One LightingManager with a flat preset, a sun and a moon, in a world of its own.
class LightingTest : public TrackTest {
protected:
    // The base set-up has to come first, as the scene is built in its world. The closing step runs
    // one frame, so the manager has already updated once when a test body starts.
    void SetUp() override {
        TrackTest::SetUp();
        world.BuildScene("Lighting", [&](engine::World&) {
            auto* sunObject = engine::CreateGameObject("Sun");
            sunObject->transform().SetLocalEulerAngles(engine::Vec3(10.f, -30.f, 0.f));
            sun = sunObject->AddComponent<engine::Light>();
            moon = engine::CreateGameObject("Moon")->AddComponent<engine::Light>();
            lighting = engine::CreateGameObject("Lighting")->AddComponent<LightingManager>();
            auto preset = std::make_shared<Kelmori::LightingPreset>();
            preset->AmbientColor = Flat(kAmbient);
            preset->FogColor = Flat(kFog);
            preset->DirectionalColor = Flat(kSun);
            lighting->Preset = preset;
            lighting->SunDirectionalLight = sun;
            lighting->MoonDirectionalLight = moon;
            scheduler = engine::CreateGameObject("BossManager")->AddComponent<BossManager>();
            scheduler->waitTime = kNoRoll;
            lighting->bossManager = scheduler;
        });
        Step();
    }
    // Scaled seconds for the hour to go from `from` up to `to` (no wrap), stepping by hand.
    double SecondsBetween(float from, float to) {
        // The second loop condition ends the count when the hour wraps: near 23.9999 a single
        // frame can carry it past midnight to almost 0, which is still below `to`. The frame limit
        // stops a clock that does not move from hanging the test.
        lighting->TimeOfDay = from;
        int frames = 0;
        while (lighting->TimeOfDay < to && lighting->TimeOfDay >= from && frames < 120 * 400) {
            Step();
            ++frames;
        }
        return frames * kDt;
    }

    // Plain pointers to components of the objects made in SetUp; the fixture does not delete them.
    engine::Light* sun = nullptr;
    engine::Light* moon = nullptr;
    LightingManager* lighting = nullptr;
    BossManager* scheduler = nullptr;
};

TEST_F(LightingTest, DayLength) {
    // The hour is a float summed frame by frame: a few frames of drift over a long stretch.
    EXPECT_NEAR(SecondsBetween(12.f, 19.f), 105.0, 0.2);
    // At normal speed 24 hours take 360 s, or 15 s an hour, so 12 to 19 h takes 7 * 15 = 105 s.
    // From 19 to 9.5 h the clock runs five times faster, 3 s an hour: 5 h take 15 s here and the
    // next 9.5 h take 28.5 s.
    EXPECT_NEAR(SecondsBetween(19.f, 23.9999f), 15.0, 0.2);
    EXPECT_NEAR(SecondsBetween(0.f, 9.5f), 28.5, 0.2);
    EXPECT_NEAR(SecondsBetween(9.5f, 19.f), 142.5, 0.2);
}

TEST_F(LightingTest, NightHoursRunFiveTimesFaster) {
    struct Case {
        float hour;
        float speed;
    };
    // Both ends of the fast stretch belong to it: 19 and 9.5 already run at 5, while 18.99 and
    // 9.51 run at 1. The start hour alone decides the speed of the frame.
    const Case cases[] = {{18.99f, 1.f}, {19.f, 5.f}, {23.5f, 5.f}, {0.f, 5.f}, {9.5f, 5.f}, {9.51f, 1.f}, {12.f, 1.f}};
    // Hours gained in one frame at normal speed, with 360 s to a day of 24 hours.
    const float normalStep = static_cast<float>(kDt) / 360.f * 24.f;
    for (const auto& c : cases) {
        lighting->TimeOfDay = c.hour;
        Step();
        EXPECT_NEAR(lighting->TimeOfDay - c.hour, c.speed * normalStep, 1e-5f) << c.hour;
    }
}

TEST_F(LightingTest, StartTimeIsTakenModuloADay) {
    // 30 modulo 24 leaves 6. With the random start on, StartTime is still 30 but no longer counts:
    // the scripted draw of 0.75 gives 0.75 * 24 = 18.
    lighting->StartTime = 30.f;
    lighting->Start();
    EXPECT_FLOAT_EQ(lighting->TimeOfDay, 6.f);
    lighting->RandomStartTime = true;
    engine::Random::Script({0.75});
    lighting->Start();
    EXPECT_FLOAT_EQ(lighting->TimeOfDay, 18.f);
}

TEST_F(LightingTest, RampTable) {
    // One expected state at day fraction p. The sun's shadow is half its ramp, while skybox blend
    // and moon intensity are one minus it. The moon's shadow climbs from 0.5 to 1 over the morning
    // and from 0 to 0.5 over the afternoon, so it drops from 1 to 0 just after p = 0.5.
    struct Row {
        float p;
        float intensity, shadow, skybox;
        float moonIntensity, moonShadow;
    };
    // Default intervals: morning [0, 0.5], afternoon [0.5, 1]; p = 0.5 is morning.
    const Row rows[] = {
        {0.f, 0.f, 0.f, 1.f, 1.f, 0.5f},      {0.25f, 0.5f, 0.25f, 0.5f, 0.5f, 0.75f},
        {0.5f, 1.f, 0.5f, 0.f, 0.f, 1.f},     {0.75f, 0.5f, 0.25f, 0.5f, 0.5f, 0.25f},
        {1.f, 0.f, 0.f, 1.f, 1.f, 0.5f},
    };
    auto skybox = engine::Material::Make("Skybox", "Sky");
    lighting->IsShadowChangeOn = true;
    lighting->IsSkyBoxOn = true;
    lighting->skyboxMat = skybox;
    lighting->customPropertyName = "_Blend";
    for (const auto& r : rows) {
        lighting->UpdateLighting(r.p);
        lighting->UpdateMoonLighting(r.p);
        EXPECT_NEAR(sun->intensity, r.intensity, 1e-5f) << r.p;
        EXPECT_NEAR(sun->shadowStrength, r.shadow, 1e-5f) << r.p;
        EXPECT_NEAR(skybox->GetFloat("_Blend"), r.skybox, 1e-5f) << r.p;
        EXPECT_NEAR(moon->intensity, r.moonIntensity, 1e-5f) << r.p;
        EXPECT_NEAR(moon->shadowStrength, r.moonShadow, 1e-5f) << r.p;
    }

    // Narrow intervals give full night and full day rows.
    lighting->morningInterval = engine::Vec2(0.2f, 0.4f);
    // Between the two intervals lies full day, before and after them full night. The intensity
    // range scales the sun only: p = 0.3 is halfway through the morning, so the sun gets 0.1 + 0.5
    // * 0.8 = 0.5, while shadow, skybox and moon keep their unscaled values.
    lighting->afterNoonInterval = engine::Vec2(0.6f, 0.8f);
    lighting->lightIntensity = engine::Vec2(0.1f, 0.9f);
    const Row narrow[] = {
        {0.1f, 0.1f, 0.f, 1.f, 1.f, 0.5f}, {0.3f, 0.5f, 0.25f, 0.5f, 0.5f, 0.75f},
        {0.5f, 0.9f, 0.5f, 0.f, 0.f, 0.f}, {0.9f, 0.1f, 0.f, 1.f, 1.f, 0.5f},
    };
    for (const auto& r : narrow) {
        lighting->UpdateLighting(r.p);
        lighting->UpdateMoonLighting(r.p);
        EXPECT_NEAR(sun->intensity, r.intensity, 1e-5f) << r.p;
        EXPECT_NEAR(sun->shadowStrength, r.shadow, 1e-5f) << r.p;
        EXPECT_NEAR(skybox->GetFloat("_Blend"), r.skybox, 1e-5f) << r.p;
        EXPECT_NEAR(moon->intensity, r.moonIntensity, 1e-5f) << r.p;
        EXPECT_NEAR(moon->shadowStrength, r.moonShadow, 1e-5f) << r.p;
    }
}

TEST_F(LightingTest, SunTurnsWithTheHourAboutItsAxis) {
    lighting->UpdateLighting(0.25f);  // 6 h: angle 0, on the horizon
    EXPECT_NEAR(sun->transform().forward().y, 0.f, 1e-4f);
    lighting->UpdateLighting(0.5f);  // noon: straight down
    EXPECT_NEAR(std::abs(sun->transform().forward().y), 1.f, 1e-4f);
    EXPECT_EQ(sun->color, kSun);

    // The previous call left x at 90 degrees, yet it must be 10 again here, so the axes that do
    // not turn come from the scene's angles and not from the current rotation. A pitch of 10 gives
    // a forward y of about -0.17, hence the limit of -0.1.
    lighting->rotationAxis = Kelmori::RotationAxis::Y;
    lighting->UpdateLighting(0.25f);  // y turned to 0, x kept at the scene's 10
    EXPECT_NEAR(sun->transform().forward().x, 0.f, 1e-4f);
    EXPECT_LT(sun->transform().forward().y, -0.1f);
}

TEST_F(LightingTest, RedAmbientAndFogWhileABossIsOn) {
    Step();
    EXPECT_EQ(engine::RenderSettings::ambientLight(), kAmbient);
    EXPECT_EQ(engine::RenderSettings::fogColor(), kFog);
    // A false canSpawnBoss is what the manager takes as a boss being on. Noon is set so that the
    // sun should be at full intensity, and the 1e-3 tolerance below covers the small drop from the
    // frame that follows.
    scheduler->canSpawnBoss = false;
    lighting->TimeOfDay = 12.f;
    Step();
    EXPECT_EQ(engine::RenderSettings::ambientLight(), engine::Color::red());
    EXPECT_EQ(engine::RenderSettings::fogColor(), engine::Color::red());
    EXPECT_NEAR(sun->intensity, 1.f, 1e-3f) << "the sun still follows the hour";
    EXPECT_EQ(sun->color, kSun);
    scheduler->canSpawnBoss = true;
    Step();
    EXPECT_EQ(engine::RenderSettings::ambientLight(), kAmbient);
    EXPECT_EQ(engine::RenderSettings::fogColor(), kFog);
}

TEST_F(LightingTest, NothingWithoutAPreset) {
    lighting->Preset = nullptr;
    const float hour = lighting->TimeOfDay;
    // Green is in neither the preset nor the boss colours, so any write by the manager would show.
    // The hour has to stand still as well.
    engine::RenderSettings::SetAmbientLight(engine::Color::green());
    Step(10);
    EXPECT_EQ(lighting->TimeOfDay, hour);
    EXPECT_EQ(engine::RenderSettings::ambientLight(), engine::Color::green());
}

class LightingEventsTest : public LightingTest {
protected:
    // Adds an event whose callback raises a counter, and returns that counter for the test to
    // watch.
    int& AddEvent(const std::string& name, float hour) {
        auto& e = lighting->events.emplace_back();
        e.eventName = name;
        e.Time = hour;
        auto& count = counts.emplace_back(0);
        e.Event.Add([&count] { ++count; });
        return count;
    }
    // The callbacks and the returned references point into this container. A deque keeps
    // references to its elements valid when it grows at the end; a vector could move them.
    std::deque<int> counts;
};

TEST_F(LightingEventsTest, EveningEventFiresOnceADay) {
    // The event becomes due 0.2 h ahead of its time, at 19.8 for 20. It then stays quiet for the
    // rest of its window and is armed again by the new-day reset at midnight.
    lighting->IsEventsOn = true;
    int& fired = AddEvent("Evening", 20.f);
    engine::LogCapture log;
    lighting->TimeOfDay = 19.5f;
    while (lighting->TimeOfDay < 19.79f) Step();
    EXPECT_EQ(fired, 0) << "not before 19.8 h";
    while (lighting->TimeOfDay < 19.81f) Step();
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(log.Contains("Event: Evening"));
    while (lighting->TimeOfDay > 1.f) Step();  // through the window and past midnight
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(log.Contains("Day completed + reset"));
    while (lighting->TimeOfDay < 20.5f) Step();
    EXPECT_EQ(fired, 2) << "again the next day";
}

TEST_F(LightingEventsTest, NearMidnightEventFiresOnce) {
    lighting->IsEventsOn = true;
    int& fired = AddEvent("Midnight", 0.05f);
    // This loop ends on the first frame after the wrap, when the hour is just above 0 and already
    // inside the window of an event at 0.05. The event and the daily reset thus meet in one frame,
    // which must count once.
    lighting->TimeOfDay = 23.95f;
    while (lighting->TimeOfDay > 1.f) Step();
    EXPECT_EQ(fired, 1) << "in the first frame after midnight";
    while (lighting->TimeOfDay < 1.f) Step();
    EXPECT_EQ(fired, 1) << "the new-day reset of that frame does not fire it again";
    while (lighting->TimeOfDay > 1.f) Step();
    // The loop above stops right at the wrap, so this gives the second day one more frame before
    // the count is read.
    Step();
    EXPECT_EQ(fired, 2) << "the next day";
}

TEST_F(LightingEventsTest, HourSetPastTheWindowWaitsForTheNextDay) {
    lighting->IsEventsOn = true;
    int& fired = AddEvent("Evening", 20.f);
    lighting->TimeOfDay = 19.f;
    Step();
    std::string error;
    // The jump from 19 to 21 skips the window around 20, and the event must not be made up for
    // later that day. The operation takes hours below 24 only and refuses text.
    ASSERT_TRUE(engine::Operations::Call("LightingManager.SetTimeOfDay", {21.0}, &error)) << error;
    EXPECT_FALSE(engine::Operations::Call("LightingManager.SetTimeOfDay", {24.0}, &error));
    EXPECT_FALSE(engine::Operations::Call("LightingManager.SetTimeOfDay", {"noon"}, &error));
    while (lighting->TimeOfDay > 1.f) Step();
    EXPECT_EQ(fired, 0);
    while (lighting->TimeOfDay < 20.5f) Step();
    EXPECT_EQ(fired, 1);
}

TEST_F(LightingTest, LightingSectionShowsHourAndColours) {
    lighting->TimeOfDay = 8.f;
    Step();
    const auto dump = engine::Operations::Snapshot();
    ASSERT_TRUE(dump.contains("lighting"));
    EXPECT_NEAR(dump["lighting"]["TimeOfDay"].get<float>(), lighting->TimeOfDay, 1e-6f);
    // Colours are dumped as arrays in the order red, green, blue, so index 2 is blue and index 0
    // is red.
    EXPECT_NEAR(dump["lighting"]["ambientColor"][2].get<float>(), kAmbient.b, 1e-6f);
    EXPECT_NEAR(dump["lighting"]["fogColor"][0].get<float>(), kFog.r, 1e-6f);
}

// The game scene's lights: the moon turns opposite the sun at every hour. Its
// scene angles (-130, -30, 0) read back from its rotation as (310, 150, 180);
// turned from those, it would point the sun's way at 6 h and 18 h.
TEST_F(TrackTest, SceneMoonPointsOppositeTheSunAtEveryHour) {
    BuildTrackScene();
    Step();
    LightingManager* lighting = LightingManager::Instance();
    ASSERT_NE(lighting, nullptr);
    ASSERT_TRUE(lighting->SunDirectionalLight && lighting->MoonDirectionalLight);
    ASSERT_TRUE(lighting->IsMoonActive && lighting->IsMoonRotationOn);
    for (float hour : {6.f, 18.f, 0.f, 3.f, 12.f, 21.f}) {
        lighting->TimeOfDay = hour;
        // With the day cycle off the step updates the lights but leaves the hour as set, so both
        // directions belong to exactly this hour. Opposite unit vectors have a dot product of -1.
        lighting->IsDayCycleOn = false;
        Step();
        const engine::Vec3 sun = lighting->SunDirectionalLight->transform().forward();
        const engine::Vec3 moon = lighting->MoonDirectionalLight->transform().forward();
        EXPECT_NEAR(glm::dot(sun, moon), -1.f, 1e-4f) << hour << " h";
    }
}

}  // namespace
}  // namespace game::testing
