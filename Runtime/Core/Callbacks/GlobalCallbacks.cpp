#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

#include <new>

GlobalCallbacks& GetModuleCallbackRecord()
{
    // Never destroyed: entries may still be posted by static destructors at exit.
    alignas(GlobalCallbacks) static unsigned char storage[sizeof(GlobalCallbacks)];
    static GlobalCallbacks* record = new (storage) GlobalCallbacks();
    return *record;
}

CallbackArray<>& GetScriptingReadyCallbacks()
{
    static CallbackArray<> callbacks;
    return callbacks;
}
