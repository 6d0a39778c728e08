#pragma once
#include <cstddef>
#include <cstdint>

// A request body produced piece by piece while it is sent (an upload too large to hold in memory).
class IHttpBodySource {
public:
    virtual ~IHttpBodySource() = default;
    // Number of bytes the whole body has; declared before sending.
    virtual std::int64_t TotalLength() const = 0;
    // Fills at most `room` bytes; 0 at the end. Returns -1 to abort the transfer.
    virtual std::int64_t Read(char* buffer, std::size_t room) = 0;
    // Starts again from the first byte (a connection attempt that failed is repeated).
    virtual bool Rewind() = 0;
};
