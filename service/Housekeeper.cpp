#include "service/Housekeeper.h"

#include <chrono>
#include <cstdio>

void Housekeeper::Start() {
    Sweep();
    m_thread = std::thread([this] {
        std::unique_lock<std::mutex> hold(m_lock);
        while (!m_wake.wait_for(hold, std::chrono::hours(1), [this] { return m_stop; })) {
            hold.unlock();
            Sweep();
            hold.lock();
        }
    });
}

void Housekeeper::Stop() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

int Housekeeper::Sweep() {
    const int64_t now = ServiceContext::Now();
    const int64_t before = now - static_cast<int64_t>(m_ctx.config.keepConversionHours) * 3600;
    std::vector<DbRow> old;
    {
        Database::Transaction transaction(m_ctx.db);
        // Conversion inputs and results, and spreadsheets; a task still waiting or running keeps
        // its input.
        m_ctx.db.Exec("SELECT object_key FROM objects o WHERE kind IN ('convert', 'result', 'excel') AND created <= ?"
                      " AND NOT EXISTS (SELECT 1 FROM tasks t WHERE t.object_key = o.object_key AND t.status IN (0, 1))",
                      {before}, &old);
        for (const DbRow& row : old) m_ctx.db.Exec("DELETE FROM objects WHERE object_key = ?", {row[0]});
        m_ctx.db.Exec("DELETE FROM tasks WHERE created <= ? AND status NOT IN (0, 1)", {before});
        m_ctx.db.Exec("DELETE FROM download_tickets WHERE expires <= ?", {now});
        m_ctx.db.Exec("DELETE FROM nonces WHERE expires <= ?", {now});
        m_ctx.db.Exec("DELETE FROM upload_forms WHERE expires <= ?", {now});
        m_ctx.db.Exec("DELETE FROM qr_codes WHERE expires <= ?", {now});
        m_ctx.db.Exec("DELETE FROM page_codes WHERE expires <= ?", {now});
        m_ctx.db.Exec("DELETE FROM web_sessions WHERE expires <= ?", {now});
        m_ctx.db.Exec("DELETE FROM codes WHERE created <= ?", {now - 86400});
        // An expired access token is kept while a refresh token of its time may still come: the
        // program refreshes only on hearing that its token has expired (code 1003), not unknown.
        m_ctx.db.Exec("DELETE FROM tokens WHERE kind = 'refresh' AND expires <= ?", {now});
        m_ctx.db.Exec("DELETE FROM tokens WHERE kind = 'access' AND expires <= ?",
                      {now - static_cast<int64_t>(m_ctx.config.refreshTokenSeconds)});
        transaction.Commit();
    }
    // The files go after their records: a killed sweep leaves a file without a record, never
    // a record without its file.
    for (const DbRow& row : old) std::remove(m_ctx.ObjectPath(Database::Text(row[0])).c_str());
    return static_cast<int>(old.size());
}
