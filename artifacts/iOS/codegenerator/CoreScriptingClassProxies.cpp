#include "artifacts/iOS/codegenerator/CoreScriptingClassProxies.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManagedProxySupport.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClassProxyList.h"

#include <array>
#include <cstring>
#include <utility>

namespace
{
ScriptingClassProxyState s_Proxies[] = {
#define ZORVA_PROXY_STATE(assembly, nameSpace, className, proxyName)                                                   \
    {proxyName, assembly, nameSpace, className, nullptr, {}},
    ZORVA_CORE_SCRIPTING_CLASS_PROXIES(ZORVA_PROXY_STATE)
#undef ZORVA_PROXY_STATE
};
constexpr int kProxyCount = static_cast<int>(sizeof(s_Proxies) / sizeof(s_Proxies[0]));
static_assert(kProxyCount == 317, "the core module has 317 class proxies");

const char* const kObjectProxyName = "::Scripting::ZorvaEngine::ObjectProxy";
ScriptingFieldRecord s_CachedPtr = {-1, "CachedPtr", nullptr};

template <int Index> void Resolve()
{
    ScriptingClassProxyState& proxy = s_Proxies[Index];
    proxy.klass = ScriptingClassLookupNested(proxy.assembly, proxy.nameSpace, proxy.className);
    if (proxy.klass == nullptr)
        return;
    proxy.emptyArray.AcquireStrong(ScriptingArrayNew(proxy.klass, 8, 0));
    if (std::strcmp(proxy.name, kObjectProxyName) == 0)
    {
        s_CachedPtr.field = ScriptingClassGetField(proxy.klass, "m_CachedPtr");
        s_CachedPtr.offset = s_CachedPtr.field != nullptr ? ScriptingFieldGetOffset(s_CachedPtr.field) : -1;
    }
}

template <int Index> void Release()
{
    ScriptingClassProxyState& proxy = s_Proxies[Index];
    proxy.klass = nullptr;
    proxy.emptyArray.Release();
    if (std::strcmp(proxy.name, kObjectProxyName) == 0)
    {
        s_CachedPtr.field = nullptr;
        s_CachedPtr.offset = -1;
    }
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
    return kProxyCount;
}

const ScriptingClassProxyState& GetCoreScriptingClassProxy(int index)
{
    return s_Proxies[index];
}

const ScriptingFieldRecord& GetZorvaObjectCachedPtrField()
{
    return s_CachedPtr;
}
