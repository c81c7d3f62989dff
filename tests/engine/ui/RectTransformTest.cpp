/*
 * Builds small canvas scenes and checks the rectangles that anchors, pivots, scale factors and
 * layout groups give their elements. Expected values are in canvas units, with the origin at the
 * lower left and y pointing up. The plain rects are read straight after the scene is built, while
 * the layout group tests first run a step so that the children have been placed.
 */
#include <gtest/gtest.h>

#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "tests/engine/ui/UITestScene.h"

using namespace engine;

namespace {

class RectTest : public ::testing::Test {
protected:
    void SetUp() override { world.GetSystem<UISystem>().SetScreenSize({1000.f, 500.f}); }
    World world;
};

struct RectCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    UIRect expected;
};

// The pivot lands on the anchor point plus pos, and the corner lies pivot times size left of and
// below it. For "centre moved", (500, 250) + (10, -20) = (510, 230), less (50, 25), gives (460,
// 205). With anchors apart, size is added to the stretch between them: -40 turns 1000 into 960.
TEST_F(RectTest, RectFromAnchorsPivotAndOffsets) {
    const RectCase cases[] = {
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {450, 225, 100, 50}},
        {"centre moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 50}, {460, 205, 100, 50}},
        {"top-left pivot top-left", {0, 1}, {0, 1}, {0, 1}, {20, -30}, {100, 50}, {20, 420, 100, 50}},
        {"bottom-right pivot centre", {1, 0}, {1, 0}, {0.5f, 0.5f}, {-60, 40}, {100, 50}, {890, 15, 100, 50}},
        {"stretch full", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1000, 500}},
        {"stretch inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10, 960, 480}},
        {"stretch x only", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-100, 80}, {50, 410, 900, 80}},
    };
    world.BuildScene("t", [&](World&) {
        GameObject* canvas = uitest::AddCanvas();
        for (const auto& c : cases) {
            auto* go = CreateGameObject(c.name, &canvas->transform());
            uitest::AddRect(go, c.anchorMin, c.anchorMax, c.pos, c.size, c.pivot);
        }
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* rt = world.Find(c.name)->GetComponent<RectTransform>();
        EXPECT_EQ(rt->canvasRect(), c.expected);
        UIRect local = rt->rect();
        // The local rect is measured from the pivot: 1000 wide with pivot 0.5 starts at -500.
        EXPECT_FLOAT_EQ(local.x, -c.pivot.x * c.expected.width);
        EXPECT_FLOAT_EQ(local.height, c.expected.height);
    }
}

TEST_F(RectTest, NestedRectsScaleFactorAndOffsets) {
    RectTransform* child = nullptr;
    RectTransform* panel = nullptr;
    Canvas* canvas = nullptr;
    world.BuildScene("t", [&](World&) {
        GameObject* c = uitest::AddCanvas();
        canvas = c->GetComponent<Canvas>();
        canvas->SetScaleFactor(2.f);
        panel = uitest::AddRect(CreateGameObject("Panel", &c->transform()), {0, 0}, {0.5f, 1}, {0, 0}, {0, 0});
        // A bare object between takes its parent's rect.
        GameObject* group = CreateGameObject("Group", &panel->transform());
        child = uitest::AddRect(CreateGameObject("Child", &group->transform()), {1, 1}, {1, 1}, {0, 0}, {50, 20},
                                {1, 1});
    });
    // Canvas is 500 x 250 units; the panel is its left half.
    EXPECT_EQ(panel->canvasRect(), (UIRect{0, 0, 250, 250}));
    // The top-right pivot hangs on the parent's corner (250, 250), so x = 250 - 50 and y = 250 -
    // 20. Screen values are these times 2.
    EXPECT_EQ(child->canvasRect(), (UIRect{200, 230, 50, 20}));
    EXPECT_EQ(child->screenRect(), (UIRect{400, 460, 100, 40}));

    // Moves the lower-left corner to (250 - 60, 250 - 30) and leaves the opposite one, so the size
    // grows from 50 x 20 to 60 x 30.
    child->SetOffsetMin({-60, -30});
    EXPECT_EQ(child->canvasRect(), (UIRect{190, 220, 60, 30}));
    EXPECT_EQ(child->offsetMax(), Vec2(0, 0));
    panel->SetSizeWithCurrentAnchors(RectAxis::Horizontal, 100.f);
    EXPECT_FLOAT_EQ(panel->canvasRect().width, 100.f);

    // Both axes give the same factor, 1000 / 2000 = 500 / 1000 = 0.5, and the 2 set earlier no
    // longer counts.
    canvas->scaleMode = ScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {2000.f, 1000.f};
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    EXPECT_EQ(panel->parentRect(), (UIRect{0, 0, 2000, 1000}));
}

