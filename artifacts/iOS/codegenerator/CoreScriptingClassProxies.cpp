#include "artifacts/iOS/codegenerator/CoreScriptingClassProxies.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManagedProxySupport.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClassProxyList.h"
#include "artifacts/iOS/codegenerator/FeatureScriptingClassProxyList.h"

#include "Runtime/Threads/Mutex.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

namespace
{
#define ZORVA_PROXY_STATE(assembly, nameSpace, className, proxyName)                                                   \
    {proxyName, assembly, nameSpace, className, nullptr, {}},
// Every proxy of the program in registration order: the six groups, the core module's inside the fifth.
ScriptingClassProxyState s_Proxies[] = {
    ZORVA_FEATURE_SCRIPTING_CLASS_PROXIES_GROUP1(ZORVA_PROXY_STATE)
    ZORVA_FEATURE_SCRIPTING_CLASS_PROXIES_GROUP2(ZORVA_PROXY_STATE)
    ZORVA_FEATURE_SCRIPTING_CLASS_PROXIES_GROUP3(ZORVA_PROXY_STATE)
    ZORVA_FEATURE_SCRIPTING_CLASS_PROXIES_GROUP4(ZORVA_PROXY_STATE)
    ZORVA_FEATURE_SCRIPTING_CLASS_PROXIES_GROUP5_BEFORE_CORE(ZORVA_PROXY_STATE)
    ZORVA_CORE_SCRIPTING_CLASS_PROXIES(ZORVA_PROXY_STATE)
    ZORVA_FEATURE_SCRIPTING_CLASS_PROXIES_GROUP5_AFTER_CORE(ZORVA_PROXY_STATE)
    ZORVA_FEATURE_SCRIPTING_CLASS_PROXIES_GROUP6(ZORVA_PROXY_STATE)
};
#define ZORVA_PROXY_ONE(assembly, nameSpace, className, proxyName) +1
constexpr int kCoreStart = 0 ZORVA_FEATURE_SCRIPTING_CLASS_PROXIES_GROUP1(ZORVA_PROXY_ONE)
    ZORVA_FEATURE_SCRIPTING_CLASS_PROXIES_GROUP2(ZORVA_PROXY_ONE) ZORVA_FEATURE_SCRIPTING_CLASS_PROXIES_GROUP3(
        ZORVA_PROXY_ONE) ZORVA_FEATURE_SCRIPTING_CLASS_PROXIES_GROUP4(ZORVA_PROXY_ONE)
        ZORVA_FEATURE_SCRIPTING_CLASS_PROXIES_GROUP5_BEFORE_CORE(ZORVA_PROXY_ONE);
constexpr int kCoreCount = 0 ZORVA_CORE_SCRIPTING_CLASS_PROXIES(ZORVA_PROXY_ONE);
#undef ZORVA_PROXY_ONE
#undef ZORVA_PROXY_STATE
constexpr int kProxyCount = static_cast<int>(sizeof(s_Proxies) / sizeof(s_Proxies[0]));
static_assert(kCoreCount == 317, "the core module has 317 class proxies");
static_assert(kProxyCount == 512, "the program has 512 class proxies");

const char* const kObjectProxyName = "::Scripting::ZorvaEngine::ObjectProxy";
ScriptingFieldRecord s_CachedPtr = {-1, "CachedPtr", nullptr};

const char* const kGUIContentProxyName = "::Scripting::ZorvaEngine::GUIContentProxy";
// The script fields the GUI reads straight out of a GUIContent object.
const char* const kGUIContentFields[3] = {"m_Text", "m_Image", "m_Tooltip"};
ScriptingFieldRecord s_GUIContent[3] = {{-1, "Text", nullptr}, {-1, "Image", nullptr}, {-1, "Tooltip", nullptr}};

// The work of each proxy's callbacks, shared: the callbacks take no argument, so each proxy has its own thin
// instantiation that passes its index here (whole bodies instantiated 512 times made this unit slow to build).
void ResolveProxy(int index)
{
    ScriptingClassProxyState& proxy = s_Proxies[index];
    proxy.klass = ScriptingClassLookupNested(proxy.assembly, proxy.nameSpace, proxy.className);
    if (proxy.klass == nullptr)
        return;
    proxy.emptyArray.AcquireStrong(ScriptingArrayNew(proxy.klass, 8, 0));
    if (std::strcmp(proxy.name, kObjectProxyName) == 0)
    {
        s_CachedPtr.field = ScriptingClassGetField(proxy.klass, "m_CachedPtr");
        s_CachedPtr.offset = s_CachedPtr.field != nullptr ? ScriptingFieldGetOffset(s_CachedPtr.field) : -1;
    }
    if (std::strcmp(proxy.name, kGUIContentProxyName) == 0)
        for (int i = 0; i < 3; ++i)
        {
            s_GUIContent[i].field = ScriptingClassGetField(proxy.klass, kGUIContentFields[i]);
            s_GUIContent[i].offset =
                s_GUIContent[i].field != nullptr ? ScriptingFieldGetOffset(s_GUIContent[i].field) : -1;
        }
}

void ReleaseProxy(int index)
{
    ScriptingClassProxyState& proxy = s_Proxies[index];
    proxy.klass = nullptr;
    proxy.emptyArray.Release();
    if (std::strcmp(proxy.name, kObjectProxyName) == 0)
    {
        s_CachedPtr.field = nullptr;
        s_CachedPtr.offset = -1;
    }
    if (std::strcmp(proxy.name, kGUIContentProxyName) == 0)
        for (ScriptingFieldRecord& record : s_GUIContent)
        {
            record.field = nullptr;
            record.offset = -1;
        }
}

// Scripting start only arms the proxies: a proxy looks its class up and makes its empty array on its first
// read, since nothing but tests and the GUI's field records ever reads one. Released: scripting is down.
enum ProxyState : uint8_t
{
    kProxyReleased,
    kProxyArmed,
    kProxyResolved,
};
std::atomic<uint8_t> s_States[kProxyCount];
constinit Mutex s_ResolveMutex;

void EnsureResolved(int index)
{
    if (s_States[index].load(std::memory_order_acquire) != kProxyArmed)
        return;
    Mutex::AutoLock lock(s_ResolveMutex);
    if (s_States[index].load(std::memory_order_relaxed) != kProxyArmed)
        return;
    ResolveProxy(index);
    s_States[index].store(kProxyResolved, std::memory_order_release);
}

int FindProxy(const char* name)
{
    for (int i = 0; i < kProxyCount; ++i)
        if (std::strcmp(s_Proxies[i].name, name) == 0)
            return i;
    return -1;
}

template <int Index> void Resolve()
{
    // A second start without a release looks the class up again on the next read, as a fresh start would.
    s_States[Index].store(kProxyArmed, std::memory_order_release);
}

template <int Index> void Release()
{
    Mutex::AutoLock lock(s_ResolveMutex);
    ReleaseProxy(Index);
    s_States[Index].store(kProxyReleased, std::memory_order_release);
}

template <int Index> void Register(void*)
{
    AddManagedProxy(GetManagedProxyRegistry(), s_Proxies[Index].name, &Resolve<Index>, &Release<Index>);
}

// One start-up node per proxy, in list order (equal orders run in the order of their nodes in memory).
struct ProxyRegistrations
{
    RuntimeInitCallbackNode nodes[kProxyCount];

