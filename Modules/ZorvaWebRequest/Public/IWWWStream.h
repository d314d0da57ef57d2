#pragma once
// A download as its readers see it while it arrives: its bytes so far, its total size once the headers gave it,
// and whether it finished or failed. The download thread appends; readers on other threads copy out of the
// bytes received under the stream's lock. Holders keep it alive with a counted reference.

#include <cstddef>
#include <cstdint>

class IWWWStream
{
public:
    virtual void Retain() = 0;
    virtual void Release() = 0;

    virtual bool IsDone() const = 0;
    virtual bool HasFailed() const = 0;
    virtual bool AreHeadersDone() const = 0;
    // False until the total size has arrived.
    virtual bool HasTotalSize() const = 0;
    virtual size_t GetTotalSize() const = 0;
    virtual size_t GetReceivedSize() const = 0;
    // 0 to 1.
    virtual float GetProgress() const = 0;

    // The bytes received so far stay in place between these two calls.
    virtual void LockReceived() = 0;
    virtual void UnlockReceived() = 0;
    virtual const uint8_t* GetReceivedData() const = 0;

protected:
    virtual ~IWWWStream() = default;
};
