/*
 * Converts values between script and native form for the internal call bindings. The argument
 * holders turn strings and object arrays into native data they own, and the result functions build
 * new script strings and arrays from native data. Failures are stored in the exception slot or
 * returned as null, so the calling frame can release its holders before anything is raised.
 */
#include "Runtime/Export/Scripting/InternalCallFrame.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

#include <cstring>

const core::string& ScriptingStringArgument::ToUtf8()
{
    // A separate flag is needed because empty text is also a valid conversion result. The returned
    // reference stays valid as long as the holder.
    if (!m_Converted)
    {
        m_Text = ScriptingStringToUtf8(m_String.Get());
        m_Converted = true;
    }
    return m_Text;
}

ScriptingObjectArrayArgument::ScriptingObjectArrayArgument(ScriptingArrayPtr array)
    : m_Array(array), m_Natives(kMemTempAlloc)
{
    int length = ScriptingArrayLength(array);
    // The new entries hold garbage until the loop has set every one of them.
    m_Natives.resize_uninitialized(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        m_Natives[i] = static_cast<Object*>(ScriptingObjectGetCachedPtr(ScriptingArrayGetRef(array, i)));
}

void ScriptingObjectArrayArgument::WriteBack() const
{
    ScriptingArrayPtr array = m_Array.Get();
    int length = ScriptingArrayLength(array);
    // The native array can be resized through Natives(), so both lengths bound the loop: 5 script
    // elements and 3 natives write indexes 0 to 2 and leave 3 and 4 alone.
    for (int i = 0; i < length && static_cast<size_t>(i) < m_Natives.size(); ++i)
        ScriptingArraySetRef(array, i, ScriptingWrapperFor(m_Natives[i]));
}

ScriptingObjectPtr ScriptingWrapperFor(Object* object)
{
    return GetOrCreateScriptingWrapper(object);
}

ScriptingStringPtr ScriptingStringResult(const core::string& text)
{
    return ScriptingStringNewLen(text.c_str(), text.size());
}

ScriptingArrayPtr ScriptingValueArrayResult(const char* nameSpace, const char* className, const void* elements,
                                            size_t elementSize, size_t count, ScriptingExceptionPtr& exception)
{
    ScriptingClassPtr elementClass = ScriptingClassLookupRequired("ZorvaEngine.CoreModule.dll", nameSpace, className);
    if (elementClass == nullptr)
    {
        exception = CreateArgumentException("Cannot unmarshal. No scripting class type for element!");
        return nullptr;
    }
    ScriptingArrayPtr array =
        ScriptingArrayNew(elementClass, static_cast<int>(elementSize), static_cast<int64_t>(count));
    // An empty array has no element 0 to address, so the copy is skipped.
    if (array != nullptr && count != 0)
        std::memcpy(ScriptingArrayElementPtr(array, static_cast<int32_t>(elementSize), 0), elements,
                    elementSize * count);
    return array;
}

ScriptingArrayPtr ScriptingStringArrayResult(const core::string* strings, size_t count)
{
    ScriptingManager* manager = GetScriptingManager();
    ScriptingClassPtr stringClass = manager != nullptr ? manager->GetCommonClasses().string : nullptr;
    // Falls back to a lookup by name when the manager or its cached class is not available.
    if (stringClass == nullptr)
        stringClass = CorlibClassLookupRequired("System", "String");
    ScriptingArrayPtr array = ScriptingArrayNew(stringClass, 8, static_cast<int64_t>(count));
    // A failed allocation ends the loop at once, and null is returned.
    for (size_t i = 0; array != nullptr && i < count; ++i)
        ScriptingArraySetRef(array, static_cast<int>(i), ScriptingStringResult(strings[i]));
    return array;
}

ScriptingArrayPtr ScriptingWrapperArrayResult(Object* const* objects, size_t count, ScriptingClassPtr elementClass)
{
    // The elements are references, hence 8 bytes each whatever the class.
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, 8, static_cast<int64_t>(count));
    for (size_t i = 0; array != nullptr && i < count; ++i)
        ScriptingArraySetRef(array, static_cast<int>(i), ScriptingWrapperFor(objects[i]));
    return array;
}
