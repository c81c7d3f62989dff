#pragma once
// Connections of runner-services that only read the store's file. The store is
// in WAL mode, so each reads the last committed state while the one writing
// connection works: document reads and the functions that only read neither
// wait for a writing call nor hold one up. A connection serves one request at
// a time; a request waits for a free one.
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "server/Database.h"
#include "server/GameFunctions.h"
#include "server/LocalStore.h"

namespace services {

// What a request reads through: a connection and the functions on it.
struct StoreReader {
    server::Database& db;
    server::GameFunctions& functions;
};

class StoreReaders {
public:
    // `like`: the writer's functions, whose tables and settings the readers share.
    StoreReaders(const std::filesystem::path& file, size_t count, const server::GameFunctions& like);

    // Runs `work(StoreReader&)` on a free connection and returns what it returns.
    template <class Work>
    auto With(Work&& work) {
        Connection* c = Take();
        struct Back {
            StoreReaders& pool;
            Connection* c;
            ~Back() { pool.Give(c); }
        } back{*this, c};
        StoreReader reader{*c->db, *c->functions};
        return work(reader);
    }

private:
    struct Connection {
        std::unique_ptr<server::Database> db;
        std::unique_ptr<server::LocalStore> store;
        std::unique_ptr<server::GameFunctions> functions;
    };
    Connection* Take();
    void Give(Connection* c);

    std::vector<std::unique_ptr<Connection>> all_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Connection*> free_;
};

}  // namespace services
