/*
 * Checks the endless track by putting the runner at chosen places, stepping frames and reading
 * back where the laid pieces lie. Pieces go in through SetSegments, which shuffles them, lays up
 * to five in a row 45 apart and hides the rest; after that, a frame in the Playing state may move
 * the oldest piece to the far end. The shuffle and the look of a moved piece come from the random
 * source, so a script has to be set right before the call or frame that uses it. Most tests use
 * bare pieces made here, while two load the biome scenes.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/track/LevelFixture.h"

namespace game::testing {
namespace {

// SegmentGen from the track's scene data, fed with pieces made here.
class SegmentTrackTest : public TrackTest {
protected:
    // The scene has to be built before its player can be read, and Playing is set because the
    // chain stands still in the other states tested. A missing player ends the set-up, and the
    // test body is then not run.
    void SetUp() override {
        TrackTest::SetUp();
        BuildTrackScene();
        player = segments->player.get();
        ASSERT_NE(player, nullptr);
        SetState(GameState::Playing);
    }

    // Piece i is named prefix + "Segment" + i, so a test can tell one hand-over from another.
    // Without the "Model" child a piece has nothing to turn or mirror. Refs are returned because a
    // test may destroy the pieces.
    std::vector<engine::Ref<engine::GameObject>> MakePieces(int count, const std::string& prefix, bool withModel = true) {
        std::vector<engine::Ref<engine::GameObject>> out;
        for (int i = 0; i < count; ++i) {
            auto* piece = engine::CreateGameObject(prefix + "Segment" + std::to_string(i));
            if (withModel) engine::CreateGameObject("Model", &piece->transform());
            out.emplace_back(piece);
        }
        return out;
    }
    // Lists the pieces from the oldest, which moves next, to the farthest. It dereferences each
    // piece, so it cannot be used once pieces are destroyed.
    std::vector<float> LaidZ() const {
        std::vector<float> z;
        for (int i = 0; i < segments->activeCount(); ++i) z.push_back(segments->activeAt(i)->transform().position().z);
        return z;
    }
    void PlayerAt(float z) { player->transform().SetPosition(engine::Vec3(0.f, 0.f, z)); }

    engine::GameObject* player = nullptr;
};

TEST_F(SegmentTrackTest, SevenPiecesLayFiveAndHideTwo) {
    auto pieces = MakePieces(7, "A");
    segments->SetSegments(pieces, "Test");
    EXPECT_EQ(LaidZ(), (std::vector<float>{0.f, 45.f, 90.f, 135.f, 180.f}));
    // Counts on from the last piece laid: the next one would go to 5 x 45 = 225.
    EXPECT_EQ(segments->currentSegment, 5);
    ASSERT_EQ(segments->pool.size(), 2u);
    int shown = 0;
    for (auto& p : pieces) shown += p->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 5);
    for (auto& p : segments->pool) EXPECT_FALSE(p->activeSelf());

    // The hidden two never come: recycling runs among the five laid ones.
    for (int i = 0; i < 20; ++i) {
        // 30 is just over the distance at which the oldest piece moves, so each of the 20 frames
        // moves one piece and the five go round four times.
        PlayerAt(segments->activeAt(0)->transform().position().z + 30.f);
        Step();
    }
    for (auto& p : segments->pool) EXPECT_FALSE(p->activeSelf());
}

TEST_F(SegmentTrackTest, ThreePiecesMakeAChainOfThree) {
    segments->SetSegments(MakePieces(3, "B"), "Test");
    EXPECT_EQ(LaidZ(), (std::vector<float>{0.f, 45.f, 90.f}));
    PlayerAt(30.f);
    Step();
    // The first piece goes one length beyond the last, to 90 + 45, whatever the chain's length.
    EXPECT_EQ(LaidZ(), (std::vector<float>{45.f, 90.f, 135.f}));
}

// Laid from z 0, and laid under a runner at 5,000 (from 4,995).
TEST_F(SegmentTrackTest, OldestPieceMovesOnceTheRunnerIsSevenPastItsEnd) {
    // A piece ends 22.5 past its middle, and 7 more makes 29.5. At exactly that distance it stays,
    // even over three frames, and at 29.6 it moves. The second start shows that the limit holds
    // far from zero too.
    for (float first : {0.f, 4995.f}) {
        SCOPED_TRACE(first);
        PlayerAt(first);
        segments->SetSegments(MakePieces(5, "C"), "Test");
        PlayerAt(first + 29.5f);
        Step(3);
        EXPECT_EQ(LaidZ().front(), first);
        PlayerAt(first + 29.6f);
        Step();
        std::vector<float> expected;
        for (int i = 1; i <= 5; ++i) expected.push_back(first + 45.f * static_cast<float>(i));
        EXPECT_EQ(LaidZ(), expected);
    }
}

TEST_F(SegmentTrackTest, OnePiecePerFrameUntilCaughtUp) {
    segments->SetSegments(MakePieces(5, "D"), "Test");
    PlayerAt(5000.f);
    // The pieces are laid before the runner jumps, so the chain starts at 0 and has to catch up.
    Step();
    EXPECT_EQ(LaidZ().back(), 225.f);
    EXPECT_EQ(LaidZ().front(), 45.f);
    Step();
    EXPECT_EQ(LaidZ().back(), 270.f);
    int frames = 2;
    // The front moves 45 a frame and stops at the first multiple that is at least 5000 - 29.5 =
    // 4970.5. That is 4995, after 111 frames. The cap of 500 keeps a chain that stands still from
    // looping forever.
    while (LaidZ().front() + 29.5f < 5000.f && frames < 500) {
        Step();
        ++frames;
    }
    const float front = LaidZ().front();
    EXPECT_GE(front + 29.5f, 5000.f);
    EXPECT_EQ(frames, static_cast<int>(front / 45.f));
    Step(5);
    EXPECT_EQ(LaidZ().front(), front) << "caught up: nothing more moves";
}

// A hand-over lays the new pieces from the piece under the runner (piece i covers
// 45 i - 22.5 to 45 i + 22.5), so a biome arriving far along a run is under the runner at once.
TEST_F(SegmentTrackTest, HandOverLaysFromTheRunnersPiece) {
    struct Case {
        float runnerZ;
        float firstZ;
    };
    // The runner's place divided by 45 is rounded to the nearest piece: 5000 / 45 is about 111.1,
    // giving 111 and 4995, and 40000 / 45 is about 888.9, giving 889 and 40005. A runner behind
    // the start gets piece 0.
    const Case cases[] = {{0.f, 0.f}, {22.4f, 0.f}, {22.6f, 45.f}, {5000.f, 4995.f}, {40000.f, 40005.f},
                          {-300.f, 0.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runnerZ);
        PlayerAt(c.runnerZ);
        segments->SetSegments(MakePieces(5, "J"), "Test");
        const std::vector<float> laid = LaidZ();
        ASSERT_EQ(laid.size(), 5u);
        for (size_t i = 0; i < laid.size(); ++i) EXPECT_FLOAT_EQ(laid[i], c.firstZ + 45.f * static_cast<float>(i));
        // The counter continues from the first piece laid: for 4995 it is 111 + 5 = 116.
        EXPECT_EQ(segments->currentSegment, static_cast<int>(c.firstZ / 45.f) + 5);
    }
}

// Far along a run, a biome change: the runner has a piece under it in every frame,
// except the few between the old biome scene's unload and the new one's hand-over.
TEST_F(SegmentTrackTest, BiomeChangeFarAlongARunKeepsTrackUnderTheRunner) {
    // True if a live, visible piece has its middle within half a length of the runner. Null
    // entries are passed over, since pieces of an unloaded scene can still have a place in the
    // chain.
    auto pieceUnderRunner = [&] {
        const float z = player->transform().position().z;
        for (int i = 0; i < segments->activeCount(); ++i) {
            engine::GameObject* piece = segments->activeAt(i);
            if (piece && piece->activeInHierarchy() &&
                std::abs(piece->transform().position().z - z) <= segments->segmentLength * 0.5f)
                return true;
        }
        return false;
    };
    // Fixes the first biome as 0, so the checks at the end can tell that another one took its
    // place.
    engine::Random::Script({BiomeDraw(0)});
    ASSERT_TRUE(level->SetCurrentRank("A"));
    StepSeconds(0.6);
    ASSERT_EQ(segments->activeCount(), SegmentGen::kMaxActive);

    // To z 40,000 as fast as the chain follows: one piece length a frame.
    float z = 0.f;
    // The chain moves one piece a frame, so a faster runner would leave it behind. The last step
    // ends at 40005.
    while (z < 40000.f) {
        z += 45.f;
        PlayerAt(z);
        Step();
        ASSERT_TRUE(pieceUnderRunner()) << "z " << z;
    }

    level->ChangeBiomeNow();
    int framesBetweenScenes = 0;
    for (int frame = 0; frame < 120 * 10; ++frame) {
        // A runner at 30 units a second, or 0.25 a frame; the loop covers ten seconds, about 300
        // units.
        z += 30.f / 120.f;
        PlayerAt(z);
        Step();
        // Frames spent loading are counted instead of checked, and the count is limited below so
        // that a long gap still fails.
        if (loader->isLoading) {
            ++framesBetweenScenes;
            continue;
        }
        ASSERT_TRUE(pieceUnderRunner()) << "frame " << frame << " z " << z;
    }
    EXPECT_NE(level->currentMapIndex, 0);
    EXPECT_TRUE(BiomeLoaded(level->currentMapIndex));
    EXPECT_FALSE(BiomeLoaded(0));
    // Without a loading frame the swap did not happen, and the checks in the loop would have
    // proved nothing about it.
    EXPECT_GT(framesBetweenScenes, 0) << "the swap came";
    EXPECT_LE(framesBetweenScenes, 3);
}

TEST_F(SegmentTrackTest, NothingMovesOutsidePlaying) {
    segments->SetSegments(MakePieces(5, "E"), "Test");
    // Far enough past the first piece that Playing would move one in each of these frames.
    PlayerAt(1000.f);
    for (GameState s : {GameState::Paused, GameState::GameOver, GameState::MainMenu}) {
        SetState(s);
        Step(3);
        EXPECT_EQ(LaidZ().front(), 0.f) << GameStateName(s);
    }
}

TEST_F(SegmentTrackTest, LooksTable) {
    segments->SetSegments(MakePieces(5, "F"), "Test");
    engine::GameObject* piece = segments->activeAt(0);
    engine::Transform* model = piece->transform().Find("Model");
    auto moveOldest = [&](int look) {
        // Three looks share the range 0 to 1, and the draw is put in the middle of its third: 0
        // gives about 0.17, 1 gives 0.5 and 2 gives about 0.83.
        engine::Random::Script({(look + 0.5) / 3.0});
        PlayerAt(segments->activeAt(0)->transform().position().z + 30.f);
        Step();
    };
    struct Look {
        int draw;
        float scaleX;    // of the model, local
        float forwardZ;  // of the model, world: -1 once turned
    };
    // Turned and mirrored each leave the other setting alone; plain resets both.
    const Look looks[] = {{2, 1.f, -1.f}, {1, -1.f, -1.f}, {0, 1.f, 1.f}, {1, -1.f, 1.f}, {2, -1.f, -1.f}};
    for (const auto& look : looks) {
        // The looks add up on one piece, so the same piece must be at the front for each row of
        // the table.
        ASSERT_EQ(segments->activeAt(0), piece);
        moveOldest(look.draw);
        EXPECT_EQ(model->localScale(), engine::Vec3(look.scaleX, 1.f, 1.f)) << "draw " << look.draw;
        EXPECT_NEAR(model->forward().z, look.forwardZ, 1e-4f) << "draw " << look.draw;
        // The piece just moved is now last. Moving the other four, with plain looks, brings it
        // back to the front without touching its model.
        for (int i = 0; i < SegmentGen::kMaxActive - 1; ++i) moveOldest(0);
    }
}

TEST_F(SegmentTrackTest, PieceWithoutModelMovesWithoutADraw) {
    segments->SetSegments(MakePieces(5, "G", false), "Test");
    // Set after the hand-over, so the shuffle cannot use it up; it must still be there after the
    // move.
    engine::Random::Script({0.9});
    PlayerAt(30.f);
    Step();
    EXPECT_EQ(LaidZ().back(), 225.f);
    EXPECT_EQ(engine::Random::ScriptLeft(), 1u);
}

TEST_F(SegmentTrackTest, ShuffleIsFisherYatesFromTheEnd) {
    struct Case {
        std::vector<double> draws;
        // Indices into the pieces, front slot first. For draws 0.3, 0.9, 0.0: k = 1 swaps slots 3
        // and 1 to give 0 3 2 1, k = 2 leaves slot 2 alone, and k = 0 swaps slots 1 and 0 to give
        // 3 0 2 1.
        std::vector<int> laidOrder;
    };
    // By hand: n=4 draws k in 0..3, swaps slots 3 and k; n=3 swaps 2 and k; n=2 swaps 1 and k.
    const Case cases[] = {
        {{0.0, 0.0, 0.0}, {1, 2, 3, 0}},
        {{0.99, 0.99, 0.99}, {0, 1, 2, 3}},
        {{0.3, 0.9, 0.0}, {3, 0, 2, 1}},
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        auto pieces = MakePieces(4, std::string("H").append(std::to_string(c)));
        engine::Random::Script(cases[c].draws);
        segments->SetSegments(pieces, "Test");
        // Four pieces take three draws, since the last one left has nothing to swap with.
        EXPECT_EQ(engine::Random::ScriptLeft(), 0u);
        ASSERT_EQ(segments->activeCount(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(segments->activeAt(i), pieces[static_cast<size_t>(cases[c].laidOrder[static_cast<size_t>(i)])].get())
                << "case " << c << " slot " << i;
    }
}

TEST_F(SegmentTrackTest, SecondHandOverNeverLaysThePreviousPieces) {
    auto first = MakePieces(7, "Old");
    segments->SetSegments(first, "First");
    PlayerAt(400.f);
    Step(3);
    auto second = MakePieces(5, "New");
    segments->SetSegments(second, "Second");
    // 400 / 45 is about 8.9, so the new chain starts at piece 9, which is 405.
    EXPECT_EQ(LaidZ(), (std::vector<float>{405.f, 450.f, 495.f, 540.f, 585.f}));
    for (int i = 0; i < segments->activeCount(); ++i)
        EXPECT_EQ(segments->activeAt(i)->name().rfind("New", 0), 0u);
    // The first hand-over left two hidden pieces here. They have to go, or they would stay behind
    // among the new ones.
    EXPECT_TRUE(segments->pool.empty());
    Step(20);
    for (int i = 0; i < segments->activeCount(); ++i)
        EXPECT_EQ(segments->activeAt(i)->name().rfind("New", 0), 0u);
}

TEST_F(SegmentTrackTest, UnloadedPiecesStopTheRecycle) {
    auto pieces = MakePieces(5, "I");
    segments->SetSegments(pieces, "Test");
    for (auto& p : pieces) engine::Destroy(p.get());
    PlayerAt(1000.f);
    Step(3);
    // The chain keeps its five entries although their objects are gone, and a null at the front
    // stops the recycle without an error.
    EXPECT_EQ(segments->activeCount(), 5);
    EXPECT_EQ(segments->activeAt(0), nullptr);
}

// The biome scenes' pieces as the loader hands them over: every "Segment" at any depth, active or not.
TEST_F(SegmentTrackTest, BiomeScenesHoldAtLeastFivePiecesWithModels) {
    for (int biome = 0; biome < LevelControls::kBiomeCount; ++biome) {
        SCOPED_TRACE(BiomeSceneNames()[static_cast<size_t>(biome)]);
        auto op = engine::SceneManager::LoadSceneAsync(BiomeSceneNames()[static_cast<size_t>(biome)],
                                                       engine::LoadSceneMode::Additive);
        // The load is finished by the next frame, and only then can the scene be searched.
        Step();
        ASSERT_TRUE(op && op->isDone);
        auto scene = engine::SceneManager::GetSceneByName(BiomeSceneNames()[static_cast<size_t>(biome)]);
        auto found = ThemeLoader::CollectSegments(scene);
        // Five pieces are what it takes to fill the chain.
        EXPECT_GE(found.size(), 5u);
        int inactive = 0;
        for (auto& p : found) {
            EXPECT_NE(p->transform().Find("Model"), nullptr) << p->name();
            inactive += p->activeSelf() ? 0 : 1;
        }
        // At least one hidden piece among those found shows that the search does not stop at
        // active objects.
        EXPECT_GE(inactive, 1);
        engine::SceneManager::UnloadSceneAsync(scene);
        // Gives the unload a frame before the next biome is loaded.
        Step();
    }
}

}  // namespace
}  // namespace game::testing
