#include "Runtime/BaseClasses/AdvertisingIdentifier.h"

#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <vector>

namespace
{
struct AdvertisingIdentifierRequest
{
    core::string identifier;
    bool trackingEnabled = false;
    core::string error; // stays empty: the platform query cannot fail here
    std::vector<ScriptingGCHandle> scriptCallbacks;
    std::vector<AdvertisingIdentifierListener*> nativeListeners;
    Mutex lock; // the native listener list and the last values read

    ~AdvertisingIdentifierRequest()
    {
        for (ScriptingGCHandle& handle : scriptCallbacks)
            handle.Release();
    }

    // Nothing is cached between requests: tracking permission can change at any time. The values are
    // answered from the copy returned, so a request on another thread cannot change them meanwhile.
    AdvertisingIdentifierAnswer ReadPlatformValues()
    {
        AdvertisingIdentifierAnswer answer;
        ShellFillAdvertisingIdentifier(answer);
        Mutex::AutoLock guard(lock);
        identifier = answer.identifier;
        trackingEnabled = answer.trackingEnabled;
        return answer;
    }
};

RuntimeStatic<AdvertisingIdentifierRequest> s_Request(kMemManager, alignof(AdvertisingIdentifierRequest), "Managers",
                                                      "AdvertisingIdentifierRequest");
RuntimeStatic<ApplicationInfoRecord> s_ApplicationInfo(kMemManager, alignof(ApplicationInfoRecord), "Managers",
                                                       "ApplicationInfoRecord");
} // namespace

bool AdvertisingIdentifier::RequestFromScript(ScriptingObjectPtr delegate)
{
    AdvertisingIdentifierRequest& request = *s_Request;
    request.scriptCallbacks.emplace_back();
    request.scriptCallbacks.back().AcquireStrong(delegate);
    const AdvertisingIdentifierAnswer answer = request.ReadPlatformValues();

    // A delegate may ask again while it is answered: that request answers itself.
    std::vector<ScriptingGCHandle> answering;
    answering.swap(request.scriptCallbacks);
    for (ScriptingGCHandle& handle : answering)
    {
        if (ScriptingObjectPtr target = handle.GetCachedObject())
        {
            ScriptingInvocation invocation(target, "Invoke");
            invocation.AddString(answer.identifier.c_str());
            invocation.AddBoolean(answer.trackingEnabled);
            invocation.AddString("");
            ScriptingExceptionPtr exception = nullptr;
            if (invocation.method != nullptr)
                invocation.Invoke(&exception);
        }
        handle.Release();
    }
    return true;
}

bool AdvertisingIdentifier::RequestNative(AdvertisingIdentifierListener* listener)
{
    AdvertisingIdentifierRequest& request = *s_Request;
    {
        Mutex::AutoLock lock(request.lock);
        request.nativeListeners.push_back(listener);
    }
    const AdvertisingIdentifierAnswer answer = request.ReadPlatformValues();
    Mutex::AutoLock lock(request.lock);
    for (AdvertisingIdentifierListener* waiting : request.nativeListeners)
        waiting->OnAdvertisingIdentifier(answer.identifier, answer.trackingEnabled, request.error);
    request.nativeListeners.clear();
    return true;
}

ApplicationInfoRecord& GetApplicationInfoRecord()
{
    return *s_ApplicationInfo;
}
