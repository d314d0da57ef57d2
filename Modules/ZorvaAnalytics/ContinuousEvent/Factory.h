#pragma once
// Makers of continuous-event data, registered with the manager by collector name: functor factories over a
// plain function, and the factories for collectors written in scripts (a delegate whose "Invoke" gives the
// value).

#include "Modules/ZorvaAnalytics/ContinuousEvent/EventData.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <map>

namespace ZorvaEngine
{
namespace Analytics
{
namespace ContinuousEvent
{
class Manager;

class Factory : public RefCount
{
public:
    // A new event data with one reference, its collector chosen by the configuration's collector name.
    virtual EventData* CreateEventData(const EventDataConfig& config) = 0;
};

template <class T> class CollectorFunctorT : public CollectorT<T>
{
public:
    typedef T (*Function)();
    explicit CollectorFunctorT(Function function) : m_Function(function) {}
    T Collect() override { return m_Function(); }

private:
    Function m_Function;
};

template <class T> class FactoryForFunctorT : public Factory
{
public:
    typedef T (*Function)();
    explicit FactoryForFunctorT(Function function) : m_Function(function) {}
    EventData* CreateEventData(const EventDataConfig&) override
    {
        CollectorFunctorT<T>* collector = ZORVA_NEW(CollectorFunctorT<T>, kMemDefault)(m_Function);
        EventData* data = ZORVA_NEW(EventDataT<T>, kMemDefault)(collector);
        collector->Release();
        return data;
    }

private:
    Function m_Function;
};

// Registers a functor factory under the name; a name already registered keeps its first factory.
void AddFunctorCollector(Manager& manager, const core::string& name, unsigned long long (*function)());
void AddFunctorCollector(Manager& manager, const core::string& name, long long (*function)());

// A script delegate as a collector: "Invoke" without arguments, its boxed result read as T.
template <class T> class CollectorScriptingObjectT : public CollectorT<T>
{
public:
    explicit CollectorScriptingObjectT(ScriptingObjectPtr delegate) { Bind(delegate); }
    ~CollectorScriptingObjectT() override;
    void Bind(ScriptingObjectPtr delegate);
    T Collect() override;

private:
    ScriptingMethodPtr m_Method = nullptr;
    ScriptingGCHandle m_Delegate; // strong: the collector keeps its delegate alive
};

template <class T> class FactoryForScriptingObjectT : public Factory
{
public:
    explicit FactoryForScriptingObjectT(ScriptingObjectPtr delegate);
    ~FactoryForScriptingObjectT() override;
    EventData* CreateEventData(const EventDataConfig& config) override;
    // The new delegate for the factory and for its collector of that name.
    void Rebind(const core::string& collectorName, ScriptingObjectPtr delegate);

private:
    ScriptingGCHandle m_Delegate;
    std::map<core::string, CollectorScriptingObjectT<T>*> m_Collectors;
};

class ScriptingObjectTypeToFactory : public RefCount
{
public:
    virtual Factory* CreateFactory(ScriptingObjectPtr delegate) = 0;
    virtual void Rebind(Factory& factory, const core::string& collectorName, ScriptingObjectPtr delegate) = 0;
    // Copies count elements of the script array into the event's histogram bounds.
    virtual void SetHistogramThresholds(EventData& eventData, int count, ScriptingArrayPtr values) = 0;
};

template <class T> class ScriptingObjectTypeToFactoryT : public ScriptingObjectTypeToFactory
{
public:
    Factory* CreateFactory(ScriptingObjectPtr delegate) override;
    void Rebind(Factory& factory, const core::string& collectorName, ScriptingObjectPtr delegate) override;
    void SetHistogramThresholds(EventData& eventData, int count, ScriptingArrayPtr values) override;
};
} // namespace ContinuousEvent
} // namespace Analytics
} // namespace ZorvaEngine
