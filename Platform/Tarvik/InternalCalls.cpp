#include "Tarvik/InternalCalls.h"

#include "Tarvik/Exception.h"

#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Tarvik
{

namespace
{
struct Table
{
    std::shared_mutex mutex;
    std::unordered_map<std::string, NativeFunction> functions;
};

// Never destroyed: freeing the node and name of every entry one by one was most of what the exit did, and a
// script call made from a static destructor may still resolve. Sized for the engine's list at once.
Table& Calls()
{
    static Table* const table = []
    {
        auto* made = new Table();
        made->functions.reserve(1024);
        return made;
    }();
    return *table;
}

NativeFunction Find(Table& table, std::string_view name)
{
    auto found = table.functions.find(std::string(name));
    return found == table.functions.end() ? nullptr : found->second;
}
} // namespace

void AddInternalCall(const char* name, NativeFunction function)
{
    Table& table = Calls();
    std::unique_lock lock(table.mutex);
    table.functions[name] = function; // the last registration of a name wins
}

NativeFunction ResolveInternalCall(const char* name)
{
    if (name == nullptr)
        return nullptr;
    Table& table = Calls();
    std::shared_lock lock(table.mutex);
    std::string_view requested(name);
    if (NativeFunction fn = Find(table, requested))
        return fn;
    std::size_t paren = requested.find('(');
    if (paren == std::string_view::npos)
        return nullptr;
    return Find(table, requested.substr(0, paren));
}

NativeFunction ResolveInternalCallOrThrow(const char* name)
{
    NativeFunction fn = ResolveInternalCall(name);
    if (fn == nullptr)
        Throw<MissingMethodException>(name == nullptr ? "" : name);
    return fn;
}

} // namespace Tarvik
