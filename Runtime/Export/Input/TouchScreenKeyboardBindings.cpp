/*
 * Connects script keyboard objects to the one on-screen keyboard the shell runs. The constructor
 * helper copies the script's settings into a native object, opens the shell's keyboard with them
 * and then queues the request to show it. Instance calls first check that the script object still
 * has its native object, yet the text, active state and status they report come from the shell, so
 * all script keyboards see the same values. Only the character limit is written to both places.
 * Destroying the native object frees memory and sends nothing to the shell.
 */
#include "Runtime/Export/Input/TouchScreenKeyboardBindings.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/FeatureUsageFlags.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Export/ShellEvents.h"
#include "Runtime/Misc/PlatformShell.h"

namespace
{
// The body runs only for a script keyboard that still owns its native object; the check comes before any
// argument is converted.
template <class Result = void, class Body> Result WithKeyboard(ScriptingObjectPtr self_, Body&& body)
{
    // A failed check returns Result(), which is null, false or 0 depending on the call, or nothing
    // for void. Calls that return a value must name the type explicitly, because Result defaults
    // to void.
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> Result
        {
            ScriptingReferenceSlot self(self_);
            // Sets the exception itself when there is no native object, so the branch below only
            // has to leave.
            TouchScreenKeyboardObject* keyboard = CheckedNativeRecord<TouchScreenKeyboardObject>(self, exception);
            if (keyboard == nullptr)
                return Result();
            return body(*keyboard);
        });
}
} // namespace

void* TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper(TouchScreenKeyboardArguments* arguments,
                                                                               ScriptingStringPtr text_,
                                                                               ScriptingStringPtr textPlaceholder_)
{
    ScriptingStringArgument text(text_);
    ScriptingStringArgument placeholder(textPlaceholder_);
    // The caller receives ownership. The object must later go to Internal_Destroy, which releases
    // it under the same memory label.
    TouchScreenKeyboardObject* keyboard = ZORVA_NEW_ALIGNED(TouchScreenKeyboardObject, kMemDefault, 8)();
    keyboard->keyboardType = arguments->keyboardType;
    // The object keeps its own UTF-8 copy of the placeholder. The initial text is not stored; it
    // is only handed to the shell below.
    keyboard->placeholder = placeholder.ToUtf8();
    // The script record holds its flags as 32-bit integers, so any nonzero value counts as true: 2
    // and -1 both become true.
    keyboard->autocorrection = arguments->autocorrection != 0;
    keyboard->multiline = arguments->multiline != 0;
    keyboard->secure = arguments->secure != 0;
    keyboard->alert = arguments->alert != 0;
    keyboard->characterLimit = arguments->characterLimit;
    // Opening comes before the show request is queued, so the settings and text are already with
    // the shell when it handles that request.
    ShellOpenKeyboard(static_cast<uint32_t>(keyboard->keyboardType), keyboard->autocorrection, keyboard->multiline,
                      keyboard->secure, keyboard->alert, text.ToUtf8().c_str(), keyboard->placeholder.c_str(),
                      keyboard->characterLimit);
    // Records that the keyboard feature was used; nothing in this function clears it again.
    GetFeatureUsageFlags().keyboardUsed = true;
    // The shell shows it at the start of its next repaint.
    QueueShellRequest(kShellRequestShowKeyboard);
    return keyboard;
}

void TouchScreenKeyboard_CUSTOM_Internal_Destroy(void* pointer)
{
    // A null pointer is accepted and ignored, so a script object that never got a native one can
    // still be destroyed.
    if (pointer == nullptr)
        return;
    ZORVA_DELETE(static_cast<TouchScreenKeyboardObject*>(pointer), kMemDefault);
}

ScriptingStringPtr TouchScreenKeyboard_CUSTOM_get_text(ScriptingObjectPtr self)
{
    // The keyboard parameter is unnamed because the object serves only as proof of validity; the
    // text itself lives in the shell.
    return WithKeyboard<ScriptingStringPtr>(self, [](TouchScreenKeyboardObject&)
                                            { return ScriptingStringResult(ShellKeyboardText()); });
}

void TouchScreenKeyboard_CUSTOM_set_text(ScriptingObjectPtr self, ScriptingStringPtr value_)
{
    WithKeyboard(self,
                 [&](TouchScreenKeyboardObject&)
                 {
                     // Converted inside the body, so a call on a dead keyboard stops before the
                     // string is touched.
                     ScriptingStringArgument value(value_);
                     ShellSetKeyboardText(value.ToUtf8().c_str());
                 });
}

void TouchScreenKeyboard_CUSTOM_set_hideInput(bool value)
{
    // Static, with no object to check: the setting applies to the shell's keyboard whichever
    // script object is in use.
    ShellSetKeyboardInputHidden(value);
}

bool TouchScreenKeyboard_CUSTOM_get_active(ScriptingObjectPtr self)
{
    return WithKeyboard<bool>(self, [](TouchScreenKeyboardObject&) { return ShellKeyboardActive(); });
}

void TouchScreenKeyboard_CUSTOM_set_active(ScriptingObjectPtr self, bool value)
{
    // The two directions are not mirror calls: true shows the keyboard, false makes it lose focus.
    WithKeyboard(self,
                 [&](TouchScreenKeyboardObject&)
                 {
                     if (value)
                         ShellShowKeyboard();
                     else
                         ShellKeyboardLoseFocus();
                 });
}

int32_t TouchScreenKeyboard_CUSTOM_get_status(ScriptingObjectPtr self)
{
    return WithKeyboard<int32_t>(self, [](TouchScreenKeyboardObject&) { return ShellKeyboardStatus(); });
}

void TouchScreenKeyboard_CUSTOM_set_characterLimit(ScriptingObjectPtr self, int32_t value)
{
    WithKeyboard(self,
                 [&](TouchScreenKeyboardObject& keyboard)
                 {
                     // The object's copy and the shell's limit are updated together; changing just
                     // one would let them disagree.
                     keyboard.characterLimit = value;
                     ShellSetKeyboardCharacterLimit(value);
                 });
}

void TouchScreenKeyboard_CUSTOM_GetSelection(int32_t* start, int32_t* length)
{
    // Start and length are filled in by reference, so both pointers must be valid.
    ShellKeyboardSelection(*start, *length);
}

void TouchScreenKeyboard_CUSTOM_SetSelection(int32_t start, int32_t length)
{
    ShellSetKeyboardSelection(start, length);
}

// The first entry repeats the class name because the method's own name starts with it; the
// header's long function names follow the same pattern.
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TouchScreenKeyboard, TouchScreenKeyboard_InternalConstructorHelper)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TouchScreenKeyboard, Internal_Destroy)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TouchScreenKeyboard, get_text)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TouchScreenKeyboard, set_text)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TouchScreenKeyboard, set_hideInput)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TouchScreenKeyboard, get_active)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TouchScreenKeyboard, set_active)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TouchScreenKeyboard, get_status)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TouchScreenKeyboard, set_characterLimit)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TouchScreenKeyboard, GetSelection)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TouchScreenKeyboard, SetSelection)
