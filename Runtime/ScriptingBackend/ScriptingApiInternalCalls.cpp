#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"

#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/dynamic_array.h"

#include "Tarvik/InternalCalls.h"

namespace
{

// A plain dynamic_array allocates nothing until the first observer arrives, so it may live as a global.
dynamic_array<ScriptingApi::InternalCallObserver> s_Observers(kMemDynamicArray);

void FreeObservers(void*)
{
    s_Observers.clear_dealloc();
}

RuntimeInitCallbackRegistration s_ObserversLifetime(nullptr, &FreeObservers, 1);

} // namespace

namespace ScriptingApi
{

void AddInternalCall(const char* name, NativeFunction function)
{
    // An observer may add observers; those see this registration as well.
    for (size_t i = 0; i < s_Observers.size(); ++i)
        s_Observers[i](name, function);
    Tarvik::AddInternalCall(name, function);
}

void AddInternalCallObserver(InternalCallObserver observer)
{
    s_Observers.push_back(observer);
}

} // namespace ScriptingApi
