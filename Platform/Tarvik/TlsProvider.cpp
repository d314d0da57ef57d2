/*
 * Publishes one table pointer: the release store pairs with the acquire load, so readers see what
 * was written before it.
 */
#include "Platform/Tarvik/TlsProvider.h"

#include <atomic>

namespace Tarvik
{
namespace
{
std::atomic<const void*> s_Table{nullptr};
}

void RegisterTlsInterface(const void* table)
{
    s_Table.store(table, std::memory_order_release);
}

const void* GetRegisteredTlsInterface()
{
    return s_Table.load(std::memory_order_acquire);
}
} // namespace Tarvik
