#pragma once
// ZorvaEngine.ImageConversion: the image-conversion module's decoder. The engine decodes PNG or JPEG bytes
// into the texture and answers whether it could; a null texture raises System.ArgumentNullException ("tex").

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
constexpr const char* kImageConversionModuleImage = "ZorvaEngine.ImageConversionModule.dll";

class Texture2D;

class ImageConversion final : public Tarvik::Object
{
    TARVIK_CLASS(ImageConversion, Tarvik::Object)

public:
    static bool LoadImage(Texture2D* tex, Tarvik::Array<uint8_t>* data, bool markNonReadable);
    static bool LoadImage(Texture2D* tex, Tarvik::Array<uint8_t>* data) { return LoadImage(tex, data, false); }
};
} // namespace ZorvaEngine
