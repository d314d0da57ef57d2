/*
 * Creates the engine's record for one custom event, fills it with typed key and value pairs, and
 * destroys it. The constructor stores the record in m_Ptr, and Release is the single place that
 * destroys it, reached directly or from Dispose and Finalize. AddParameters picks a typed Add
 * method for each dictionary entry by the exact class of the boxed value, and each Add method
 * makes one internal call with the event itself as the first argument.
 */
#include "ScriptAPI/ZorvaAnalytics/CustomEventData.h"

#include "Runtime/Export/Analytics/AnalyticsBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/Decimal.h"
#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <string>

namespace ZorvaEngine::Analytics
{
namespace
{
using Tarvik::InternalCall;
InternalCall<CustomEventData_Internal_Create_Function> s_Create(
    "ZorvaEngine.Analytics.CustomEventData::Internal_Create(ZorvaEngine.Analytics.CustomEventData,System.String)");
InternalCall<CustomEventData_Internal_Destroy_Function>
    s_Destroy("ZorvaEngine.Analytics.CustomEventData::Internal_Destroy(System.IntPtr)");
// The signature lists only the script parameters; the call takes the event object ahead of them,
// as with the other Add handles.
InternalCall<CustomEventData_AddString_Function>
    s_AddString("ZorvaEngine.Analytics.CustomEventData::AddString(System.String,System.String)");
InternalCall<CustomEventData_AddInt32_Function>
    s_AddInt32("ZorvaEngine.Analytics.CustomEventData::AddInt32(System.String,System.Int32)");
InternalCall<CustomEventData_AddUInt32_Function>
    s_AddUInt32("ZorvaEngine.Analytics.CustomEventData::AddUInt32(System.String,System.UInt32)");
InternalCall<CustomEventData_AddInt64_Function>
    s_AddInt64("ZorvaEngine.Analytics.CustomEventData::AddInt64(System.String,System.Int64)");
InternalCall<CustomEventData_AddUInt64_Function>
    s_AddUInt64("ZorvaEngine.Analytics.CustomEventData::AddUInt64(System.String,System.UInt64)");
InternalCall<CustomEventData_AddBool_Function>
    s_AddBool("ZorvaEngine.Analytics.CustomEventData::AddBool(System.String,System.Boolean)");
InternalCall<CustomEventData_AddDouble_Function>
    s_AddDouble("ZorvaEngine.Analytics.CustomEventData::AddDouble(System.String,System.Double)");

// Takes the base type, so that the event itself and its strings go through one conversion.
ScriptingObjectPtr AnalyticsHandle(Tarvik::Object* object)
{
    return ToScriptingObject(object);
}

// Compares class identity, with no regard to inheritance or underlying type: a boxed enum stored
// as int32 does not count as int32_t. The value must not be null, as it is dereferenced.
template <class T> bool IsExactly(Tarvik::Object* value)
{
    return value->GetClass() == Tarvik::ClassOf<T>();
}
// Call only after IsExactly has matched the same T, since the boxed value must really be of that
// type.
template <class T> T ValueOf(Tarvik::Object* value)
{
    return Tarvik::Unbox<T>(value);
}
} // namespace

CustomEventData::CustomEventData(Tarvik::String* name)
{
    // The engine gets both this object and the name; the record it returns belongs to this object
    // until Release.
    m_Ptr = s_Create(AnalyticsHandle(this), AnalyticsHandle(name));
}

void CustomEventData::Release()
{
    if (m_Ptr != nullptr)
    {
        // The pointer is cleared only after the destroy call returns. From then on the null test
        // keeps a second Release, or one after Dispose, from destroying the record twice.
        s_Destroy(static_cast<UserCustomEvent*>(m_Ptr));
        m_Ptr = nullptr;
    }
}

void CustomEventData::Dispose()
{
    Release();
    // Comes after Release, so if destroying throws, the finaliser stays in force and can try
    // again.
    Tarvik::GC::SuppressFinalize(this);
}

void CustomEventData::Finalize()
{
    // The base finaliser has to run whether or not Release throws; a caught exception is passed on
    // afterwards.
    try
    {
        Release();
    }
    catch (...)
    {
        Tarvik::Object::Finalize();
        throw;
    }
    Tarvik::Object::Finalize();
}

bool CustomEventData::AddString(Tarvik::String* key, Tarvik::String* value)
{
    return s_AddString(AnalyticsHandle(this), AnalyticsHandle(key), AnalyticsHandle(value));
}
bool CustomEventData::AddInt32(Tarvik::String* key, int32_t value)
{
    return s_AddInt32(AnalyticsHandle(this), AnalyticsHandle(key), value);
}
bool CustomEventData::AddUInt32(Tarvik::String* key, uint32_t value)
{
    return s_AddUInt32(AnalyticsHandle(this), AnalyticsHandle(key), value);
}
bool CustomEventData::AddInt64(Tarvik::String* key, int64_t value)
{
    return s_AddInt64(AnalyticsHandle(this), AnalyticsHandle(key), value);
}
bool CustomEventData::AddUInt64(Tarvik::String* key, uint64_t value)
{
    return s_AddUInt64(AnalyticsHandle(this), AnalyticsHandle(key), value);
}
bool CustomEventData::AddBool(Tarvik::String* key, bool value)
{
    return s_AddBool(AnalyticsHandle(this), AnalyticsHandle(key), value);
}
bool CustomEventData::AddDouble(Tarvik::String* key, double value)
{
    return s_AddDouble(AnalyticsHandle(this), AnalyticsHandle(key), value);
}

bool CustomEventData::AddParameters(Tarvik::Dictionary<Tarvik::String*, Tarvik::Object*>* eventData)
{
    // SendEvent deals with a null dictionary itself, so this test serves direct callers.
    if (eventData == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    for (auto& entry : *eventData)
    {
        Tarvik::String* key = entry.key;
        // The order of the tests matters: null comes first because IsExactly dereferences the
        // value, and the general value-type test comes after the exact ones because it would also
        // match numbers and bool and send them as text. Narrow integers widen without loss: an
        // int8_t of -5 goes as Int32 -5, a uint16_t of 65535 as UInt32 65535.
        Tarvik::Object* value = entry.value;
        // The results are not consulted: a repeated key keeps its first value.
        if (value == nullptr)
            AddString(key, Tarvik::String::New(kNullValueText));
        else if (IsExactly<Tarvik::String>(value))
            AddString(key, static_cast<Tarvik::String*>(value));
        else if (IsExactly<char16_t>(value))
        {
            // A character travels as a string of one UTF-16 unit, so 'A' arrives as the text A and
            // not as 65.
            const char16_t unit = ValueOf<char16_t>(value);
            AddString(key, Tarvik::String::NewUtf16(&unit, 1));
        }
        else if (IsExactly<int8_t>(value))
            AddInt32(key, ValueOf<int8_t>(value));
        else if (IsExactly<uint8_t>(value))
            AddInt32(key, ValueOf<uint8_t>(value));
        else if (IsExactly<int16_t>(value))
            AddInt32(key, ValueOf<int16_t>(value));
        else if (IsExactly<uint16_t>(value))
            AddUInt32(key, ValueOf<uint16_t>(value));
        else if (IsExactly<int32_t>(value))
            AddInt32(key, ValueOf<int32_t>(value));
        else if (IsExactly<uint32_t>(value))
            AddUInt32(key, ValueOf<uint32_t>(value));
        else if (IsExactly<int64_t>(value))
            AddInt64(key, ValueOf<int64_t>(value));
        else if (IsExactly<uint64_t>(value))
            AddUInt64(key, ValueOf<uint64_t>(value));
        else if (IsExactly<bool>(value))
            AddBool(key, ValueOf<bool>(value));
        // Through the decimal type: a float's seven digits arrive as written (0.1, not 0.10000000149...).
        else if (IsExactly<float>(value))
            AddDouble(key, Tarvik::Decimal::ToDouble(Tarvik::Decimal::FromSingle(ValueOf<float>(value))));
        else if (IsExactly<double>(value))
            AddDouble(key, ValueOf<double>(value));
        else if (IsExactly<Tarvik::Decimal>(value))
            AddDouble(key, Tarvik::Decimal::ToDouble(ValueOf<Tarvik::Decimal>(value)));
        else if (value->GetClass()->IsValueType())
            AddString(key, value->ToString());
        else
        {
            // Left for reference types other than string; enums and other value types without a
            // branch of their own have already gone out as their ToString text.
            const std::string message = "Invalid type: " + std::string(value->GetClass()->FullName()) +
                                        " is not a supported analytics parameter type";
            Tarvik::Throw<Tarvik::ArgumentException>(message.c_str());
        }
    }
    return true;
}
} // namespace ZorvaEngine::Analytics

TARVIK_REGISTER(ZorvaEngine::Analytics::CustomEventData, ZorvaEngine::kZorvaAnalyticsModuleImage,
                "ZorvaEngine.Analytics", "CustomEventData")
{
    using ZorvaEngine::Analytics::CustomEventData;
    // The script name of this field is nativeEvent, so the text here, not the C++ name, is what
    // script-side lookups depend on.
    r.Field("nativeEvent", &CustomEventData::m_Ptr).Flags(Tarvik::FieldAttributes::Private);
    r.Method("Release", &CustomEventData::Release);
    r.Method("Dispose", &CustomEventData::Dispose);
    r.Method("AddString", &CustomEventData::AddString);
    r.Method("AddInt32", &CustomEventData::AddInt32);
    r.Method("AddUInt32", &CustomEventData::AddUInt32);
    r.Method("AddInt64", &CustomEventData::AddInt64);
    r.Method("AddUInt64", &CustomEventData::AddUInt64);
    r.Method("AddBool", &CustomEventData::AddBool);
    r.Method("AddDouble", &CustomEventData::AddDouble);
    r.Method("AddParameters", &CustomEventData::AddParameters);
}
