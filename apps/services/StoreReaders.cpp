/*
 * Opens a fixed set of read connections up front and lends them through a mutex-guarded free list:
 * Take blocks while every one is lent, and Give wakes one waiter.
 */
#include "apps/services/StoreReaders.h"

#include "server/PasswordHash.h"

namespace services {

StoreReaders::StoreReaders(const std::filesystem::path& file, size_t count, const server::GameFunctions& like) {
    for (size_t i = 0; i < count; ++i) {
        auto c = std::make_unique<Connection>();
        c->db = server::Database::OpenReader(file);
        c->store = std::make_unique<server::LocalStore>(*c->db, server::PasswordHash::kDefaultIterations);
        c->functions = std::make_unique<server::GameFunctions>(*c->store, like.tables(), like.options());
        // free_ only borrows the pointer and all_ owns it, so get() has to come before the move.
        free_.push_back(c.get());
        all_.push_back(std::move(c));
    }
}

StoreReaders::Connection* StoreReaders::Take() {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this] { return !free_.empty(); });
    Connection* c = free_.back();
    free_.pop_back();
    return c;
}

void StoreReaders::Give(Connection* c) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(c);
    }
    ready_.notify_one();
}

}  // namespace services
