#include "Modules/Animation/GenericAnimationBindingCache.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>

namespace
{
GenericAnimationBindingCache* s_Cache = nullptr;

void CreateGenericAnimationBindingCache(void*)
{
    if (s_Cache == nullptr)
        s_Cache = ZORVA_NEW_ALIGNED(GenericAnimationBindingCache, kMemAnimation, 16)();
}

void DestroyGenericAnimationBindingCache(void*)
{
    if (s_Cache == nullptr)
        return;
    ZORVA_DELETE(s_Cache, kMemAnimation);
    s_Cache = nullptr;
}

RuntimeInitCallbackRegistration s_CacheRegistration(&CreateGenericAnimationBindingCache,
                                                    &DestroyGenericAnimationBindingCache, 0);
} // namespace

GenericAnimationBindingCache* GetGenericAnimationBindingCache()
{
    return s_Cache;
}

GenericAnimationBindingCache::GenericAnimationBindingCache()
    : m_Registrations(kMemAnimation), m_CustomBindings(kMemAnimation)
{
    m_CustomBindings.resize_initialized(kCustomBindingCount, nullptr);
}

void GenericAnimationBindingCache::RegisterIAnimationBinding(const RuntimeType* type, uint32_t index,
                                                             IAnimationBinding* binding)
{
    if (index >= kCustomBindingCount)
        return;
    m_CustomBindings[index] = binding;
    if (binding == nullptr)
    {
        m_Registrations.erase(std::remove_if(m_Registrations.begin(), m_Registrations.end(),
                                             [index](const Registration& r) { return r.index == index; }),
                              m_Registrations.end());
        return;
    }
    m_Registrations.push_back(Registration{type, index});
}
