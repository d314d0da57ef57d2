#include "Runtime/Vornic/Vornic.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Containers/HashFunctions.h"
#include "Runtime/Jobs/ScriptJobExecution.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <cstring>

namespace
{
RuntimeStatic<VornicCompilerService> s_Service(kMemManager, alignof(VornicCompilerService), "Managers",
                                               "VornicCompilerService");

// Observers cannot be removed: a registration made while no service exists is not kept.
void EnterInternalCall(const char* name, ScriptingApi::NativeFunction function)
{
    if (VornicCompilerService* service = VornicCompilerService::GetIfExists())
        service->RegisterFunction(name, function);
}

bool s_ObserverAdded = false;

// The engine's internal-call names fill about three blocks; a longer name gets a block of its own size.
constexpr size_t kNameBlockSize = 16 * 1024;
} // namespace

uint32_t VornicCompilerService::NameHash::operator()(const char* name) const
{
    return core::HashBytes32(name, std::strlen(name));
}

bool VornicCompilerService::NameEqual::operator()(const char* a, const char* b) const
{
    return std::strcmp(a, b) == 0;
}

VornicCompilerService::VornicCompilerService(MemLabelId label)
    : m_Functions(kMemHashMap), m_Pending(kMemHashMap), m_NameBlocks(kMemHashMap), m_Label(label)
{
    // The engine's internal calls at once, instead of a dozen growths of the list.
    m_Pending.reserve(1024);
    if (!s_ObserverAdded)
    {
        ScriptingApi::AddInternalCallObserver(&EnterInternalCall);
        s_ObserverAdded = true;
    }
    RegisterFunction("vornic_abort", reinterpret_cast<NativeFunction>(&ThrowFromCompiledJob));
}

VornicCompilerService::~VornicCompilerService()
{
    // The table's keys point into the blocks: it goes first.
    m_Functions.clear();
    for (char* block : m_NameBlocks)
        ZORVA_FREE(kMemHashMap, block);
}

VornicCompilerService& VornicCompilerService::Get()
{
    return *s_Service.Get();
}

VornicCompilerService* VornicCompilerService::GetIfExists()
{
    return s_Service.GetIfExists();
}

const char* VornicCompilerService::KeepName(const char* name)
{
    const size_t size = std::strlen(name) + 1;
    if (m_NameBlocks.empty() || m_BlockSize - m_BlockUsed < size)
    {
        m_BlockSize = std::max(kNameBlockSize, size);
        m_NameBlocks.push_back(static_cast<char*>(ZORVA_MALLOC(kMemHashMap, m_BlockSize)));
        m_BlockUsed = 0;
    }
    char* kept = m_NameBlocks.back() + m_BlockUsed;
    std::memcpy(kept, name, size);
    m_BlockUsed += size;
    return kept;
}

void VornicCompilerService::Enter(const char* name, NativeFunction function)
{
    auto found = m_Functions.find(name);
    if (found != m_Functions.end())
        found->second = function;
    else
        m_Functions.insert(name, function);
}

void VornicCompilerService::RegisterFunction(const char* name, NativeFunction function)
{
    std::lock_guard lock(m_Mutex);
    if (!m_TableBuilt.load(std::memory_order_relaxed))
    {
        // A name registered twice is kept twice until the table is built; the later function wins then.
        m_Pending.push_back(Registration{KeepName(name), function});
        return;
    }
    auto found = m_Functions.find(name);
    if (found != m_Functions.end())
        found->second = function;
    else
        m_Functions.insert(KeepName(name), function);
}

void VornicCompilerService::EnsureTable() const
{
    if (m_TableBuilt.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(m_Mutex);
    if (m_TableBuilt.load(std::memory_order_relaxed))
        return;
    auto* self = const_cast<VornicCompilerService*>(this);
    m_Functions.reserve(m_Pending.size());
    for (const Registration& registration : m_Pending)
        self->Enter(registration.name, registration.function);
    m_Pending.clear_dealloc();
    m_TableBuilt.store(true, std::memory_order_release);
}

VornicCompilerService::NativeFunction VornicCompilerService::FindFunction(const char* name) const
{
    EnsureTable();
    auto found = m_Functions.find(name);
    return found != m_Functions.end() ? found->second : nullptr;
}

size_t VornicCompilerService::GetFunctionCount() const
{
    EnsureTable();
    return m_Functions.size();
}
