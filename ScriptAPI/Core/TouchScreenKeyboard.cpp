/*
 * Puts the on-screen keyboard in reach of scripts as a thin layer over the engine's internal
 * calls. The constructor packs its options into a record and keeps the returned pointer in m_Ptr;
 * both OpenKeyboard overloads end in that constructor, and Destroy or Finalize gives the pointer
 * back. Text, active, status and character limit calls pass the script object along, while
 * hideInput and the raw selection calls pass none. set_selection checks its range against the
 * current text before the engine sees it.
 */
#include "ScriptAPI/Core/TouchScreenKeyboard.h"

#include "Runtime/Export/Input/TouchScreenKeyboardBindings.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

// The constructor casts one record to the other, so both must have the same layout: six 32-bit
// fields, 24 bytes. Only the size is compared here; the field order has to be kept equal by hand.
static_assert(sizeof(ZorvaEngine::TouchScreenKeyboard_InternalConstructorHelperArguments) ==
                  sizeof(TouchScreenKeyboardArguments),
              "the script's argument record is the engine's");

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
// The template argument gives the C++ signature and the string the script signature, and the two
// must describe the same call. An & in the string marks an argument passed by address.
InternalCall<TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper_Function>
    s_Construct("ZorvaEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(ZorvaEngine."
                "TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,System.String)");
InternalCall<TouchScreenKeyboard_Internal_Destroy_Function>
    s_Destroy("ZorvaEngine.TouchScreenKeyboard::Internal_Destroy(System.IntPtr)");
// For an instance member the string lists only the declared parameters, yet the call takes the
// script object first: get_text() is called with one argument, set_text(System.String) with two.
InternalCall<TouchScreenKeyboard_get_text_Function> s_KeyboardGetText("ZorvaEngine.TouchScreenKeyboard::get_text()");
InternalCall<TouchScreenKeyboard_set_text_Function>
    s_SetText("ZorvaEngine.TouchScreenKeyboard::set_text(System.String)");
InternalCall<TouchScreenKeyboard_set_hideInput_Function>
    s_SetHideInput("ZorvaEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)");
InternalCall<TouchScreenKeyboard_get_active_Function> s_GetActive("ZorvaEngine.TouchScreenKeyboard::get_active()");
InternalCall<TouchScreenKeyboard_set_active_Function>
    s_SetActive("ZorvaEngine.TouchScreenKeyboard::set_active(System.Boolean)");
InternalCall<TouchScreenKeyboard_get_status_Function> s_GetStatus("ZorvaEngine.TouchScreenKeyboard::get_status()");
InternalCall<TouchScreenKeyboard_set_characterLimit_Function>
    s_SetCharacterLimit("ZorvaEngine.TouchScreenKeyboard::set_characterLimit(System.Int32)");
InternalCall<TouchScreenKeyboard_GetSelection_Function>
    s_GetSelection("ZorvaEngine.TouchScreenKeyboard::GetSelection(System.Int32&,System.Int32&)");
InternalCall<TouchScreenKeyboard_SetSelection_Function>
    s_SetSelection("ZorvaEngine.TouchScreenKeyboard::SetSelection(System.Int32,System.Int32)");

int32_t Flag(bool value)
{
    return value ? 1 : 0;
}
} // namespace

TouchScreenKeyboard::TouchScreenKeyboard(Tarvik::String* text, TouchScreenKeyboardType keyboardType,
                                         bool autocorrection, bool multiline, bool secure, bool alert,
                                         Tarvik::String* textPlaceholder, int32_t characterLimit)
{
    // The fields have no defaults, so all six are assigned before the call; a field added to the
    // record needs a line here too.
    TouchScreenKeyboard_InternalConstructorHelperArguments arguments;
    arguments.keyboardType = static_cast<int32_t>(keyboardType);
    arguments.autocorrection = Flag(autocorrection);
    arguments.multiline = Flag(multiline);
    arguments.secure = Flag(secure);
    arguments.alert = Flag(alert);
    arguments.characterLimit = characterLimit;
    // m_Ptr is null until the call returns, so if the engine raises here, Destroy finds nothing to
    // free. The record is on the stack, and its address is good only until the constructor ends.
    m_Ptr = s_Construct(reinterpret_cast<TouchScreenKeyboardArguments*>(&arguments), ToScriptingObject(text),
                        ToScriptingObject(textPlaceholder));
}

