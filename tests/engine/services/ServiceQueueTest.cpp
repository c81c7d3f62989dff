/*
 * Checks when service callbacks run and what they report. A callback given to ServiceQueue is held
 * back until a later world.Step, so the tests post something, confirm that nothing has happened
 * yet, advance by counted frames and look again. The offline services answer through callbacks
 * that follow the same timing. The last test needs no world and covers how nested service errors
 * are flattened and printed.
 */
#include "engine/services/ServiceQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/services/HostedServices.h"

namespace engine {
namespace {

struct QueueFixture : ::testing::Test {
    // The tests use static calls such as ServiceQueue::Post, which take no world argument, so the
    // fixture makes its own world the current one before any of them.
    QueueFixture() { world.MakeCurrent(); }
    void Frames(int n, double dt = 1.0 / 120) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }
    World world;
};

TEST_F(QueueFixture, AContinuationNeverRunsInTheCallNorInTheFrameItWasPostedIn) {
    std::vector<std::string> order;
    ServiceQueue::Post([&] { order.push_back("first"); });
    ServiceQueue::Post([&] {
        order.push_back("second");
        // A call made from a continuation answers in a later frame again.
        ServiceQueue::Post([&] { order.push_back("chained"); });
    });
    EXPECT_TRUE(order.empty());
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "chained"}));
}

// A component posting during Update (step 3) of a frame does not get its
// answer at step 4 of that same frame.
struct PostsInUpdate : Component {
    std::vector<long long>* ranAt = nullptr;
    void Update() override {
        // Update runs every frame; without this guard the second frame would post again and move
        // postedAt.
        if (posted) return;
        posted = true;
        // The pointer is copied into the callback, so the callback does not depend on this
        // component. The vector it points to must still exist when the callback runs.
        ServiceQueue::Post([r = ranAt] { r->push_back(engine::Time::frameCount()); });
        postedAt = engine::Time::frameCount();
    }
    bool posted = false;
    long long postedAt = -1;
};

TEST_F(QueueFixture, APostFromUpdateRunsInTheNextFrame) {
    std::vector<long long> ranAt;
    auto* go = world.CreateGameObject("poster");
    auto* c = go->AddComponent<PostsInUpdate>();
    c->ranAt = &ranAt;
    Frames(1);
    ASSERT_TRUE(c->posted);
    EXPECT_TRUE(ranAt.empty());
    Frames(1);
    ASSERT_EQ(ranAt.size(), 1u);
    EXPECT_EQ(ranAt[0], c->postedAt + 1);
}

TEST_F(QueueFixture, ALateAnswerWaitsForUnscaledTimeEvenWhilePaused) {
    Time::SetTimeScale(0.f);
    bool ran = false;
    ServiceQueue::PostAfter(0.5, [&] { ran = true; });
    // Half a second is 60 frames of 1/120 s. The checks sit at 59 and 61 frames, so rounding at
    // exactly 60 cannot decide the result.
    Frames(59);  // 0.4917 s
    EXPECT_FALSE(ran);
    Frames(2);
    EXPECT_TRUE(ran);
    Time::SetTimeScale(1.f);
}

TEST_F(QueueFixture, OfflineStandInsFaultLaterAndTheCheckAnswersUnavailable) {
    // With an empty set the accessors for functions, accounts and dependencies still return
    // objects that can be called; only adverts() is a pointer and comes back null.
    HostedServices::Scope none{ServiceSet{}};
    // The optionals stay empty until a callback fills them, which lets the test tell no answer yet
    // from an answer that is a fault.
    std::optional<ServiceResult<Json>> call;
    std::optional<ServiceResult<AccountUser>> signIn;
    std::optional<DependencyStatus> status;
    HostedServices::functions().Call("asia-southeast1", "getMyRank", std::nullopt,
                                     [&](const ServiceResult<Json>& r) { call = r; });
    HostedServices::accounts().SignInWithEmailAndPassword("a@b.c", "secret1",
                                                          [&](const ServiceResult<AccountUser>& r) { signIn = r; });
    HostedServices::dependencies().CheckAndFixDependencies(
        [&](const ServiceResult<DependencyStatus>& r) { status = r.value; });
    EXPECT_FALSE(call || signIn || status);
    Frames(1);
    ASSERT_TRUE(call && signIn && status);
    EXPECT_TRUE(call->faulted());
    ASSERT_TRUE(call->error);
    EXPECT_NE(call->error->FirstUnderlying(), nullptr);
    EXPECT_TRUE(signIn->faulted());
    EXPECT_EQ(*status, DependencyStatus::UnavailableOther);
    EXPECT_EQ(HostedServices::adverts(), nullptr);
    EXPECT_FALSE(HostedServices::accounts().CurrentUser());
}

TEST(ServiceErrorTest, FlatteningReplacesNestedGroupsByTheirMembersInOrder) {
    auto group = ServiceError::Group(
        "One or more errors occurred.",
        {ServiceError::Group("inner", {ServiceError::Function(FunctionErrorCode::InvalidArgument, "bad amount"),
                                       ServiceError::Group("empty", {})}),
         ServiceError::Account(AuthError::WeakPassword, "weak"), ServiceError::Other("io")});
    // Members come out depth first and empty groups vanish: the inner group gives one function
    // error, its empty child gives nothing, then the account error and the other one follow, 3 in
    // all.
    auto flat = group.Flatten();
    ASSERT_EQ(flat.size(), 3u);
    EXPECT_EQ(flat[0]->kind, ServiceErrorKind::Function);
    EXPECT_EQ(flat[0]->message, "bad amount");
    EXPECT_EQ(flat[1]->authCode, AuthError::WeakPassword);
    EXPECT_EQ(flat[2]->message, "io");
    // The same address is expected, not just equal content: both calls point into the group's own
    // tree, so the group must outlive the results.
    EXPECT_EQ(group.FirstUnderlying(), flat[0]);
    EXPECT_EQ(ServiceError::Group("none", {ServiceError::Group("x", {})}).FirstUnderlying(), nullptr);
    const auto lone = ServiceError::Other("alone");
    // An error that is not a group counts as its own underlying error.
    EXPECT_EQ(lone.FirstUnderlying(), &lone);
    const std::string text = group.FullText();
    EXPECT_NE(text.find("FunctionError(InvalidArgument): bad amount"), std::string::npos);
    EXPECT_NE(text.find("AccountError(WeakPassword): weak"), std::string::npos);
}

}  // namespace
}  // namespace engine
