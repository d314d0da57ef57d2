#include "Modules/ZorvaAnalytics/ContinuousEvent/Factory.h"

#include "Modules/ZorvaAnalytics/ContinuousEvent/Manager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

#include <cstring>

namespace ZorvaEngine
{
namespace Analytics
{
namespace ContinuousEvent
{
namespace
{
template <class T> void AddFunctor(Manager& manager, const core::string& name, T (*function)())
{
    Factory* factory = ZORVA_NEW(FactoryForFunctorT<T>, kMemDefault)(function);
    manager.RegisterFactory(name, factory);
    factory->Release();
}
} // namespace

void AddFunctorCollector(Manager& manager, const core::string& name, unsigned long long (*function)())
{
    AddFunctor(manager, name, function);
}

void AddFunctorCollector(Manager& manager, const core::string& name, long long (*function)())
{
    AddFunctor(manager, name, function);
}

template <class T> CollectorScriptingObjectT<T>::~CollectorScriptingObjectT()
{
    m_Delegate.Release();
}

template <class T> void CollectorScriptingObjectT<T>::Bind(ScriptingObjectPtr delegate)
{
    m_Delegate.AcquireStrong(delegate);
    m_Method = delegate != nullptr ? ScriptingClassFindMethod(ScriptingObjectGetClass(delegate), "Invoke", 0) : nullptr;
}

template <class T> T CollectorScriptingObjectT<T>::Collect()
{
    ScriptingObjectPtr delegate = m_Delegate.Resolve();
    if (delegate == nullptr || m_Method == nullptr)
        return T();
    ScriptingInvocation invocation(delegate, m_Method);
    ScriptingObjectPtr boxed = invocation.Invoke(nullptr);
    T value = T();
    if (boxed != nullptr)
        std::memcpy(&value, ScriptingObjectUnbox(boxed), sizeof(T));
    return value;
}

template <class T> FactoryForScriptingObjectT<T>::FactoryForScriptingObjectT(ScriptingObjectPtr delegate)
{
    m_Delegate.AcquireStrong(delegate);
}

template <class T> FactoryForScriptingObjectT<T>::~FactoryForScriptingObjectT()
{
    for (auto& entry : m_Collectors)
        entry.second->Release();
    m_Delegate.Release();
}

template <class T> EventData* FactoryForScriptingObjectT<T>::CreateEventData(const EventDataConfig& config)
{
    CollectorScriptingObjectT<T>* collector =
        ZORVA_NEW(CollectorScriptingObjectT<T>, kMemDefault)(m_Delegate.Resolve());
    auto inserted = m_Collectors.emplace(config.collector_name, collector);
    EventData* data = ZORVA_NEW(EventDataT<T>, kMemDefault)(collector);
    // The map keeps the creation reference; a name already held keeps its own collector.
    if (!inserted.second)
        collector->Release();
    return data;
}

template <class T> void FactoryForScriptingObjectT<T>::Rebind(const core::string& collectorName, ScriptingObjectPtr delegate)
{
    m_Delegate.AcquireStrong(delegate);
    auto found = m_Collectors.find(collectorName);
    if (found != m_Collectors.end())
        found->second->Bind(delegate);
}

template <class T> Factory* ScriptingObjectTypeToFactoryT<T>::CreateFactory(ScriptingObjectPtr delegate)
{
    return ZORVA_NEW(FactoryForScriptingObjectT<T>, kMemDefault)(delegate);
}

template <class T>
void ScriptingObjectTypeToFactoryT<T>::Rebind(Factory& factory, const core::string& collectorName,
                                             ScriptingObjectPtr delegate)
{
    static_cast<FactoryForScriptingObjectT<T>&>(factory).Rebind(collectorName, delegate);
}

template <class T>
void ScriptingObjectTypeToFactoryT<T>::SetHistogramThresholds(EventData& eventData, int count, ScriptingArrayPtr values)
{
    if (count <= 0 || values == nullptr)
    {
        static_cast<EventDataT<T>&>(eventData).SetThresholds(0, nullptr);
        return;
    }
    dynamic_array<T> copied(kMemTempAlloc);
    copied.resize_uninitialized(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        std::memcpy(&copied[i], ScriptingArrayElementPtr(values, sizeof(T), i), sizeof(T));
    static_cast<EventDataT<T>&>(eventData).SetThresholds(copied.size(), copied.data());
}

template class CollectorScriptingObjectT<float>;
template class CollectorScriptingObjectT<double>;
template class CollectorScriptingObjectT<int>;
template class FactoryForScriptingObjectT<float>;
template class FactoryForScriptingObjectT<double>;
template class FactoryForScriptingObjectT<int>;
template class ScriptingObjectTypeToFactoryT<float>;
template class ScriptingObjectTypeToFactoryT<double>;
template class ScriptingObjectTypeToFactoryT<int>;
} // namespace ContinuousEvent
} // namespace Analytics
} // namespace ZorvaEngine
