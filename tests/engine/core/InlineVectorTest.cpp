/*
 * Checks a vector that keeps up to two elements inside itself and moves to heap storage when a
 * third arrives. Each test holds one handle of its own to each string, so a use count of 1 after
 * the vectors are gone means that every copy they made was released exactly once. The first test
 * follows one vector through growth, removal and clearing, the second follows copies and moves
 * between several.
 */
#include "engine/core/InlineVector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

using Held = std::shared_ptr<std::string>;

std::vector<std::string> Texts(const InlineVector<Held, 2>& v) {
    std::vector<std::string> out;
    for (const Held& h : v) out.push_back(*h);
    return out;
}

// Every element is a shared handle: a lost, doubled or leaked element shows
// in the handles' use counts.
TEST(InlineVectorTest, GrowsPastItsInlineSlotsInOrderAndReleasesEveryElement) {
    const Held a = std::make_shared<std::string>("a long text, past any short-string buffer");
    const Held b = std::make_shared<std::string>("b");
    {
        InlineVector<Held, 2> v;
        v.push_back(a);
        v.push_back(b);
        EXPECT_TRUE(v.isInline());
        // Its own element as the argument of the push that moves it to the heap.
        v.push_back(v[0]);
        v.emplace_back(b);
        EXPECT_FALSE(v.isInline());
        EXPECT_EQ(Texts(v), (std::vector<std::string>{*a, "b", *a, "b"}));
        // The handle a itself plus elements 0 and 2 make 3; b plus elements 1 and 3 make 3 as
        // well.
        EXPECT_EQ(a.use_count(), 3);
        EXPECT_EQ(b.use_count(), 3);
        v.pop_back();
        EXPECT_EQ(b.use_count(), 2);
        const size_t grown = v.capacity();
        v.clear();
        EXPECT_EQ(v.capacity(), grown) << "clear keeps the storage";
        EXPECT_EQ(a.use_count(), 1);
        v.push_back(b);
    }
    EXPECT_EQ(b.use_count(), 1);
}

TEST(InlineVectorTest, CopiesAreIndependentAndMovesLeaveTheSourceEmptyAndUsable) {
    const Held a = std::make_shared<std::string>("a");
    const Held b = std::make_shared<std::string>("b");
    for (const size_t count : {size_t{1}, size_t{3}}) {  // inline, then on the heap
        SCOPED_TRACE(count);
        InlineVector<Held, 2> source;
        for (size_t i = 0; i < count; ++i) source.push_back(i % 2 ? b : a);
        InlineVector<Held, 2> copy = source;
        // Pushing to the copy must leave the source's size alone, which fails if both share
        // storage.
        copy.push_back(b);
        EXPECT_EQ(source.size(), count);
        EXPECT_EQ(copy.size(), count + 1);

        InlineVector<Held, 2> moved = std::move(source);
        EXPECT_EQ(moved.size(), count);
        EXPECT_TRUE(source.empty());
        EXPECT_TRUE(source.isInline());
        source.push_back(a);  // usable again
        EXPECT_EQ(*source[0], "a");

        // The target still holds count + 1 elements here. The assignment has to release them, or
        // the use counts at the end stay above 1.
        copy = std::move(moved);
        EXPECT_EQ(copy.size(), count);
        copy = {b};
        EXPECT_EQ(Texts(copy), (std::vector<std::string>{"b"}));
        const InlineVector<Held, 2>& same = copy;
        // An assignment that cleared its target before reading the source would lose the single
        // element.
        copy = same;  // assigned to itself: unchanged
        EXPECT_EQ(copy.size(), 1u);
    }
    EXPECT_EQ(a.use_count(), 1);
    EXPECT_EQ(b.use_count(), 1);
}

}  // namespace
}  // namespace engine
