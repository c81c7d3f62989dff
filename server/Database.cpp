/*
 * Wraps a SQLite connection, its cached statements and its transactions, turning failures to open,
 * prepare, step or execute into DatabaseError. Open tests a file before trusting it with data and
 * starts a fresh one if the test fails; further connections skip that test. Callers normally take
 * a statement from Prepare, bind it, then step or run it, inside a Transaction when several
 * changes belong together. Connections are opened without SQLite's own mutex, so one must not be
 * used by two threads at once.
 */
#include "server/Database.h"

#include <chrono>

#include "engine/core/Log.h"

namespace server {

namespace fs = std::filesystem;

// Compiles only the first statement in the text. On failure SQLite leaves stmt_ null, so throwing
// from here leaks nothing.
Statement::Statement(sqlite3* db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
        throw DatabaseError(sqlite3_errcode(db), std::string("prepare: ") + sqlite3_errmsg(db) + " in " + sql);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// sqlite3_reset alone keeps the old bindings; clearing them makes a parameter that is not bound
// again NULL instead of a leftover value.
Statement& Statement::Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the text, so a temporary string may be passed.
Statement& Statement::Bind(int index, const std::string& text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::Bind(int index, long long value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::BindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

bool Statement::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The message is copied before the reset, since a later SQLite call may overwrite it.
    std::string what = sqlite3_errmsg(db_);
    sqlite3_reset(stmt_);
    throw DatabaseError(rc, what);
}

void Statement::Run() {
    while (Step()) {
    }
    // Ends the finished statement so that it can be stepped afresh and holds no lock.
    sqlite3_reset(stmt_);
}

std::string Statement::Text(int column) const {
    auto* p = sqlite3_column_text(stmt_, column);
    // The length must be asked for after the text: the call above may convert the value, and the
    // byte count then belongs to the converted form. NULL becomes an empty string; IsNull tells
    // the two apart.
    int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

long long Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }
bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

Database::Database(sqlite3* db, fs::path file) : db_(db), file_(std::move(file)) {}

Database::~Database() {
    // Statements must be finalized first: sqlite3_close refuses to close while one is alive, and
    // the cache member would be destroyed only after this body.
    cache_.clear();
    sqlite3_close(db_);
}

void Database::Exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string what = err ? err : "unknown error";
        sqlite3_free(err);
        throw DatabaseError(sqlite3_errcode(db_), what);
    }
}

// The exact SQL text is the key, so asking again for the same text resets the same statement. Do
// not do so while still reading its rows.
Statement& Database::Prepare(const std::string& sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) it = cache_.emplace(sql, std::make_unique<Statement>(db_, sql)).first;
    return it->second->Reset();
}

bool Database::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

// nested_ is settled before BEGIN runs, while the connection still shows whether an outer
// transaction is open. A nested one ignores `writes`.
Database::Transaction::Transaction(Database& db, bool writes) : db_(db), nested_(db.InTransaction()) {
    db_.Exec(nested_ ? "SAVEPOINT nested" : writes ? "BEGIN IMMEDIATE" : "BEGIN");
}

Database::Transaction::~Transaction() {
    if (done_) return;
    // Fails harmlessly when SQLite has already ended the outer transaction.
    sqlite3_exec(db_.db_, nested_ ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK", nullptr, nullptr, nullptr);
}

void Database::Transaction::Commit() {
    db_.Exec(nested_ ? "RELEASE nested" : "COMMIT");
    // Set only once the commit has succeeded; if Exec throws, the destructor still rolls back.
    done_ = true;
}

// Opens the file and proves it usable: a database, not corrupt, and writable
// now (not held by another process). Returns null with the reason otherwise.
sqlite3* Database::OpenChecked(const fs::path& file, std::string& why) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    // Reads the message before closing the handle it belongs to. A failed open usually still
    // yields a handle that needs closing.
    auto fail = [&](const char* step) {
        why = std::string(step) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    };
    if (rc != SQLITE_OK) return fail("open");
    sqlite3_busy_timeout(db, 250);
    char* err = nullptr;
    // WAL: a reader never blocks the writer; NORMAL sync: a commit survives a
    // crash of the game, and the file is never left corrupt.
    const char* setup =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"
        "BEGIN IMMEDIATE; COMMIT;";
    // The empty IMMEDIATE transaction takes the write lock and releases it, which shows the file
    // can be written now; another holder is waited for up to 250 ms.
    if (sqlite3_exec(db, setup, nullptr, nullptr, &err) != SQLITE_OK) {
        sqlite3_free(err);
        return fail("setup");
    }
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) return fail("check");
    std::string verdict;
    // A sound file gives the single row "ok"; otherwise the first row describes a problem and
    // becomes the reason.
    if (sqlite3_step(check) == SQLITE_ROW) {
        auto* t = sqlite3_column_text(check, 0);
        verdict = t ? reinterpret_cast<const char*>(t) : "";
    } else {
        verdict = sqlite3_errmsg(db);
    }
    sqlite3_finalize(check);
    if (verdict != "ok") {
        why = "check: " + verdict;
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// The flags come without SQLITE_OPEN_CREATE, so a missing file is an error, not a new empty store.
std::unique_ptr<Database> Database::OpenMore(const fs::path& file, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw DatabaseError(rc, "open a further connection: " + why);
    }
    sqlite3_busy_timeout(db, 250);
    return std::unique_ptr<Database>(new Database(db, file));
}

std::unique_ptr<Database> Database::OpenReader(const fs::path& file) { return OpenMore(file, SQLITE_OPEN_READONLY); }

std::unique_ptr<Database> Database::OpenCheckpointer(const fs::path& file) {
    auto db = OpenMore(file, SQLITE_OPEN_READWRITE);
    // Its own commits (none) never checkpoint; Checkpoint() does.
    db->Exec("PRAGMA wal_autocheckpoint=0;");
    return db;
}

bool Database::Checkpoint() {
    return sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK;
}

std::unique_ptr<Database> Database::Open(const fs::path& file, OpenReport* report) {
    std::string why;
    sqlite3* db = OpenChecked(file, why);
    if (!db && file != ":memory:") {
        const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
        // With a clock at 1000 seconds, "a.db" becomes "a.db.bad-1000" and its journal
        // "a.db.bad-1000-wal".
        fs::path aside = file.string() + ".bad-" + std::to_string(stamp);
        std::error_code ec;
        fs::rename(file, aside, ec);
        // SQLite finds these companions by the file's name, so they move too; left behind, they
        // would sit beside the fresh store.
        for (const char* side : {"-wal", "-shm"}) {
            std::error_code ignored;
            fs::path f = file.string() + side;
            if (fs::exists(f, ignored)) fs::rename(f, aside.string() + side, ignored);
        }
        engine::Log::Error("The services store " + file.string() + " cannot be used (" + why + "); it is kept as " +
                           aside.string() + " and a fresh store is started");
        if (report) *report = {true, aside, why};
        std::string again;
        db = OpenChecked(file, again);
        if (!db) throw DatabaseError(SQLITE_CANTOPEN, "a fresh services store cannot be opened: " + again);
    } else if (!db) {
        throw DatabaseError(SQLITE_CANTOPEN, why);
    }
    return std::unique_ptr<Database>(new Database(db, file));
}

}  // namespace server
