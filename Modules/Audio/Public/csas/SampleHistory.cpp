/*
 * Stores chunks of samples in a ring of swappable arrays and copies any recent stretch of them out
 * as one continuous run. Push places a chunk after the newest, PopOldest takes one from the other
 * end, and Read walks backwards from the newest. The ring keeps at least one slot, which the
 * modulo arithmetic depends on, and m_Total must equal the sum of the slot sizes.
 */
#include "Modules/Audio/Public/csas/SampleHistory.h"

#include "Modules/Audio/Public/csas/SampleFade.h"

#include <algorithm>
#include <cstring>

namespace csas
{
SampleHistory::SampleHistory(uint32_t channels) : m_Slots(kMemAudio)
{
    Initialise(channels);
}

void SampleHistory::Initialise(uint32_t channels)
{
    m_Channels = channels;
    m_Slots.clear_dealloc();
    m_Slots.push_back(Chunk(kMemAudio));
    m_Newest = 0;
    m_Total = 0;
}

void SampleHistory::Clear()
{
    if (m_Total == 0)
        return;
    m_Slots.resize_initialized(1, Chunk(kMemAudio));
    m_Slots[0].clear_dealloc();
    m_Newest = 0;
    m_Total = 0;
}

void SampleHistory::Push(Chunk& chunk)
{
    const size_t count = m_Slots.size();
    size_t target = size_t((m_Newest + 1) % count);
    if (!m_Slots[target].empty())
    {
        // The new slot goes right behind the newest, so the order from older to newer is kept.
        // When the newest is the last slot, this index equals the count and the insert becomes an
        // append.
        target = size_t(m_Newest + 1);
        m_Slots.insert(m_Slots.begin() + target, Chunk(kMemAudio));
    }
    m_Slots[target].swap(chunk);
    m_Newest = target;
    m_Total += m_Slots[target].size();
}

size_t SampleHistory::OldestIndex() const
{
    const size_t count = m_Slots.size();
    size_t at = size_t((m_Newest + 1) % count);
    // The search stops at the newest slot, so it ends even when the whole ring is empty.
    while (at != m_Newest && m_Slots[at].empty())
        at = (at + 1) % count;
    return at;
}

size_t SampleHistory::OldestSize() const
{
    return m_Slots[OldestIndex()].size();
}

SampleHistory::Chunk SampleHistory::PopOldest()
{
    Chunk taken(kMemDynamicArray);
    if (m_Total == 0)
        return taken;
    const size_t at = OldestIndex();
    m_Slots[at].swap(taken);
    m_Total -= taken.size();
    const size_t after = size_t((m_Newest + 1) % m_Slots.size());
    if (at != after)
    {
        // Here the slot after the newest was skipped as empty, so each such pop removes one unused
        // slot. Erasing below m_Newest shifts the newest chunk down, hence the decrement.
        m_Slots.erase(m_Slots.begin() + after);
        if (after < m_Newest)
            --m_Newest;
    }
    return taken;
}

void SampleHistory::Read(float* destination, size_t offsetBack, size_t length, size_t crossfade) const
{
    if (length == 0)
        return;
    if (offsetBack > m_Total || length > offsetBack)
    {
        std::memset(destination, 0, length * sizeof(float));
        return;
    }
    crossfade = std::min(crossfade, length);
    // The destination is filled from its end towards its start. With two chunks of 4, offsetBack 6
    // and length 4, the newest chunk supplies its samples 0 and 1 to destination 2 and 3, then the
    // older one supplies its samples 2 and 3 to destination 0 and 1.
    const size_t count = m_Slots.size();
    // a: from the current slot's end back to the read's start; b: end of what is still to fill; d: end of the
    // part of the crossfade still to fill.
    size_t a = offsetBack;
    size_t b = length;
    size_t d = crossfade;
    size_t k = size_t(m_Newest);
    for (size_t visited = 0; visited < count; ++visited)
    {
        const Chunk& slot = m_Slots[k];
        const size_t size = slot.size();
        const size_t g = size > a ? size - a : 0;
        const size_t f = size + b > a ? std::min(size + b - a, size) : 0;
        if (f >= g)
        {
            const size_t h = b - (f - g);
            const float* from = slot.data() + g;
            if (h < d)
            {
                const size_t faded = d - h;
                // The fade may be split across chunks. With a crossfade of 100 split at 40, the
                // newer chunk runs the old content from 0.6 to 0, then the older one from 1 to
                // 0.6.
                Crossfade(destination + h, destination + h, from, faded, m_Channels, 1.0f - float(h) / float(crossfade),
                          1.0f - float(d) / float(crossfade));
                std::memcpy(destination + d, from + faded, (b - d) * sizeof(float));
                d = h;
            }
            else if (b > h)
                std::memcpy(destination + h, from, (b - h) * sizeof(float));
            if (h == 0)
                return;
            b = h;
        }
        a -= std::min(a, size);
        k = (k + count - 1) % count;
    }
}
} // namespace csas
