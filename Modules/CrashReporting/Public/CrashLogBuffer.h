#pragma once
// The ring of recent log messages that travels with crash reports. Its size is the ring's capacity (at most
// 50 messages); once every slot has been written the oldest message sits at the write position. The crash-time
// writer reads the slots without a lock, so the layout stays plain: flag, position, slots.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct CrashLogMessage
{
    core::string message;
    uint64_t timeStamp = 0; // milliseconds since 1970-01-01
    uint32_t frame = 0;
    int32_t logType = 0; // 0 error, 1 assert, 2 warning, 3 log
};

class CrashLogBuffer
{
public:
    static constexpr uint32_t kMaxCapacity = 50;
    static constexpr uint32_t kInitialCapacity = 10;
    static constexpr size_t kMaxMessageLength = 1024;

    CrashLogBuffer();

    uint32_t Capacity() const { return static_cast<uint32_t>(m_Slots.size()); }
    bool IsWrapped() const { return m_Wrapped; }
    int32_t GetWritePosition() const { return m_WritePosition; }
    const CrashLogMessage& GetSlot(uint32_t index) const { return m_Slots[index]; }

    // Overwrites the oldest message once the ring is full; keeps nothing at capacity 0. Texts longer than
    // 1024 bytes keep at most their first 1024, ending on a whole character.
    void Add(const CrashLogMessage& message);
    // Oldest first.
    void GetMessages(dynamic_array<CrashLogMessage>& messages) const;
    // New capacity min(requested, 50); the newest messages that fit stay, oldest first from slot 0.
    void Resize(uint32_t requested);

private:
    bool m_Wrapped = false;
    int32_t m_WritePosition = 0;
    dynamic_array<CrashLogMessage> m_Slots;
};
