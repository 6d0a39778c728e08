#include "service/UploadReservations.h"

uint64_t UploadReservations::Reserve(const std::string& client, int64_t bytes,
                                     const std::function<bool(int64_t)>& hasRoomFor) {
    std::lock_guard<std::mutex> hold(m_lock);
    int64_t all = 0;
    for (const auto& [ticket, held] : m_held) all += held.bytes;
    if (!hasRoomFor(all + bytes)) return 0;
    uint64_t ticket = m_next++;
    m_held[ticket] = {client, bytes};
    return ticket;
}

void UploadReservations::Release(uint64_t ticket) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_held.erase(ticket);
}

int64_t UploadReservations::HeldByOthers(const std::string& client, uint64_t ticket) const {
    std::lock_guard<std::mutex> hold(m_lock);
    int64_t bytes = 0;
    for (const auto& [other, held] : m_held)
        if (other != ticket && held.client == client) bytes += held.bytes;
    return bytes;
}

int64_t UploadReservations::HeldByAllOthers(uint64_t ticket) const {
    std::lock_guard<std::mutex> hold(m_lock);
    int64_t bytes = 0;
    for (const auto& [other, held] : m_held)
        if (other != ticket) bytes += held.bytes;
    return bytes;
}