TouchScreenKeyboard* TouchScreenKeyboard::OpenKeyboard(Tarvik::String* text, TouchScreenKeyboardType keyboardType,
                                                       bool autocorrection, bool multiline, bool secure, bool alert,
                                                       Tarvik::String* textPlaceholder, int32_t characterLimit)
{
    return Tarvik::New<TouchScreenKeyboard>(text, keyboardType, autocorrection, multiline, secure, alert,
                                            textPlaceholder, characterLimit);
}

TouchScreenKeyboard* TouchScreenKeyboard::OpenKeyboard(Tarvik::String* text, TouchScreenKeyboardType keyboardType,
                                                       bool autocorrection, bool multiline, bool secure)
{
    // Goes through the longer overload, so the object is created in one place.
    return OpenKeyboard(text, keyboardType, autocorrection, multiline, secure, false, Tarvik::String::New(""), 0);
}

void TouchScreenKeyboard::Destroy()
{
    // A non-null m_Ptr marks an engine object still to be freed. Clearing it after the free keeps
    // a second Destroy or a later Finalize from freeing the same address twice.
    if (m_Ptr != nullptr)
    {
        s_Destroy(m_Ptr);
        m_Ptr = nullptr;
    }
    // Not reached when the free raises: m_Ptr then stays set and the finalizer stays in place.
    Tarvik::GC::SuppressFinalize(this);
}

void TouchScreenKeyboard::Finalize()
{
    // C++ has no finally, so the base finalizer is called on both paths: in the handler before the
    // rethrow, or after the block when Destroy returned normally.
    try
    {
        Destroy();
    }
    catch (...)
    {
        Tarvik::Object::Finalize();
        throw;
    }
    Tarvik::Object::Finalize();
}

bool TouchScreenKeyboard::get_keyboardSupported()
{
    // Compares raw platform numbers: 8 or 32 gives true, while 9, like any number not listed,
    // gives false.
    switch (Application::get_platform())
    {
    case 8:
    case 11:
    case 18:
    case 19:
    case 20:
    case 31:
    case 32:
        return true;
    default:
        return false;
    }
}

void TouchScreenKeyboard::set_hideInput(bool value)
{
    s_SetHideInput(value);
}

Tarvik::String* TouchScreenKeyboard::get_text()
{
    return FromScriptingObject<Tarvik::String>(s_KeyboardGetText(ToScriptingObject(this)));
}

void TouchScreenKeyboard::set_text(Tarvik::String* value)
{
    s_SetText(ToScriptingObject(this), ToScriptingObject(value));
}

bool TouchScreenKeyboard::get_active()
{
    return s_GetActive(ToScriptingObject(this));
}

void TouchScreenKeyboard::set_active(bool value)
{
    s_SetActive(ToScriptingObject(this), value);
}

int32_t TouchScreenKeyboard::get_status()
{
    return s_GetStatus(ToScriptingObject(this));
}

void TouchScreenKeyboard::set_characterLimit(int32_t value)
{
    s_SetCharacterLimit(ToScriptingObject(this), value);
}

SelectionRange TouchScreenKeyboard::get_selection()
{
    // Both fields start at 0 because the defaulted constructor would leave them unset. The engine
    // writes its answer through the two addresses.
    SelectionRange range(0, 0);
    s_GetSelection(&range.start, &range.length);
    return range;
}

void TouchScreenKeyboard::set_selection(SelectionRange value)
{
    // The limit is the text at this moment; null text counts as length 0, so only start 0 with
    // length 0 passes then. With five characters, start 3 and length 2 reach 5 and are accepted,
    // start 3 and length 3 reach 6 and raise, and start 5 with length 0 is an empty selection at
    // the end.
    Tarvik::String* text = get_text();
    const int32_t length = text != nullptr ? text->Length() : 0;
    // Compared in 64 bits: a start and length that overflow together are outside the text too.
    if (value.start < 0 || value.length < 0 ||
        static_cast<int64_t>(value.start) + static_cast<int64_t>(value.length) > length)
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>("selection", "Selection is out of range.");
    s_SetSelection(value.start, value.length);
}
} // namespace ZorvaEngine

