// Fuzzes the region copy as scripts reach it through Graphics.CopyTexture: two readable textures of input-chosen
// sizes, formats and mip flags (a 2D texture, a cube or a 2D array each), filled from the input, then a run of
// region copies with input-chosen elements, mips, corners and sizes (negative and near the largest integer
// included) through the internal call's native end, on Mesa's headless OpenGL ES device. Every processor block is
// exactly as large as its layout, so a copy that writes outside a level is caught. The internal call
// forwards its twelve arguments unchanged, so the copy is called directly. An empty corpus is seeded with copies
// of the sample splash picture as a script makes them: regions into an atlas and its mips, a cube face into an
// array layer, a texture onto itself.
#include "Runtime/Graphics/CopyTexture.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzGLESDevice.h"
#include "Tests/Fuzz/FuzzPicture.h"
#include "Tools/DataWriters/EngineBringUp.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
// Uncompressed formats of several texel sizes and two block formats.
const int32_t kFormats[] = {4, 3, 5, 1, 7, 13, 34, 10};

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    int32_t Int()
    {
        // Small values mostly; now and then the edges of the range.
        switch (Byte() % 8)
        {
        case 0:
            return -int32_t(Byte());
        case 1:
            return INT_MAX - int32_t(Byte());
        case 2:
            return INT_MIN + int32_t(Byte());
        default:
            return int32_t(Byte() % 80);
        }
    }
};

Texture* MakeTexture(Reader& in, std::vector<Object*>& made)
{
    const int32_t kind = in.Byte() % 3;
    const int32_t width = 1 + in.Byte() % 64, height = 1 + in.Byte() % 64;
    const int32_t format = kFormats[in.Byte() % (sizeof(kFormats) / sizeof(kFormats[0]))];
    const bool mips = (in.Byte() & 1) != 0;
    if (kind == 2)
    {
        Texture2DArray* array = CreateObjectFromCode<Texture2DArray>();
        made.push_back(array);
        const uint32_t graphicsFormat = TextureFormatToGraphicsFormat(TextureFormat(format), false);
        if (!array->InitTexture(width, height, 1 + in.Byte() % 4, graphicsFormat, mips))
            return nullptr;
        for (uint32_t b = 0; b < array->GetDataSize(); ++b)
            array->GetPixelData()[b] = uint8_t(in.Byte() ^ uint8_t(b));
        array->Apply(false);
        return array;
    }
    const int32_t flags = mips ? Texture2D::kMipmapFlag : 0;
    Texture2D* texture = nullptr;
    if (kind == 1)
    {
        Cubemap* cube = CreateObjectFromCode<Cubemap>();
        made.push_back(cube);
        cube->SetIsReadable(true);
        if (!cube->InitCubemap(width, width, TextureFormatToGraphicsFormat(TextureFormat(format), false), flags, -1,
                               nullptr))
            return nullptr;
        texture = cube;
    }
    else
    {
        texture = CreateObjectFromCode<Texture2D>();
        made.push_back(texture);
        texture->SetIsReadable(true);
        if (!texture->InitTexture(width, height, format, flags))
            return nullptr;
    }
    if (SharedTextureData* pixels = texture->GetWritableTextureData(); pixels != nullptr && pixels->HasData())
        for (uint64_t b = 0; b < pixels->GetBufferSize(); ++b)
            pixels->GetData()[b] = uint8_t(in.Byte() ^ uint8_t(b));
    texture->Apply(false, false);
    return texture;
}

// The bytes that make MakeTexture build a texture of this kind (0 2D, 1 cube, 2 array), size, format (an index
// of kFormats), mip flag and layer count, its pixels the picture's from the first byte on.
std::string TextureBytes(int kind, int width, int height, int formatIndex, bool mips, int layers,
                         const std::vector<uint8_t>& picture)
{
    std::string bytes = {char(kind), char(width - 1), char(height - 1), char(formatIndex), char(mips)};
    if (kind == 2)
        bytes += char(layers - 1);
    // The pixel bytes the texture takes, from one made on the header alone (the rest reads as zeros).
    std::vector<Object*> made;
    Reader probe{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    uint64_t size = 0;
    if (Texture* texture = MakeTexture(probe, made))
    {
        if (kind == 2)
            size = static_cast<Texture2DArray*>(texture)->GetDataSize();
        else if (SharedTextureData* pixels = static_cast<Texture2D*>(texture)->GetWritableTextureData())
            size = pixels->HasData() ? pixels->GetBufferSize() : 0;
    }
    for (Object* object : made)
        DeleteObjectAndUnregister(object);
    for (uint64_t b = 0; b < size; ++b)
        bytes += char((b < picture.size() ? picture[b] : 0) ^ uint8_t(b));
    return bytes;
}

// A region copy's ten values, each small and positive.
std::string CopyBytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes += {3, char(value)};
    return bytes;
}

void WriteSeeds(const std::string& folder)
{
    const std::vector<uint8_t> picture = fuzzpicture::SplashCorner(128, 128);
    if (picture.empty())
        return;
    // The picture's first 64 rows of 128 pixels make 64 x 64 textures of other row orders; any order is a picture.
    const std::string atlas =
        TextureBytes(0, 64, 64, 0, false, 1, picture) + char(1) + TextureBytes(0, 64, 64, 0, true, 1, picture) +
        char(2) + CopyBytes({0, 0, 0, 0, 32, 32, 0, 0, 16, 16}) + CopyBytes({0, 0, 32, 32, 32, 32, 0, 1, 0, 0}) +
        CopyBytes({0, 0, 0, 0, 64, 64, 0, 0, 0, 0});
    fuzzcorpus::WriteSeed(folder, "atlas-regions", atlas);
    const std::string faces = TextureBytes(1, 32, 32, 0, false, 1, picture) + char(1) +
                              TextureBytes(2, 32, 32, 0, true, 4, picture) + char(1) +
                              CopyBytes({3, 0, 0, 0, 32, 32, 2, 0, 0, 0}) + CopyBytes({5, 0, 8, 8, 16, 16, 1, 1, 0, 0});
    fuzzcorpus::WriteSeed(folder, "cube-face-to-layer", faces);
    const std::string self = TextureBytes(0, 48, 40, 4, true, 1, picture) + char(0) + char(1) +
                             CopyBytes({0, 0, 0, 0, 24, 20, 0, 0, 24, 20}) +
                             CopyBytes({0, 1, 0, 0, 12, 10, 0, 2, 0, 0});
    fuzzcorpus::WriteSeed(folder, "onto-itself", self);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    if (fuzzdevice::StartGLESDevice() == nullptr)
        std::abort();
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    std::vector<Object*> made;
    Texture* source = MakeTexture(in, made);
    Texture* destination = (in.Byte() & 7) == 0 ? source : MakeTexture(in, made);
    const int copies = 1 + in.Byte() % 8;
    for (int i = 0; i < copies && source != nullptr && destination != nullptr; ++i)
    {
        const int32_t sourceElement = in.Int() % 8, sourceMip = in.Int() % 10;
        const int32_t x = in.Int(), y = in.Int(), width = in.Int(), height = in.Int();
        const int32_t destinationElement = in.Int() % 8, destinationMip = in.Int() % 10;
        const int32_t dx = in.Int(), dy = in.Int();
        CopyTexture(source, sourceElement, sourceMip, x, y, width, height, destination, destinationElement,
                    destinationMip, dx, dy);
    }
    for (Object* object : made)
        DeleteObjectAndUnregister(object);
    return 0;
}
