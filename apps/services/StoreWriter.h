#pragma once
// The one thread of runner-services that writes the store. A request that
// writes hands its work to it and waits. The thread takes every call waiting
// at that moment and runs them together in one transaction, each call in a
// savepoint of its own: a call that fails or throws undoes its own changes
// only, and each caller gets its own answer. The callers are woken only after
// the group's COMMIT, so an answer never tells of a change a kill of the
// process could still lose. A group that cannot begin (the file is held by
// another program), that SQLite ends part-way (a full disk, an I/O error) or
// whose COMMIT fails leaves nothing behind, and each of its calls then runs
// again alone, in a transaction of its own, as a lone writer would run it.
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "server/Database.h"

namespace services {

class StoreWriter {
public:
    // `store` guards the connection for the time a group runs, so that others
    // may use it under the same lock (reads of a store in memory).
    // `beforeCommit` runs in the group's transaction after its last call and
    // before its COMMIT (work the calls leave to whoever commits, such as
    // the leaderboard document); if it throws, the group leaves nothing and
    // each call runs again alone.
    StoreWriter(server::Database& db, std::mutex& store, size_t maxGroup, std::function<void()> beforeCommit = {});
    // Runs the calls still waiting, then stops the thread.
    ~StoreWriter();
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // Runs `work()` on the writer's connection and returns what it returned
    // once that is committed; rethrows what it threw. `work` may run twice
    // (the second time alone, after its group left nothing behind), so it
    // changes nothing but the store: effects beyond the store belong to the
    // caller, after Write returns.
    template <class Work>
    auto Write(Work&& work) {
        std::optional<decltype(work())> out;
        Run([&] { out.emplace(work()); });
        return std::move(*out);
    }

    // Groups of more than one call committed so far, the calls in them, and
    // the calls waiting now (tests, benchmarks).
    struct Counts {
        long long groups = 0, groupedCalls = 0;
        size_t waiting = 0;
    };
    Counts counts();

private:
    struct Call {
        std::function<void()> work;
        std::exception_ptr error;
        std::promise<void> done;
    };
    void Run(std::function<void()> work);
    void Loop();
    void RunGroup(std::vector<Call*>& group);
    static void RunAlone(Call& call);

    server::Database& db_;
    std::mutex& store_;
    const size_t maxGroup_;
    const std::function<void()> beforeCommit_;
    std::mutex mutex_;  // guards waiting_, stopping_, counts_
    std::condition_variable wake_;
    std::deque<Call*> waiting_;
    bool stopping_ = false;
    Counts counts_;
    std::thread thread_;
};

}  // namespace services
