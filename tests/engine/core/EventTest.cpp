/*
 * Tests an event that calls its handlers in the order they were added. A handler is either a
 * function, removed by the token Add returned, or an object with a method, removed by naming the
 * same pair. The handlers mostly append letters to a string, so order and omissions show up as a
 * word. The later tests change the list while Invoke is running: additions wait for the next run,
 * and removed handlers that have not run yet are skipped.
 */
#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

// Each handler appends its letter, so a run of Invoke reads as a word.
struct Recorder {
    std::string* out = nullptr;
    char letter = '?';
    void OnEvent(int) { *out += letter; }
    // Writes the capital of the letter, 'b' - 'a' + 'A' = 'B', so the word shows which of the two
    // methods ran.
    void OnOther(int) { *out += static_cast<char>(letter - 'a' + 'A'); }
    void OnConst(int) const { *out += '#'; }
};

struct Base {
    std::string* out = nullptr;
    void OnBase(int) { *out += 'b'; }
};
// Adds nothing, so that a test can pass a Derived object together with a method that belongs to
// Base.
struct Derived : Base {};

// One step of a table: add or remove a member handler (object index, method)
// or a function handler ('f': add one more, 'F': remove the last token).
struct Step {
    char op;    // '+' add, '-' remove
    int obj;    // 0..2; -1 for the function handler
    bool other; // OnOther instead of OnEvent
};

// The expected word comes from a single Invoke after all steps, and count is the number of
// handlers left then.
struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    const char* expected;
    int count;
};

TEST(EventTest, AddRemoveSequences) {
    // The order of the result tells which copy went: after adding a, b, a and removing a, "ab"
    // means the last one was taken, where removing the first would give "ba".
    const SequenceCase cases[] = {
        {"empty", {}, "", 0},
        {"order kept", {{'+', 0, false}, {'+', 1, false}, {'+', 2, false}}, "abc", 3},
        {"same handler twice runs twice", {{'+', 0, false}, {'+', 0, false}}, "aa", 2},
        {"one removal takes one copy", {{'+', 0, false}, {'+', 0, false}, {'-', 0, false}}, "a", 1},
        {"removal takes the last copy",
         {{'+', 0, false}, {'+', 1, false}, {'+', 0, false}, {'-', 0, false}},
         "ab",
         2},
        {"removing a missing handler is harmless", {{'+', 0, false}, {'-', 1, false}}, "a", 1},
        {"method is part of the identity",
         {{'+', 0, false}, {'+', 0, true}, {'-', 0, false}},
         "A",
         1},
        {"object is part of the identity", {{'+', 0, false}, {'+', 1, false}, {'-', 0, false}}, "b", 1},
        {"re-added after removal goes last", {{'+', 0, false}, {'+', 1, false}, {'-', 0, false}, {'+', 0, false}},
         "ba", 2},
        {"functions and members mix", {{'+', 0, false}, {'+', -1, false}, {'+', 1, false}}, "afb", 3},
        {"function removed by token", {{'+', -1, false}, {'+', 0, false}, {'-', -1, false}}, "a", 1},
    };
    for (const auto& c : cases) {
        std::string out;
        // Declared before the event, as is the string, so both outlive the handlers that point at
        // them.
        Recorder r[3] = {{&out, 'a'}, {&out, 'b'}, {&out, 'c'}};
        Event<int> event;
        // Used as a stack: a function removal takes the token added last, and does nothing when
        // none is left.
        std::vector<int> tokens;
        for (const auto& s : c.steps) {
            if (s.obj < 0) {
                if (s.op == '+') tokens.push_back(event.Add([&out](int) { out += 'f'; }));
                else if (!tokens.empty()) {
                    event.Remove(tokens.back());
                    tokens.pop_back();
                }
                continue;
            }
            // Both methods have the same type, which lets one pointer variable hold either.
            auto method = s.other ? &Recorder::OnOther : &Recorder::OnEvent;
            if (s.op == '+') event.Add(&r[s.obj], method);
            else event.Remove(&r[s.obj], method);
        }
        event.Invoke(1);
        EXPECT_EQ(out, c.expected) << c.name;
        EXPECT_EQ(event.Count(), c.count) << c.name;
    }
}

TEST(EventTest, TokensAreDistinctAndRemoveOnce) {
    Event<> event;
    int calls = 0;
    const int t1 = event.Add([&] { ++calls; });
    const int t2 = event.Add([&] { ++calls; });
    EXPECT_NE(t1, t2);
    EXPECT_TRUE(event.Remove(t1));
    // A used token finds nothing, so the second removal reports false and leaves the other handler
    // alone.
    EXPECT_FALSE(event.Remove(t1));
    event.Invoke();
    EXPECT_EQ(calls, 1);
    // An empty function is not added: the token is 0 and the count stays at 1.
    EXPECT_EQ(event.Add(std::function<void()>()), 0);
    EXPECT_EQ(event.Count(), 1);
}

