// The runners' figures as the game scene builds them: the skeleton the
// outfit code binds to, a body skinned to it, and poses that follow the
// animator's states with their cross-fades.
#include <cmath>
#include <set>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/ProceduralPose.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/run/RefHolder.h"
#include "tests/game/run/RunCoreFixture.h"

namespace game::testing {
namespace {

// Each path is walked down from the figure's root by bone name, so a renamed or re-parented bone
// anywhere along it makes the lookup fail. The third entry is two adjacent literals that join into
// one path; the parentheses mark that no comma is missing between them.
constexpr const char* kChain[] = {
    "mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2",
    "mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:Neck/mixamorig:Head",
    ("mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:RightShoulder/mixamorig:RightArm/"
     "mixamorig:RightForeArm/mixamorig:RightHand"),
};

class FigureTest : public RunCoreTest {
protected:
    // The character list is reached through RefHolder::Instance(), so the game has to be built,
    // and one frame run, before a test asks for a figure.
    void SetUp() override {
        RunCoreTest::SetUp();
        BuildGame();
        Step();
    }
    // Each figure is a fresh copy of the list's object, set 10 units further along x than the one
    // before, so index 3 stands at x = 30. All stand at y = 0, which lets head heights be compared
    // directly. An index past the end throws from at().
    engine::GameObject* Figure(size_t index) {
        const auto& list = RefHolder::Instance()->characterList;
        return engine::Instantiate(list.at(index).characterObject, engine::Vec3(10.f * static_cast<float>(index), 0.f, 0.f),
                                   engine::QuatIdentity());
    }
};

TEST_F(FigureTest, EveryRunnerHasTheBoneChainAndABodySkinnedToIt) {
    const auto& list = RefHolder::Instance()->characterList;
    ASSERT_EQ(list.size(), 6u);
    std::set<float> heights;
    std::set<std::string> colours;
    for (size_t i = 0; i < list.size(); ++i) {
        engine::GameObject* figure = Figure(i);
        for (const char* path : kChain) EXPECT_NE(figure->transform().Find(path), nullptr) << list[i].characterName << ": " << path;
        auto* body = figure->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
        ASSERT_NE(body, nullptr) << list[i].characterName;
        // The set holds each bone that at least one part of the body hangs on. Several parts on
        // one bone count once, which is why the check below can ask for exactly 1.
        std::set<const engine::Transform*> skinned;
        for (const engine::SkinPart& part : body->parts) {
            // The bone index is checked before it is used as a subscript. A negative index would
            // become huge in the cast and fail here as well.
            ASSERT_LT(static_cast<size_t>(part.bone), body->bones.size());
            skinned.insert(body->bones[static_cast<size_t>(part.bone)].get());
        }
        // Head, body, both arms and both legs move with their bones.
        for (const char* bone : {"mixamorig:Head", "mixamorig:Spine1", "mixamorig:RightHand", "mixamorig:LeftHand",
                                 "mixamorig:RightFoot", "mixamorig:LeftFoot"})
            EXPECT_EQ(skinned.count(figure->GetComponent<engine::Animator>()->GetBoneTransform(bone)), 1u)
                << list[i].characterName << ": nothing drawn on " << bone;
        // Heights are compared as exact floats, so the smallest difference counts. Five distinct
        // values among six runners are enough, which lets one pair share a height.
        heights.insert(figure->transform().Find("mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/"
                                                "mixamorig:Neck/mixamorig:Head")
                           ->position()
                           .y);
        const engine::Color c = body->sharedMaterial()->GetColor(engine::Material::kColor);
        // The commas keep the channels apart in the key, and to_string rounds to six decimals, so
        // colours closer than that count as equal.
        colours.insert(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
    }
    EXPECT_GE(heights.size(), 5u) << "the runners should differ in proportions";
    EXPECT_EQ(colours.size(), 6u) << "the runners should differ in colour";
}

// Hand, foot and head of one pose against another, at least 0.1 apart each.
TEST_F(FigureTest, RunJumpAndSlideMoveHandFootAndHeadAndTheFadeReturnsToTheRun) {
    engine::GameObject* figure = Figure(0);
    auto* animator = figure->GetComponent<engine::Animator>();
    ASSERT_NE(figure->GetComponent<engine::ProceduralPose>(), nullptr);
    const char* tracked[] = {"mixamorig:RightHand", "mixamorig:RightFoot", "mixamorig:Head"};
    // Returns world positions in the order of the tracked list, so index 1 is the right foot in
    // the fade check further down.
    auto positions = [&] {
        std::vector<engine::Vec3> out;
        for (const char* bone : tracked) out.push_back(animator->GetBoneTransform(bone)->position());
        return out;
    };
    // Starts the state a quarter of the way through and steps one frame, so that the bones carry
    // the new pose before they are read.
    auto posed = [&](const char* state) {
        animator->Play(state, 0, 0.25f);
        Step();
        return positions();
    };
    // The three poses are taken from left to right. RunSlide comes last and leaves the animator in
    // the state the fade below starts from.
    const auto run = posed("Run"), jump = posed("Jump"), slide = posed("RunSlide");
    const std::pair<const char*, const std::vector<engine::Vec3>*> pairs[][2] = {
        {{"run", &run}, {"jump", &jump}}, {{"run", &run}, {"slide", &slide}}, {{"jump", &jump}, {"slide", &slide}}};
    for (const auto& pair : pairs)
        for (size_t b = 0; b < std::size(tracked); ++b)
            EXPECT_GE(glm::length((*pair[0].second)[b] - (*pair[1].second)[b]), 0.1f)
                << tracked[b] << " between " << pair[0].first << " and " << pair[1].first;

    // Slide to run in 0.2 s: halfway it is neither pose, after it the run pose at the run's own time.
    animator->CrossFadeInFixedTime("Run", 0.2f);
    StepSeconds(0.1);
    const auto mid = positions();
    EXPECT_GE(glm::length(mid[1] - slide[1]), 0.05f) << "the fade has not begun";
    // Together with the first wait this makes 0.25 s, past the 0.2 s fade.
    StepSeconds(0.15);
    ASSERT_FALSE(animator->isInTransition(0));
    const auto faded = positions();
    // The length turns a frame's seconds into normalized time; 1 stands in if no state is called
    // Run.
    float runLength = 1.f;
    for (const auto& state : animator->states(0))
        if (state.name == "Run") runLength = state.length;
    // Play starts one frame early because the Step after it moves the time on again. With a length
    // of 0.5 s and a frame of 0.02 s that is 0.04 of normalized time. Without it the plain pose
    // would be one frame ahead of the faded one.
    animator->Play("Run", 0, animator->normalizedTime(0) - static_cast<float>(kDt) / runLength);
    Step();
    const auto plain = positions();
    for (size_t b = 0; b < std::size(tracked); ++b)
        EXPECT_LT(glm::length(faded[b] - plain[b]), 1e-3f) << tracked[b] << " after the fade is not the run pose";
}

}  // namespace
}  // namespace game::testing
