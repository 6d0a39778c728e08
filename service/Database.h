#pragma once
// The service's records: one SQLite file in WAL mode, shared by every thread through one lock.
// Each statement runs in its own transaction unless a Transaction is held; a change is on disk
// (synchronous=FULL) before the call that made it returns, so a killed process loses nothing
// it has answered for. Every call says whether it was written: a full disk fails the write,
// and the request that wanted it fails with it.
#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

using DbValue = std::variant<std::nullptr_t, int64_t, std::string>;
using DbRow = std::vector<DbValue>;

class Database {
public:
    ~Database();
    // Opens or creates the file and brings its schema up to the newest migration.
    bool Open(const std::string& path, std::string& error);

    // Runs one statement with its parameters bound in order; rows of a SELECT are handed out.
    [[nodiscard]] bool Exec(const std::string& sql, const std::vector<DbValue>& params = {},
                            std::vector<DbRow>* rows = nullptr);
    // Runs one changing statement; changed is the number of rows it changed (read under the same
    // lock, so no other thread's statement comes between).
    [[nodiscard]] bool Change(const std::string& sql, const std::vector<DbValue>& params, int64_t& changed);
    std::optional<DbRow> One(const std::string& sql, const std::vector<DbValue>& params = {});
    int64_t LastId();

    // Holds the lock and one transaction for several statements. A request holds one; a helper
    // that wants its own inside it (issuing tokens within a refresh) gets a savepoint, so that
    // its commit keeps its work within the request's and never ends the request's early.
    class Transaction {
    public:
        explicit Transaction(Database& db);
        ~Transaction(); // not committed: everything since it began is undone
        // False when the transaction or any statement in it failed; nothing of it is kept then.
        [[nodiscard]] bool Commit();
    private:
        Database& m_db;
        std::string m_savepoint; // empty for the outermost
        bool m_done = false;
    };

    static int64_t Int(const DbValue& value);
    static std::string Text(const DbValue& value);

private:
    bool SwitchToWal();
    bool Migrate(std::string& error);
    bool ExecLocked(const std::string& sql, const std::vector<DbValue>& params, std::vector<DbRow>* rows);

    sqlite3* m_db = nullptr;
    std::recursive_mutex m_lock;
    int64_t m_changes = 0;
    int64_t m_lastId = 0;
    int m_depth = 0;        // transactions open on the holding thread
    bool m_failed = false;  // a statement of the open transaction failed
};
