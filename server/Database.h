#pragma once
// The local services' SQLite file: one connection, WAL journal, statements
// prepared once and reused. Open() checks the file and, when it is corrupt,
// not a database or locked by another process, keeps it aside under a new
// name and starts a fresh store, so the game always starts.
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace server {

class Database;

// A prepared statement: bind from 1, step, read columns from 0. Reset on
// every Bind chain start (Reset()) so a cached statement is reused safely.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Reset();
    Statement& Bind(int index, const std::string& text);
    Statement& Bind(int index, long long value);
    Statement& BindNull(int index);
    // True while a row is there; throws DatabaseError on failure.
    bool Step();
    void Run();  // steps to the end
    std::string Text(int column) const;
    long long Int(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

struct DatabaseError : std::runtime_error {
    DatabaseError(int code, const std::string& what) : std::runtime_error(what), code(code) {}
    int code;
};

class Database {
public:
    struct OpenReport {
        bool recovered = false;           // the old file was kept aside
        std::filesystem::path keptAside;  // where it went
        std::string reason;               // why, as SQLite said it
    };

    // The file is created when missing. In-memory when `file` is ":memory:".
    static std::unique_ptr<Database> Open(const std::filesystem::path& file, OpenReport* report = nullptr);
    // A further connection that only reads a file Open has set up (WAL): it
    // reads the last committed state while the writer works. No checks and no
    // recovery here; throws DatabaseError when the file cannot be opened.
    static std::unique_ptr<Database> OpenReader(const std::filesystem::path& file);
    // A further connection that copies the WAL's committed pages into the
    // file (Checkpoint), so that the writer need not do it inside a commit.
    static std::unique_ptr<Database> OpenCheckpointer(const std::filesystem::path& file);
    // A passive checkpoint: copies what it can without blocking the writer or
    // the readers; false when SQLite reports an error.
    bool Checkpoint();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void Exec(const std::string& sql);
    // A statement prepared on first use and kept for the connection's life.
    Statement& Prepare(const std::string& sql);
    const std::filesystem::path& file() const { return file_; }

    // One IMMEDIATE transaction: committed by Commit(), rolled back when the
    // scope ends without it (a refusal or an exception leaves nothing behind).
    // `writes` false: a deferred one that only reads, one snapshot throughout.
    // Inside a transaction already open on the connection it is a savepoint
    // of that one: Commit() keeps its changes for the outer commit, and
    // ending without it undoes its own changes only.
    class Transaction {
    public:
        explicit Transaction(Database& db, bool writes = true);
        ~Transaction();
        void Commit();

    private:
        Database& db_;
        bool nested_ = false;
        bool done_ = false;
    };
    // True while a transaction is open on this connection (SQLite ends one
    // by itself after some failures: a full disk, an I/O error).
    bool InTransaction() const;

private:
    Database(sqlite3* db, std::filesystem::path file);
    static sqlite3* OpenChecked(const std::filesystem::path& file, std::string& why);
    static std::unique_ptr<Database> OpenMore(const std::filesystem::path& file, int flags);

    sqlite3* db_;
    std::filesystem::path file_;
    std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

}  // namespace server
