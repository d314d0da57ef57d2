#pragma once
// Native end of the internal call "ZorvaEngine.ImageConversion::LoadImage".

#include "Runtime/Scripting/ScriptingTypes.h"

typedef bool ImageConversion_LoadImage_Function(ScriptingObjectPtr texture, ScriptingArrayPtr data,
                                                bool markNonReadable);

// A missing texture raises System.ArgumentNullException naming "tex"; the array's bytes go to
// LoadImageIntoTexture.
ImageConversion_LoadImage_Function ImageConversion_CUSTOM_LoadImage;
