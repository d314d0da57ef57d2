/*
 * Lets script load a bundle from a file, fetch an asset from it and unload it. Calls on an
 * existing bundle first resolve the script object to its native bundle, and the work then runs in
 * a lambda that reports errors by filling an exception reference. Native results return to script
 * as wrappers.
 */
#include "Runtime/Export/AssetBundle/AssetBundleBindings.h"

#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Public/AssetBundleUtility.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

#include <cstdarg>

namespace
{
// Bridges a variable argument list to CreateExceptionFromName. It only creates the exception; the
// caller has to store it for it to be raised.
ScriptingExceptionPtr CreateNamedException(const char* nameSpace, const char* className, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ScriptingExceptionPtr exception = CreateExceptionFromName(nameSpace, className, format, args);
    va_end(args);
    return exception;
}
} // namespace

ScriptingObjectPtr AssetBundle_CUSTOM_LoadFromFile_Internal(ScriptingStringPtr path_, uint32_t crc, uint64_t offset)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr&) -> ScriptingObjectPtr
        {
            ScriptingStringArgument path(path_);
            return ScriptingWrapperFor(LoadAssetBundleFromFile(path.ToUtf8(), crc, offset));
        });
}

ScriptingObjectPtr AssetBundle_CUSTOM_LoadAsset_Internal(ScriptingObjectPtr self, ScriptingStringPtr name_,
                                                         ScriptingObjectPtr type_)
{
    return RunCheckedInternalCall<AssetBundle, ScriptingObjectPtr>(
        self,
        [&](AssetBundle& bundle, ScriptingExceptionPtr& exception) -> ScriptingObjectPtr
        {
            ScriptingStringArgument name(name_);
            ScriptingReferenceSlot type(type_);
            // A null type means no filter: nativeType stays null and the class test at the end is
            // skipped, leaving the name to choose the asset.
            ScriptingClassPtr klass = type.IsNull() ? nullptr : ScriptingClassFromSystemType(type.Get());
            const RuntimeType* nativeType = nullptr;
            if (klass != nullptr)
            {
                // A type that stands for no engine class names no asset.
                nativeType = FindNativeTypeForScriptingClass(klass);
                if (nativeType == nullptr)
                    return nullptr;
            }
            // The loader describes a script error here instead of raising it. A set className is
            // the signal, and it is tested before the asset is used.
            AssetBundleScriptException raised;
            Object* asset = bundle.LoadAssetForScript(name.ToUtf8(), nativeType, &raised);
            if (raised.className != nullptr)
            {
                // The message goes in as an argument to "%s", so a percent sign in it is printed
                // and not read as a format.
                exception = CreateNamedException(raised.classNamespace, raised.className, "%s", raised.message.c_str());
                return nullptr;
            }
            // The wrapper must come first, since the class test needs the script object. Two
            // behaviours can share one native type, so asking for one by the other's name passes
            // the native lookup and is turned down only here.
            ScriptingObjectPtr wrapper = ScriptingWrapperFor(asset);
            // Script classes below the engine class (a behaviour's own class) are told apart by the wrapper.
            if (wrapper != nullptr && klass != nullptr &&
                !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
                return nullptr;
            return wrapper;
        });
}

void AssetBundle_CUSTOM_Unload(ScriptingObjectPtr self, bool unloadAllLoadedObjects)
{
    // The unload is the last use of the bundle reference; add nothing after it that touches the
    // bundle.
    RunCheckedInternalCall<AssetBundle>(self, [&](AssetBundle& bundle, ScriptingExceptionPtr&)
                                        { UnloadAssetBundle(&bundle, unloadAllLoadedObjects); });
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AssetBundle, LoadFromFile_Internal)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AssetBundle, LoadAsset_Internal)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AssetBundle, Unload)
