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
        out.BorrowExternal(nullptr, 0);
        return;
    }
    const char* bytes = reinterpret_cast<const char*>(string);
    int32_t length;
    std::memcpy(&length, bytes + kScriptingStringLengthOffset, sizeof(length));
    out.BorrowExternal(reinterpret_cast<const uint16_t*>(bytes + kScriptingStringCharsOffset), length);
}
} // namespace

GUIContent& GUIContent::FromScript(ScriptingObjectPtr content)
{
    GUIContent& slot = s_Ring[s_RingIndex];
    s_RingIndex = (s_RingIndex + 1) % kRingSize;
    if (content == nullptr)
    {
        DebugStringToFile("GUIContent is null. Use GUIContent.none.", kContentSource, 23, kLogModeScriptingWarning);
        slot.text.BorrowExternal(nullptr, 0);
        slot.tooltip.BorrowExternal(nullptr, 0);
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
        content.text.Clear();
        content.tooltip.Clear();
        content.image = 0;
    }
    s_RingIndex = 0;
}
