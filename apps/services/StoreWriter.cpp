/*
 * Serialises store writes through one thread. Run queues a pointer to a Call on its own stack and
 * blocks on the call's future, while Loop moves up to maxGroup_ calls out of the queue, executes
 * them under store_ and then settles their promises. mutex_ covers only the queue, the stop flag
 * and the counters, so callers can keep queueing while a group runs.
 */
#include "apps/services/StoreWriter.h"

#include <algorithm>

namespace services {

StoreWriter::StoreWriter(server::Database& db, std::mutex& store, size_t maxGroup, std::function<void()> beforeCommit)
    : db_(db), store_(store), maxGroup_(std::max<size_t>(1, maxGroup)), beforeCommit_(std::move(beforeCommit)) {
    thread_ = std::thread([this] { Loop(); });
}

StoreWriter::~StoreWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

StoreWriter::Counts StoreWriter::counts() {
    std::lock_guard<std::mutex> lock(mutex_);
    Counts now = counts_;
    now.waiting = waiting_.size();
    return now;
}

void StoreWriter::Run(std::function<void()> work) {
    Call call;
    call.work = std::move(work);
    std::future<void> done = call.done.get_future();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_.push_back(&call);
    }
    wake_.notify_one();
    done.get();
}

void StoreWriter::Loop() {
    std::vector<Call*> group;
    for (;;) {
        group.clear();
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            // stopping_ alone doesn't end the loop: calls still queued are taken in further groups
            // first.
            if (waiting_.empty()) return;  // stopping, and nobody waits
            while (!waiting_.empty() && group.size() < maxGroup_) {
                group.push_back(waiting_.front());
                waiting_.pop_front();
            }
        }
        {
            std::lock_guard<std::mutex> lock(store_);
            if (group.size() == 1)
                RunAlone(*group[0]);
            else
                RunGroup(group);
        }
        // Only now, after the commit, does any caller learn its answer.
        for (Call* c : group) {
            // Settling the promise lets Run return and destroy the Call, so nothing may touch c
            // afterwards.
            if (c->error)
                c->done.set_exception(c->error);
            else
                c->done.set_value();
        }
    }
}

void StoreWriter::RunAlone(Call& call) {
    // Drops an error left by the group attempt, so that the caller sees only the outcome of this
    // run.
    call.error = nullptr;
    try {
        call.work();
    } catch (...) {
        call.error = std::current_exception();
    }
}

void StoreWriter::RunGroup(std::vector<Call*>& group) {
    bool whole = true;
    try {
        db_.Exec("BEGIN IMMEDIATE");
    } catch (const server::DatabaseError&) {
        whole = false;  // each call waits for the lock alone and answers as it does
    }
    for (size_t i = 0; whole && i < group.size(); ++i) {
        Call& c = *group[i];
        try {
            db_.Exec("SAVEPOINT call");
            try {
                c.work();
                db_.Exec("RELEASE call");
            } catch (...) {
                c.error = std::current_exception();
                // ROLLBACK TO undoes the changes but keeps the savepoint open, hence the RELEASE.
                // If SQLite has already ended the transaction, the savepoint went with it, and the
                // check after the try abandons the group.
                if (db_.InTransaction()) db_.Exec("ROLLBACK TO call; RELEASE call");
            }
        } catch (const std::exception&) {
            whole = false;
        }
        whole = whole && db_.InTransaction();
    }
    if (whole) {
        try {
            if (beforeCommit_) beforeCommit_();
            whole = db_.InTransaction();
            if (whole) db_.Exec("COMMIT");
        } catch (const std::exception&) {
            whole = false;
        }
    }
    if (!whole) {
        // Nothing of the group is kept: every call runs again by itself.
        if (db_.InTransaction()) {
            try {
                db_.Exec("ROLLBACK");
            } catch (const server::DatabaseError&) {
            }
        }
        for (Call* c : group) RunAlone(*c);
        return;
    }
    // Loop still holds store_ here, so the lock order is store_, then mutex_; taking them the
    // other way round could deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    ++counts_.groups;
    counts_.groupedCalls += static_cast<long long>(group.size());
}

}  // namespace services
