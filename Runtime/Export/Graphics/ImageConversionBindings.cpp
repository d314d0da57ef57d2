/*
 * Passes the bytes of a script array to LoadImageIntoTexture once the script object is known to
 * have a Texture2D behind it.
 */
#include "Runtime/Export/Graphics/ImageConversionBindings.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

bool ImageConversion_CUSTOM_LoadImage(ScriptingObjectPtr texture, ScriptingArrayPtr data, bool markNonReadable)
{
    // The dynamic_cast also gives null for an object of another class, which then raises the same
    // exception as a null texture.
    Texture2D* native = texture == nullptr
                            ? nullptr
                            : dynamic_cast<Texture2D*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(texture)));
    if (native == nullptr)
        RaiseScriptingException(ScriptingArgumentNullExceptionNew("tex"));
    const int length = ScriptingArrayLength(data);
    // An empty array has no element 0 to address, so it is passed as a null pointer with size 0.
    const void* bytes = length > 0 ? ScriptingArrayElementPtr(data, 1, 0) : nullptr;
    return LoadImageIntoTexture(*native, bytes, size_t(length > 0 ? length : 0), markNonReadable);
}
