#pragma once
// The engine's one advertising-identifier request record: script delegates and native listeners wait in it,
// and every request reads the identifier and the tracking permission from the platform anew and answers
// everyone waiting. Beside it, the four application information texts the platform layer fills.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class AdvertisingIdentifierListener
{
public:
    virtual ~AdvertisingIdentifierListener() = default;
    virtual void OnAdvertisingIdentifier(const core::string& identifier, bool trackingEnabled,
                                         const core::string& error) = 0;
};

namespace AdvertisingIdentifier
{
// Main thread. Keeps a strong handle on the delegate, reads the platform values, then invokes "Invoke" of
// every waiting delegate (identifier, tracking flag, error text) in request order and releases them.
bool RequestFromScript(ScriptingObjectPtr delegate);
// Any thread. The listener (not owned) is called under the record's mutex, then forgotten.
bool RequestNative(AdvertisingIdentifierListener* listener);
} // namespace AdvertisingIdentifier

struct ApplicationInfoRecord
{
    core::string texts[4];
};
ApplicationInfoRecord& GetApplicationInfoRecord();