TARVIK_REGISTER_ENUM(ZorvaEngine::TouchScreenKeyboardType, ZorvaEngine::kCoreModuleImage, "ZorvaEngine",
                     "TouchScreenKeyboardType");

TARVIK_REGISTER(ZorvaEngine::SelectionRange, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "SelectionRange")
{
    using ZorvaEngine::SelectionRange;
    r.Field("start", &SelectionRange::start);
    r.Field("length", &SelectionRange::length);
}

TARVIK_REGISTER(ZorvaEngine::TouchScreenKeyboard_InternalConstructorHelperArguments, ZorvaEngine::kCoreModuleImage,
                "ZorvaEngine", "TouchScreenKeyboard_InternalConstructorHelperArguments")
{
    using Arguments = ZorvaEngine::TouchScreenKeyboard_InternalConstructorHelperArguments;
    r.Field("keyboardType", &Arguments::keyboardType);
    r.Field("autocorrection", &Arguments::autocorrection);
    r.Field("multiline", &Arguments::multiline);
    r.Field("secure", &Arguments::secure);
    r.Field("alert", &Arguments::alert);
    r.Field("characterLimit", &Arguments::characterLimit);
}

TARVIK_REGISTER(ZorvaEngine::TouchScreenKeyboard, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "TouchScreenKeyboard")
{
    using ZorvaEngine::TouchScreenKeyboard;
    using ZorvaEngine::TouchScreenKeyboardType;
    // The member is public in C++, so the flag is what marks it private for scripts.
    r.Field("m_Ptr", &TouchScreenKeyboard::m_Ptr).Flags(Tarvik::FieldAttributes::Private);
    r.Field("canGetSelection", &TouchScreenKeyboard::canGetSelection).Flags(Tarvik::FieldAttributes::Private);
    r.Field("canSetSelection", &TouchScreenKeyboard::canSetSelection).Flags(Tarvik::FieldAttributes::Private);
    r.Constructor<Tarvik::String*, TouchScreenKeyboardType, bool, bool, bool, bool, Tarvik::String*, int32_t>();
    // The name is overloaded, so its bare address would be ambiguous. The cast picks one overload
    // by its full parameter list: eight parameters here, five in the next entry.
    r.Method("OpenKeyboard",
             static_cast<TouchScreenKeyboard* (*)(Tarvik::String*, TouchScreenKeyboardType, bool, bool, bool, bool,
                                                  Tarvik::String*, int32_t)>(&TouchScreenKeyboard::OpenKeyboard));
    r.Method("OpenKeyboard",
             static_cast<TouchScreenKeyboard* (*)(Tarvik::String*, TouchScreenKeyboardType, bool, bool, bool)>(
                 &TouchScreenKeyboard::OpenKeyboard));
    r.Method("Destroy", &TouchScreenKeyboard::Destroy);
    r.Method("get_keyboardSupported", &TouchScreenKeyboard::get_keyboardSupported);
    r.Method("get_inPlaceEditing", &TouchScreenKeyboard::get_inPlaceEditing);
    r.Method("set_hideInput", &TouchScreenKeyboard::set_hideInput);
    r.Method("get_text", &TouchScreenKeyboard::get_text);
    r.Method("set_text", &TouchScreenKeyboard::set_text);
    r.Method("get_active", &TouchScreenKeyboard::get_active);
    r.Method("set_active", &TouchScreenKeyboard::set_active);
    r.Method("get_status", &TouchScreenKeyboard::get_status);
    r.Method("set_characterLimit", &TouchScreenKeyboard::set_characterLimit);
    r.Method("get_canGetSelection", &TouchScreenKeyboard::get_canGetSelection);
    r.Method("get_canSetSelection", &TouchScreenKeyboard::get_canSetSelection);
    r.Method("get_selection", &TouchScreenKeyboard::get_selection);
    r.Method("set_selection", &TouchScreenKeyboard::set_selection);
}
