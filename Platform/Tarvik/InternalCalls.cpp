#include "Tarvik/InternalCalls.h"

#include "Tarvik/Exception.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <vector>

namespace Tarvik
{

namespace
{
// Open addressing over a power-of-two array of entry numbers, the entries themselves dense in registration
// order and their names copied into blocks that never move. The engine registers about a thousand names once
// at scripting start: one node and one string per name, each through the engine's allocator, cost more than
// the rest of the registration, and a slot array of whole entries spread its writes over twice the pages.
class Table
{
public:
    Table() : m_slots(kInitialSlots, 0) { m_entries.reserve(kInitialSlots / 2); }

    void Enter(std::string_view name, NativeFunction function)
    {
        const uint32_t hash = Hash(name);
        uint32_t* slot = Find(name, hash);
        if (*slot != 0)
        {
            m_entries[*slot - 1].function = function; // the last registration of a name wins
            return;
        }
        if ((m_entries.size() + 1) * 2 > m_slots.size())
        {
            Grow();
            slot = Find(name, hash);
        }
        m_entries.push_back(Entry{Keep(name), static_cast<uint32_t>(name.size()), hash, function});
        *slot = static_cast<uint32_t>(m_entries.size());
    }

    NativeFunction Lookup(std::string_view name) const
    {
        const uint32_t slot = *const_cast<Table*>(this)->Find(name, Hash(name));
        return slot != 0 ? m_entries[slot - 1].function : nullptr;
    }

    std::shared_mutex mutex;

private:
    struct Entry
    {
        const char* name;
        uint32_t length;
        uint32_t hash;
        NativeFunction function;
    };
    static constexpr size_t kInitialSlots = 2048;
    static constexpr size_t kNameBlockSize = 16 * 1024;

    static uint32_t Hash(std::string_view name) { return static_cast<uint32_t>(std::hash<std::string_view>()(name)); }

    // The slot holding the name's entry number, else the free slot (0) where it belongs.
    uint32_t* Find(std::string_view name, uint32_t hash)
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask)
        {
            uint32_t& slot = m_slots[i];
            if (slot == 0)
                return &slot;
            const Entry& entry = m_entries[slot - 1];
            if (entry.hash == hash && entry.length == name.size() &&
                std::memcmp(entry.name, name.data(), name.size()) == 0)
                return &slot;
        }
    }

    void Grow()
    {
        m_slots.assign(m_slots.size() * 2, 0);
        const size_t mask = m_slots.size() - 1;
        for (size_t e = 0; e < m_entries.size(); ++e)
        {
            size_t i = m_entries[e].hash & mask;
            while (m_slots[i] != 0)
                i = (i + 1) & mask;
            m_slots[i] = static_cast<uint32_t>(e + 1);
        }
    }

    const char* Keep(std::string_view name)
    {
        const size_t size = name.size() + 1;
        if (m_blocks.empty() || m_blockSize - m_blockUsed < size)
        {
            m_blockSize = size > kNameBlockSize ? size : kNameBlockSize;
            m_blocks.push_back(new char[m_blockSize]);
            m_blockUsed = 0;
        }
        char* kept = m_blocks.back() + m_blockUsed;
        std::memcpy(kept, name.data(), name.size());
        kept[name.size()] = '\0';
        m_blockUsed += size;
        return kept;
    }

    std::vector<uint32_t> m_slots; // entry number + 1; 0: free
    std::vector<Entry> m_entries;
    std::vector<char*> m_blocks;
    size_t m_blockUsed = 0;
    size_t m_blockSize = 0;
};

// Never destroyed: a script call made from a static destructor may still resolve, and freeing the table at
// exit is work for nothing.
Table& Calls()
{
    static Table* const table = new Table();
    return *table;
}
} // namespace

void AddInternalCall(const char* name, NativeFunction function)
{
    Table& table = Calls();
    std::unique_lock lock(table.mutex);
    table.Enter(name, function);
}

NativeFunction ResolveInternalCall(const char* name)
{
    if (name == nullptr)
        return nullptr;
    Table& table = Calls();
    std::shared_lock lock(table.mutex);
    std::string_view requested(name);
    if (NativeFunction fn = table.Lookup(requested))
        return fn;
    std::size_t paren = requested.find('(');
    if (paren == std::string_view::npos)
        return nullptr;
    return table.Lookup(requested.substr(0, paren));
}

NativeFunction ResolveInternalCallOrThrow(const char* name)
{
    NativeFunction fn = ResolveInternalCall(name);
    if (fn == nullptr)
        Throw<MissingMethodException>(name == nullptr ? "" : name);
    return fn;
}

} // namespace Tarvik
