#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"

namespace engine {
namespace {

std::vector<std::string> Names(const Transform& parent) {
    std::vector<std::string> names;
    for (Transform* child : parent.children()) names.push_back(child->gameObject().name());
    return names;
}

// The order of a parent's children is the order they are drawn in a canvas.
TEST(SiblingOrderTest, FirstAndLastMoveAmongTheParentsChildrenWhateverTheirOwn) {
    World world;
    GameObject* root = world.CreateGameObject("Root");
    GameObject* a = world.CreateGameObject("A", &root->transform());
    world.CreateGameObject("B", &root->transform());
    world.CreateGameObject("C", &root->transform());
    world.CreateGameObject("D", &root->transform());
    // A has children of its own: their count must not decide where A goes.
    world.CreateGameObject("A1", &a->transform());
    a->transform().SetAsLastSibling();
    EXPECT_EQ(Names(root->transform()), (std::vector<std::string>{"B", "C", "D", "A"}));
    root->transform().Find("C")->SetAsFirstSibling();
    EXPECT_EQ(Names(root->transform()), (std::vector<std::string>{"C", "B", "D", "A"}));
    root->transform().SetAsLastSibling();  // no parent: nothing to move among
    EXPECT_EQ(root->transform().parent(), nullptr);
}

}  // namespace
}  // namespace engine
