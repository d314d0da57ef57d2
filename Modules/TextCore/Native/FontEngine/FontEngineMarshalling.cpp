/*
 * Finds script classes by name in one script module, exposes the length and memory of script
 * arrays, and flattens a face record into the layout scripts read. MarshalledArray looks up its
 * element class first, then uses the two array helpers to borrow the memory.
 */
#include "Modules/TextCore/Native/FontEngine/FontEngineMarshalling.h"

#include "Runtime/Scripting/Scripting.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

namespace TextCore
{
const char* const kTextCoreModuleFileName = "ZorvaEngine.TextCoreModule.dll";

ScriptingClassPtr GetMarshallingElementClass(const char* nameSpace, const char* name)
{
    ScriptingImagePtr image = ScriptingImageFromFileName(kTextCoreModuleFileName);
    // A missing module and a missing class both end as a null class and raise the same exception.
    ScriptingClassPtr klass = image != nullptr ? ScriptingClassFromName(image, nameSpace, name) : nullptr;
    if (klass == nullptr)
        RaiseSystemException("Exception", "Cannot unmarshal. No scripting class type for element!");
    return klass;
}

int32_t ScriptArrayLength(ScriptingArrayPtr array)
{
    return ScriptingArrayLength(array);
}

void* ScriptArrayData(ScriptingArrayPtr array)
{
    // Element size 1 at index 0 yields the address of the first element whatever the element type
    // is.
    return array != nullptr ? ScriptingArrayElementPtr(array, 1, 0) : nullptr;
}

void MarshalFaceInfo(const FaceInfo& info, ScriptFaceInfo& out)
{
    out.familyName = ScriptingStringNew(info.familyName.c_str());
    out.styleName = ScriptingStringNew(info.styleName.c_str());
    out.pointSize = info.pointSize;
    // The order is the contract with the script record: descentLine must stay at index 6 and
    // tabWidth at 15. Adding a value means resizing both arrays together.
    const float values[16] = {info.scale,
                              info.lineHeight,
                              info.ascentLine,
                              info.capLine,
                              info.meanLine,
                              info.baseline,
                              info.descentLine,
                              info.superscriptOffset,
                              info.superscriptSize,
                              info.subscriptOffset,
                              info.subscriptSize,
                              info.underlineOffset,
                              info.underlineThickness,
                              info.strikethroughOffset,
                              info.strikethroughThickness,
                              info.tabWidth};
    std::memcpy(out.values, values, sizeof(values));
}
} // namespace TextCore
