/*
 * Resolves a script's text asset to its native object and returns its bytes or its text as new
 * script objects.
 */
#include "Runtime/Export/Scripting/TextAssetBindings.h"

#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

namespace
{
const TextAsset& SelfAsset(ScriptingObjectPtr self)
{
    // A missing peer and a peer of another class both come out of the cast as null, so one test
    // covers both.
    const TextAsset* asset = dynamic_cast<const TextAsset*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(self)));
    if (asset == nullptr)
        RaiseNullReferenceException();
    return *asset;
}
} // namespace

ScriptingArrayPtr TextAsset_CUSTOM_get_bytes(ScriptingObjectPtr self)
{
    return SelfAsset(self).GetBytesAsScriptingArray();
}

ScriptingStringPtr TextAsset_CUSTOM_get_text(ScriptingObjectPtr self)
{
    // Bound by reference, so the native side copies nothing before the script string is built.
    const core::string& text = SelfAsset(self).GetScript();
    return ScriptingStringNewLen(text.c_str(), text.size());
}
