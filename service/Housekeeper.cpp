#include "service/Housekeeper.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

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

void Housekeeper::ClearTemporaryFiles() {
    // Everything in tmp/ is the service's own work in progress, and none is in progress yet.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_ctx.TempDir(), error)) {
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

int Housekeeper::Sweep() {
    const int64_t now = ServiceContext::Now();
    const int64_t before = now - static_cast<int64_t>(m_ctx.config.keepConversionHours) * 3600;
    const int64_t unsavedBefore = now - static_cast<int64_t>(m_ctx.config.unsavedUploadHours) * 3600;
    std::vector<DbRow> old;
    {
        Database::Transaction transaction(m_ctx.db);
        // Conversion inputs and results, and spreadsheets; a task still waiting or running keeps
        // its input. Cloud uploads that no document took up within their grace are swept too.
        bool ok = m_ctx.db.Exec(
            "SELECT object_key FROM objects o WHERE (kind IN ('convert', 'result', 'excel') AND created <= ?"
            " AND NOT EXISTS (SELECT 1 FROM tasks t WHERE t.object_key = o.object_key AND t.status IN (0, 1)))"
            " OR (kind = 'cloud' AND created <= ? AND NOT EXISTS (SELECT 1 FROM files f WHERE f.object_key = o.object_key))",
            {before, unsavedBefore}, &old);
        for (size_t i = 0; ok && i < old.size(); ++i)
            ok = m_ctx.db.Exec("DELETE FROM objects WHERE object_key = ?", {old[i][0]});
        const std::vector<std::pair<const char*, int64_t>> expired = {
            {"DELETE FROM tasks WHERE created <= ? AND status NOT IN (0, 1)", before},
            {"DELETE FROM download_tickets WHERE expires <= ?", now},
            {"DELETE FROM nonces WHERE expires <= ?", now},
            {"DELETE FROM upload_forms WHERE expires <= ?", now},
            {"DELETE FROM qr_codes WHERE expires <= ?", now},
            {"DELETE FROM page_codes WHERE expires <= ?", now},
            {"DELETE FROM web_sessions WHERE expires <= ?", now},
            {"DELETE FROM codes WHERE created <= ?", now - 86400},
            // An expired access token is kept while a refresh token of its time may still come:
            // the program refreshes only on hearing that its token has expired (code 1003), not
            // unknown.
            {"DELETE FROM tokens WHERE kind = 'refresh' AND expires <= ?", now},
            {"DELETE FROM tokens WHERE kind = 'access' AND expires <= ?",
             now - static_cast<int64_t>(m_ctx.config.refreshTokenSeconds)}};
        for (size_t i = 0; ok && i < expired.size(); ++i) ok = m_ctx.db.Exec(expired[i].first, {expired[i].second});
        if (!ok || !transaction.Commit()) {
            m_ctx.Log("housekeeping: the records could not be swept");
            return 0;
        }
    }
    // The files go after their records: a killed sweep leaves a file without a record, never
    // a record without its file.
    for (const DbRow& row : old) std::remove(m_ctx.ObjectPath(Database::Text(row[0])).c_str());
    return static_cast<int>(old.size());
}
