// Fuzzes texture assets the way the player takes them: the stored form is read as the loading thread reads
// it (the streamed pixels' request queued there), awoken, uploaded to the OpenGL ES device (Mesa), unloaded
// and destroyed. The first input byte chooses the route: the rest of the input as the stored form as it
// stands, or a valid texture of a chosen size and format written first and then patched with the rest of
// the input (so that the read goes past the header into the pixels). Bits 1 to 3 choose the class: 2D
// texture, cube map, cube-map array, volume or sparse texture. With bit 7 the pixels are streamed:
// the texture's stream path is pointed at a file holding the input's bytes, read through the asynchronous
// upload on the read thread, as the player reads resource files. An empty corpus is seeded with the stored
// forms of 2D textures loaded from the sample content's images.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/CubemapArray.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/FastBinaryRead.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzTextures.h"

namespace
{
enum FuzzedKind
{
    kKind2D,
    kKindCube,
    kKindCubeArray,
    kKind3D,
    kKindSparse,
};

FuzzedKind KindOf(uint8_t options)
{
    const uint32_t kind = (options >> 1) & 7u;
    return kind <= kKindSparse ? FuzzedKind(kind) : kKind2D;
}

const RuntimeType* TypeOfKind(FuzzedKind kind)
{
    switch (kind)
    {
    case kKindCube:
        return TypeOf<Cubemap>();
    case kKindCubeArray:
        return TypeOf<CubemapArray>();
    case kKind3D:
        return TypeOf<Texture3D>();
    case kKindSparse:
        return TypeOf<SparseTexture>();
    default:
        return TypeOf<Texture2D>();
    }
}

// A texture of the kind made from code with sizes and formats from the input.
Texture* MakeValidTexture(FuzzedKind kind, const uint8_t* data, size_t size)
{
    static const int32_t kFormats[] = {4, 5, 3, 1, 10, 12, 34, 47, 13, 7};
    static const uint32_t kGraphicsFormats[] = {kFormatRGBA8_UNorm,   kFormatRGBA8_SRGB, kFormatR8_UNorm,
                                                kFormatRGBA16_SFloat, kFormatR32_SFloat, kFormatRGB_ETC_UNorm};
    auto byte = [&](size_t i) { return i < size ? data[i] : uint8_t(0); };
    const int32_t width = 1 + byte(0) % 40, height = 1 + byte(1) % 40;
    const bool mips = (byte(3) & 1) != 0;
    const uint32_t graphicsFormat = kGraphicsFormats[byte(2) % 6];
    switch (kind)
    {
    case kKindCube:
    {
        Cubemap* cube = CreateObjectFromCode<Cubemap>();
        cube->SetIsReadable((byte(3) & 2) != 0);
        cube->InitCubemap(width, width, graphicsFormat, mips ? Texture2D::kMipmapFlag : 0, -1, nullptr);
        return cube;
    }
    case kKindCubeArray:
    {
        CubemapArray* array = CreateObjectFromCode<CubemapArray>();
        array->SetIsReadable((byte(3) & 2) != 0);
        array->InitCubemapArray(width % 16 + 1, width % 16 + 1, 1 + byte(1) % 3, graphicsFormat, mips);
        return array;
    }
    case kKind3D:
    {
        Texture3D* volume = CreateObjectFromCode<Texture3D>();
        volume->SetIsReadable((byte(3) & 2) != 0);
        volume->InitTexture3D(width % 16 + 1, height % 16 + 1, 1 + byte(4) % 8, graphicsFormat, mips);
        return volume;
    }
    case kKindSparse:
        return CreateObjectFromCode<SparseTexture>();
    default:
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        texture->InitTexture(width, height, kFormats[byte(2) % 10], mips ? Texture2D::kMipmapFlag : 0);
        texture->SetIsReadable((byte(3) & 2) != 0);
        return texture;
    }
    }
}

// A valid stored texture: size, format, mip maps and readability from the input's first bytes.
dynamic_array<uint8_t> WriteValidTexture(FuzzedKind kind, const uint8_t* data, size_t size)
{
    Texture* texture = MakeValidTexture(kind, data, size);
    if (texture == nullptr)
        return dynamic_array<uint8_t>();
    dynamic_array<uint8_t> bytes = fuzztexture::WriteStoredForm(*texture);
    DestroyObjectHighLevel(texture);
    return bytes;
}

// The sample images loaded as a script loads them, into textures of RGBA32 with mip maps and of RGB24 without,
// stored as they stand.
void WriteSeeds(const std::string& folder)
{
    for (const char* image : {"ui/Gem.png", "ui/Leaf.png", "ZorvaSplash-cube.png"})
    {
        const std::string png = fuzzcorpus::SourceFile(std::string("content/player/") + image);
        for (const bool mips : {true, false})
        {
            Texture2D* texture = CreateObjectFromCode<Texture2D>();
            texture->InitTexture(4, 4, mips ? 4 : 3, mips ? Texture2D::kMipmapFlag : 0);
            texture->SetIsReadable(true);
            if (LoadImageIntoTexture(*texture, png.data(), png.size(), false))
            {
                const dynamic_array<uint8_t> stored = fuzztexture::WriteStoredForm(*texture);
                std::string name(image);
                name = name.substr(name.rfind('/') + 1) + (mips ? "-rgba32-mips" : "-rgb24");
                fuzzcorpus::WriteSeed(folder, name, std::string(1, '\0') + std::string(stored.begin(), stored.end()));
            }
            DestroyObjectHighLevel(texture);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (fuzztexture::Ready())
        fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string streamPath = "/tmp/zorva-fuzz-texture-" + std::to_string(getpid()) + ".resS";
    if (!fuzztexture::Ready() || size == 0)
        return 0;
    const uint8_t options = data[0];
    const FuzzedKind kind = KindOf(options);
    ++data;
    --size;
    dynamic_array<uint8_t> stored;
    if ((options & 1) != 0)
    {
        stored = WriteValidTexture(kind, data, size);
        // Patches: pairs of (offset, value) over the valid form.
        for (size_t i = 4; i + 1 < size && !stored.empty(); i += 2)
            stored[data[i] % stored.size()] ^= data[i + 1];
    }
    else
        stored.assign(data, data + size);
    // A cube map's stored form begins as a 2D texture's.
    if ((kind == kKind2D || kind == kKindCube) && !fuzztexture::LayoutFitsTheFuzzer(stored))
        return 0;

    Texture* texture = static_cast<Texture*>(
        Object::Produce(TypeOfKind(kind), TypeOfKind(kind), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return 0;
    {
        MemoryCacheReader cache(stored);
        FastBinaryRead read;
        read.GetCachedReader().InitRead(cache, 0, stored.size());
        texture->TransferFastBinaryRead(read);
    }
    if ((options & 0x80) != 0)
    {
        // The streamed pixels come from a file of the input's bytes; the stored offset and size stand.
        WriteBytesToFile(data, size, streamPath.c_str());
        texture->GetStreamData().path = streamPath.c_str();
    }
    else
        texture->GetStreamData().path.clear();
    texture->PostRead();
    texture->AwakeFromLoad(kDidLoadFromDisk);
    texture->AsyncUploadFromStreamData();
    texture->UploadToGfxDevice();
    texture->UnloadFromGfxDevice(true);
    DestroyObjectHighLevel(texture);
    // The next input rewrites the file: the read thread lets its handle go, as for an unloaded bundle.
    if ((options & 0x80) != 0)
        GetAsyncUploadManager().CloseFile(streamPath.c_str());
    return 0;
}