    // A table of the instantiations rather than a fold over them: compilers cap fold depth below the
    // number of proxies.
    template <int... I> static constexpr std::array<void (*)(void*), sizeof...(I)> Table(std::integer_sequence<int, I...>)
    {
        return {{&Register<I>...}};
    }
    ProxyRegistrations()
    {
        static constexpr auto kRegister = Table(std::make_integer_sequence<int, kProxyCount>{});
        for (int i = 0; i < kProxyCount; ++i)
            RuntimeInitCallbacks::Register(nodes[i], kRegister[i], nullptr, 0, nullptr);
    }
    ~ProxyRegistrations()
    {
        for (RuntimeInitCallbackNode& node : nodes)
            RuntimeInitCallbacks::Unregister(node);
    }
};
ProxyRegistrations s_Registrations;
} // namespace

int GetCoreScriptingClassProxyCount()
{
    return kCoreCount;
}

const ScriptingClassProxyState& GetCoreScriptingClassProxy(int index)
{
    EnsureResolved(kCoreStart + index);
    return s_Proxies[kCoreStart + index];
}

int GetScriptingClassProxyCount()
{
    return kProxyCount;
}

const ScriptingClassProxyState& GetScriptingClassProxy(int index)
{
    EnsureResolved(index);
    return s_Proxies[index];
}

const ScriptingFieldRecord& GetGUIContentFieldRecord(int index)
{
    static const int guiContent = FindProxy(kGUIContentProxyName);
    if (guiContent >= 0)
        EnsureResolved(guiContent);
    return s_GUIContent[index];
}

const ScriptingFieldRecord& GetZorvaObjectCachedPtrField()
{
    static const int object = FindProxy(kObjectProxyName);
    if (object >= 0)
        EnsureResolved(object);
    return s_CachedPtr;
}