// A handler that is taken off goes with the next Add even if the event is
// never invoked (a language change may never come while labels show and hide).
TEST(EventTest, RemovedHandlersOfAnEventNeverInvokedAreReleased) {
    Event<> event;
    // Its use count reveals whether the event still keeps the closure: 2 with the captured copy, 1
    // once that is released.
    auto held = std::make_shared<int>(0);
    int calls = 0;
    const int first = event.Add([held] {});
    ASSERT_EQ(held.use_count(), 2);
    ASSERT_TRUE(event.Remove(first));
    // Three rounds of add and remove without an Invoke. Add has to drop the dead entries, or they
    // would pile up with their captures.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(event.Remove(event.Add([&calls] { ++calls; })));
    EXPECT_EQ(held.use_count(), 1) << "the removed handler's capture is still kept";
    // Adds 10 where the removed handlers would add 1, so a total of exactly 10 proves that none of
    // them ran.
    event.Add([&calls] { calls += 10; });
    event.Invoke();
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(event.Count(), 1);
}

TEST(EventTest, BaseMethodsAndConstMethods) {
    std::string out;
    Derived d;
    d.out = &out;
    Recorder r{&out, 'a'};
    Event<int> event;
    event.Add(&d, &Base::OnBase);
    event.Add(&r, &Recorder::OnConst);
    event.Invoke(0);
    EXPECT_EQ(out, "b#");
    // The removal must find the entry from the same object and method, although the method was
    // declared in the base class.
    EXPECT_TRUE(event.Remove(&d, &Base::OnBase));
    EXPECT_TRUE(event.Remove(&r, &Recorder::OnConst));
    EXPECT_EQ(event.Count(), 0);
}

TEST(EventTest, ArgumentsReachEveryHandler) {
    Event<const std::string&, int> event;
    std::vector<std::string> seen;
    event.Add([&](const std::string& s, int n) { seen.push_back(s + std::to_string(n)); });
    event.Add([&](const std::string& s, int n) { seen.push_back(s + std::to_string(n * 2)); });
    // The second handler doubles the number, giving x6 next to x3, so both got the same untouched
    // arguments.
    event.Invoke("x", 3);
    EXPECT_EQ(seen, (std::vector<std::string>{"x3", "x6"}));
}

TEST(EventTest, HandlerAddedDuringInvokeRunsNextTime) {
    Event<> event;
    std::string out;
    bool added = false;
    event.Add([&] {
        out += 'a';
        // Keeps the second Invoke from adding another hundred handlers.
        if (!added) {
            added = true;
            // Many adds force the container to grow while 'a' is running.
            for (int i = 0; i < 100; ++i) event.Add([&] { out += 'n'; });
        }
    });
    // The list holds 101 handlers when this returns, but only the one present at the start has
    // run.
    event.Invoke();
    EXPECT_EQ(out, "a");
    out.clear();
    event.Invoke();
    EXPECT_EQ(out, "a" + std::string(100, 'n'));
}

TEST(EventTest, HandlerRemovedDuringInvokeDoesNotRunIfNotYetRun) {
    Event<> event;
    std::string out;
    // The lambda below refers to these variables and not to copies, because tokenC gets its value
    // only after that lambda has been added.
    int tokenC = 0;
    int tokenA = 0;
    tokenA = event.Add([&] { out += 'a'; });
    event.Add([&] {
        out += 'b';
        event.Remove(tokenC);  // later: skipped
        event.Remove(tokenA);  // already ran: runs no more
    });
    tokenC = event.Add([&] { out += 'c'; });
    event.Invoke();
    EXPECT_EQ(out, "ab");
    // Only the middle handler is left, as the next run confirms with "b".
    EXPECT_EQ(event.Count(), 1);
    out.clear();
    event.Invoke();
    EXPECT_EQ(out, "b");
}

TEST(EventTest, HandlerRemovingItselfAndClearDuringInvoke) {
    Event<> event;
    std::string out;
    // Captured by reference, since the token is known only after Add has returned; it is read when
    // the handler runs.
    int self = 0;
    self = event.Add([&] {
        out += 's';
        event.Remove(self);
    });
    event.Add([&] {
        out += 'k';
        // Clear also stops the rest of the current run, so 'x' is not reached.
        event.Clear();
    });
    event.Add([&] { out += 'x'; });
    event.Invoke();
    EXPECT_EQ(out, "sk");
    EXPECT_EQ(event.Count(), 0);
    out.clear();
    event.Invoke();
    EXPECT_EQ(out, "");
}

TEST(EventTest, ReentrantInvoke) {
    Event<int> event;
    std::string out;
    event.Add([&](int depth) {
        out += static_cast<char>('0' + depth);
        // The nested call runs before the outer one gets to its second handler, so the digits 0, 1
        // and 2 come out before the single L.
        if (depth < 2) event.Invoke(depth + 1);
    });
    int late = 0;
    late = event.Add([&](int depth) {
        out += 'L';
        // The two outer calls are still going through the same list, so the removal must not
        // disturb their position; they only skip the entry.
        if (depth == 2) event.Remove(late);  // removed inside the innermost call
    });
    event.Invoke(0);
    // 0 -> 1 -> 2 L(removed) ; back in 1 and 0 the removed one is skipped.
    EXPECT_EQ(out, "012L");
    EXPECT_EQ(event.Count(), 1);
}

}  // namespace
}  // namespace engine
