#pragma once
// The service's records: one SQLite file in WAL mode, shared by every thread through one lock.
// Each statement runs in its own transaction unless a Transaction is held; a change is on disk
// (synchronous=FULL) before the call that made it returns, so a killed process loses nothing
// it has answered for.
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
    bool Exec(const std::string& sql, const std::vector<DbValue>& params = {}, std::vector<DbRow>* rows = nullptr);
    std::optional<DbRow> One(const std::string& sql, const std::vector<DbValue>& params = {});
    int64_t Changes();
    int64_t LastId();

    // Holds the lock and one transaction for several statements.
    class Transaction {
    public:
        explicit Transaction(Database& db);
        ~Transaction();
        void Commit();
    private:
        Database& m_db;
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
};
