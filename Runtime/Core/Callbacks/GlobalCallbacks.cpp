#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

namespace
{
// Never destroyed: entries may still be posted by static destructors at exit. Constant-initialised, so the
// record's 280 KB stay untouched zero pages until an array is used, and no first call has to build it.
union NeverDestroyedRecord
{
    constexpr NeverDestroyedRecord() : record() {}
    ~NeverDestroyedRecord() {}
    GlobalCallbacks record;
};
constinit NeverDestroyedRecord s_Record;
} // namespace

GlobalCallbacks& GetModuleCallbackRecord()
{
    return s_Record.record;
}

CallbackArray<>& GetScriptingReadyCallbacks()
{
    static constinit CallbackArray<> callbacks;
    return callbacks;
}
