#pragma once
// Room held for uploads in progress. An upload reserves its declared length when its head
// comes and gives it back when it ends, so that uploads running at once are counted against the
// disk's floor and the anonymous quotas together: each alone fitting used to let them overshoot.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

class UploadReservations {
public:
    // Reserves bytes for an upload from client when the disk keeps its floor with every other
    // reservation (hasRoomFor answers for a number of bytes); 0 when it does not.
    uint64_t Reserve(const std::string& client, int64_t bytes, const std::function<bool(int64_t)>& hasRoomFor);
    void Release(uint64_t ticket);
    // Bytes reserved by uploads from client, and by all, but the one of ticket.
    int64_t HeldByOthers(const std::string& client, uint64_t ticket) const;
    int64_t HeldByAllOthers(uint64_t ticket) const;
    // Held while an upload's quota is checked and its file recorded, so that two uploads ending at
    // once do not both fit the room that only one of them has.
    std::mutex& RecordLock() { return m_record; }

private:
    struct Held {
        std::string client;
        int64_t bytes = 0;
    };
    mutable std::mutex m_lock;
    std::mutex m_record;
    std::map<uint64_t, Held> m_held;
    uint64_t m_next = 1;
};
