/*
 * Keeps recent log messages in a ring of slots, which Add fills and GetMessages reads back in age
 * order. Resize uses GetMessages to straighten the ring before refilling it.
 */
#include "Modules/CrashReporting/Public/CrashLogBuffer.h"

#include "Runtime/Utilities/UTF8.h"

#include <algorithm>

CrashLogBuffer::CrashLogBuffer() : m_Slots(kMemCrashReporter)
{
    m_Slots.resize(kInitialCapacity);
}

void CrashLogBuffer::Add(const CrashLogMessage& message)
{
    const uint32_t capacity = Capacity();
    if (capacity == 0)
        return;
    CrashLogMessage& slot = m_Slots[m_WritePosition];
    slot = message;
    slot.message.resize(UTF8PrefixLength(slot.message.data(), slot.message.size(), kMaxMessageLength));
    // Wrapping as soon as the last slot is filled keeps the position a valid index for the next
    // Add.
    if (static_cast<uint32_t>(++m_WritePosition) >= capacity)
    {
        m_WritePosition = 0;
        m_Wrapped = true;
    }
}

void CrashLogBuffer::GetMessages(dynamic_array<CrashLogMessage>& messages) const
{
    messages.clear();
    if (m_Wrapped)
        for (size_t i = m_WritePosition; i < m_Slots.size(); ++i)
            messages.push_back(m_Slots[i]);
    for (int32_t i = 0; i < m_WritePosition; ++i)
        messages.push_back(m_Slots[i]);
}

void CrashLogBuffer::Resize(uint32_t requested)
{
    if (requested == Capacity())
        return;
    dynamic_array<CrashLogMessage> kept(kMemTempAlloc);
    GetMessages(kept);
    const uint32_t capacity = std::min(requested, kMaxCapacity);
    m_Slots.clear();
    m_Slots.resize(capacity);
    const size_t count = std::min<size_t>(kept.size(), capacity);
    // Shrinking a full ring from 10 to 4 gives first = 6, so messages 6 to 9 stay.
    const size_t first = kept.size() - count;
    for (size_t i = 0; i < count; ++i)
        m_Slots[i] = kept[first + i];
    // An exactly full ring counts as wrapped, with its oldest message at slot 0.
    m_Wrapped = count == capacity;
    m_WritePosition = m_Wrapped ? 0 : static_cast<int32_t>(count);
}
