#include "Modules/IMGUI/GUIContent.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
const char* const kContentSource = "./Modules/IMGUI/GUIContent";
constexpr int kRingSize = 4;

GUIContent s_Ring[kRingSize];
int32_t s_RingIndex = 0;
InstanceID s_DefaultSkin = kInstanceIDNone;

// Field offsets of the script content class, looked up once per class.
struct ContentFields
{
    ScriptingClassPtr klass = nullptr;
    int text = -1;
    int image = -1;
    int tooltip = -1;
};
ContentFields s_Fields;

int FieldOffset(ScriptingClassPtr klass, const char* name)
{
    ScriptingFieldPtr field = ScriptingClassGetField(klass, name);
    return field != nullptr ? ScriptingFieldGetOffset(field) : -1;
}

const ContentFields& FieldsOf(ScriptingObjectPtr content)
{
    ScriptingClassPtr klass = ScriptingObjectGetClass(content);
    if (klass != s_Fields.klass)
    {
        s_Fields.klass = klass;
        s_Fields.text = FieldOffset(klass, "m_Text");
        s_Fields.image = FieldOffset(klass, "m_Image");
        s_Fields.tooltip = FieldOffset(klass, "m_Tooltip");
    }
    return s_Fields;
}

ScriptingObjectPtr ReadReference(ScriptingObjectPtr object, int offset)
{
    if (offset < 0)
        return nullptr;
    ScriptingObjectPtr value;
    std::memcpy(&value, reinterpret_cast<const char*>(object) + offset, sizeof(value));
    return value;
}

void ViewScriptString(UTF16String& out, ScriptingObjectPtr string)
{
    if (string == nullptr)
    {
        out.BorrowFrom(nullptr, 0);
        return;
    }
    const char* bytes = reinterpret_cast<const char*>(string);
    int32_t length;
    std::memcpy(&length, bytes + kScriptingStringLengthOffset, sizeof(length));
    out.BorrowFrom(reinterpret_cast<const uint16_t*>(bytes + kScriptingStringCharsOffset), length);
}
} // namespace

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this != &other)
        CopyFrom(other.text, other.length);
    return *this;
}

void UTF16String::CopyFrom(const uint16_t* units, int32_t count)
{
    if (units == text && owns)
        return;
    uint16_t* copy = nullptr;
    if (count > 0 && units != nullptr)
    {
        copy = static_cast<uint16_t*>(ZORVA_MALLOC(kMemUTF16String, sizeof(uint16_t) * size_t(count)));
        std::memcpy(copy, units, sizeof(uint16_t) * size_t(count));
    }
    Free();
    text = copy;
    length = copy != nullptr ? count : 0;
    owns = copy != nullptr;
}

void UTF16String::BorrowFrom(const uint16_t* units, int32_t count)
{
    Free();
    text = const_cast<uint16_t*>(units);
    length = units != nullptr && count > 0 ? count : 0;
}

void UTF16String::Free()
{
    if (owns && text != nullptr)
        ZORVA_FREE(kMemUTF16String, text);
    text = nullptr;
    length = 0;
    owns = 0;
}

GUIContent& GUIContent::FromScript(ScriptingObjectPtr content)
{
    GUIContent& slot = s_Ring[s_RingIndex];
    s_RingIndex = (s_RingIndex + 1) % kRingSize;
    if (content == nullptr)
    {
        DebugStringToFile("GUIContent is null. Use GUIContent.none.", kContentSource, 23, kLogModeScriptingWarning);
        slot.text.BorrowFrom(nullptr, 0);
        slot.tooltip.BorrowFrom(nullptr, 0);
        slot.image = 0;
        return slot;
    }
    const ContentFields& fields = FieldsOf(content);
    ViewScriptString(slot.text, ReadReference(content, fields.text));
    ViewScriptString(slot.tooltip, ReadReference(content, fields.tooltip));
    slot.image = GetInstanceIDFromScriptingWrapper(ReadReference(content, fields.image));
    return slot;
}

int32_t GetGUIContentRingIndex()
{
    return s_RingIndex;
}

Object* GetDefaultSkin()
{
    if (Object* skin = Object::IDToPointer(s_DefaultSkin))
        return skin;
    // The skin's host finds its script only in memory: the script asset of the built-in resources comes first.
    GetBuiltinResourceStore().GetResource(TypeOf<MonoScript>(), "GUISkin");
    Object* skin = GetBuiltinResourceStore().GetResource(TypeOf<MonoBehaviour>(), "GameSkin/GameSkin.guiskin");
    s_DefaultSkin = skin != nullptr ? skin->GetInstanceID() : kInstanceIDNone;
    return skin;
}

void SetDefaultSkinForTests(Object* skin)
{
    s_DefaultSkin = skin != nullptr ? skin->GetInstanceID() : kInstanceIDNone;
}

void ResetDefaultSkin()
{
    s_DefaultSkin = kInstanceIDNone;
    for (GUIContent& content : s_Ring)
    {
        content.text.Free();
        content.tooltip.Free();
        content.image = 0;
    }
    s_RingIndex = 0;
}