TEST_F(RectTest, GridPlacesActiveChildrenRowByRow) {
    GameObject* grid = nullptr;
    world.BuildScene("t", [&](World&) {
        GameObject* c = uitest::AddCanvas();
        grid = CreateGameObject("Grid", &c->transform());
        uitest::AddRect(grid, {0, 1}, {0, 1}, {0, 0}, {400, 400}, {0, 1});
        auto* g = grid->AddComponent<GridLayoutGroup>();
        g->cellSize = {100, 50};
        g->spacing = {10, 5};
        // Left 20 and top 30: Tile0 starts at x = 20 with its lower edge at 500 - 30 - 50 = 420.
        // The next row is 50 + 5 lower, at 365.
        g->padding = {20, 0, 30, 0};
        g->constraint = GridConstraint::FixedColumnCount;
        g->constraintCount = 3;
        for (int i = 0; i < 5; ++i) uitest::AddElement(grid, "Tile" + std::to_string(i), {0, 0}, {10, 10});
    });
    // An inactive child leaves no gap, so Tile2 takes the second cell.
    world.Find("Tile1")->SetActive(false);
    world.Step(1.0 / 60);
    // Grid top-left is canvas (0, 500); tiles 0, 2, 3 | 4 fill cells in order.
    const std::pair<const char*, UIRect> expected[] = {
        {"Tile0", {20, 420, 100, 50}},
        {"Tile2", {130, 420, 100, 50}},
        {"Tile3", {240, 420, 100, 50}},
        {"Tile4", {20, 365, 100, 50}},
    };
    for (const auto& [name, rect] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RectTransform::CanvasRectOf(*world.Find(name)), rect);
    }
    // Three columns need 3 * 100 + 2 * 10 = 320 and two rows 2 * 50 + 5 = 105; the 400 x 400 rect
    // plays no part.
    EXPECT_EQ(grid->GetComponent<GridLayoutGroup>()->PreferredSize(), Vec2(20 + 320, 30 + 105));
}

TEST_F(RectTest, VerticalLayoutWithFitterStacksAndSizesContent) {
    GameObject* list = nullptr;
    world.BuildScene("t", [&](World&) {
        GameObject* c = uitest::AddCanvas();
        list = CreateGameObject("List", &c->transform());
        // The fitter replaces the height of 10. With the pivot at the top, the list grows
        // downwards from 500.
        uitest::AddRect(list, {0, 1}, {0, 1}, {0, 0}, {300, 10}, {0, 1});
        auto* v = list->AddComponent<VerticalLayoutGroup>();
        v->spacing = 4;
        v->padding = {5, 5, 6, 6};
        v->childControlWidth = true;
        list->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
        uitest::AddElement(list, "A", {0, 0}, {50, 20});
        uitest::AddElement(list, "B", {0, 0}, {50, 30});
    });
    world.Step(1.0 / 60);
    // Stacked from the top: 500 - 6 - 20 = 474, then 474 - 4 - 30 = 440 for B. The width is 300 -
    // 5 - 5.
    EXPECT_EQ(RectTransform::CanvasRectOf(*world.Find("A")), (UIRect{5, 474, 290, 20}));
    EXPECT_EQ(RectTransform::CanvasRectOf(*world.Find("B")), (UIRect{5, 440, 290, 30}));
    EXPECT_FLOAT_EQ(list->GetComponent<RectTransform>()->canvasRect().height, 6 + 20 + 4 + 30 + 6);

    // A child added later is picked up by the next step: 440 - 4 - 10 = 426, and the height grows
    // from 66 to 80.
    uitest::AddElement(list, "C", {0, 0}, {50, 10});
    world.Step(1.0 / 60);
    EXPECT_EQ(RectTransform::CanvasRectOf(*world.Find("C")), (UIRect{5, 426, 290, 10}));
    EXPECT_FLOAT_EQ(list->GetComponent<RectTransform>()->canvasRect().height, 80.f);
}

}  // namespace
