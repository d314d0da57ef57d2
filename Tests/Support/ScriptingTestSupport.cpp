/*
 * Starts the script runtime and one root domain for tests, and hands out wrapper objects whose
 * only registered field carries a native address.
 */
#include "Tests/Support/ScriptingTestSupport.h"

#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"

namespace scriptingtest
{
class TestWrapper : public Tarvik::Object
{
    TARVIK_CLASS(TestWrapper, Tarvik::Object)

public:
    // A bare address: nothing here frees the native object along with its wrapper.
    void* cachedPtr = nullptr;
};
} // namespace scriptingtest

TARVIK_REGISTER(scriptingtest::TestWrapper, "TestSupport.dll", "Tests", "TestWrapper")
{
    r.Field("m_CachedPtr", &scriptingtest::TestWrapper::cachedPtr);
}

namespace scriptingtest
{
void StartScriptRuntime()
{
    Tarvik::InitializeRuntime();
}

void StartScriptDomain(const char* name)
{
    StartScriptRuntime();
    // An existing domain is kept whatever its name, so the name counts only when this call creates
    // one.
    if (GetScriptingDomain() == nullptr)
    {
        ScriptingDomainSettings settings;
        settings.name = name;
        ScriptingCreateRootDomain(settings);
    }
    ScriptingSetClassUserDataOffset(ScriptingGetClassUserDataOffset());
}

ScriptingObjectPtr NewWrapper(void* native)
{
    TestWrapper* wrapper = Tarvik::New<TestWrapper>();
    wrapper->cachedPtr = native;
    return reinterpret_cast<ScriptingObjectPtr>(wrapper);
}
} // namespace scriptingtest
