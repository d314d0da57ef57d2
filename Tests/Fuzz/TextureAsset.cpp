// Fuzzes 2D texture assets the way the player takes them: the stored form is read as the loading thread
// reads it (the streamed pixels' request queued there), awoken, uploaded to the OpenGL ES device (Mesa),
// unloaded and destroyed. The first input byte chooses the route: the rest of the input as the stored form
// as it stands, or a valid texture of a chosen size and format written first and then patched with the rest
// of the input (so that the read goes past the header into the pixels). With bit 7 the pixels are streamed:
// the texture's stream path is pointed at a file holding the input's bytes, read through the asynchronous
// upload on the read thread, as the player reads resource files.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/FastBinaryRead.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzGLESDevice.h"
#include "Tests/Support/EngineBringUp.h"

namespace
{
bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// A valid stored texture: size, format, mip maps and readability from the input's first bytes.
// A stored layout may ask for up to 4 GiB of pixels without storing them, which a player allocates, converts
// and uploads as asked (the tests check the limits); beyond 4 MiB that takes the fuzzer seconds an input, so
// such inputs are skipped.
bool LayoutFitsTheFuzzer(const dynamic_array<uint8_t>& stored)
{
    auto word = [&](size_t at, int32_t& value)
    {
        if (at + 4 > stored.size())
            return false;
        std::memcpy(&value, &stored[at], 4);
        return true;
    };
    int32_t nameLength = 0, width = 0, height = 0, imageSize = 0, imageCount = 0;
    if (!word(0, nameLength) || nameLength < 0)
        return true;
    // The name, the fallback format and the downscale flag come first; the image count follows the width by 28.
    const size_t at = ((4 + size_t(nameLength) + 3) & ~size_t(3)) + 8;
    if (!word(at, width) || !word(at + 4, height) || !word(at + 8, imageSize) || !word(at + 28, imageCount))
        return true;
    // Crunched sizes say nothing of the pixels an upload decodes: the side lengths bound those.
    return uint64_t(std::max(imageSize, 0)) * uint64_t(std::max(imageCount, 0)) <= (uint64_t(4) << 20) &&
           uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0)) <= (uint64_t(1) << 20);
}

dynamic_array<uint8_t> WriteValidTexture(const uint8_t* data, size_t size)
{
    static const int32_t kFormats[] = {4, 5, 3, 1, 10, 12, 34, 47, 13, 7};
    auto byte = [&](size_t i) { return i < size ? data[i] : uint8_t(0); };
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    dynamic_array<uint8_t> bytes;
    if (texture == nullptr)
        return bytes;
    const int32_t width = 1 + byte(0) % 40, height = 1 + byte(1) % 40;
    texture->InitTexture(width, height, kFormats[byte(2) % 10], (byte(3) & 1) != 0 ? Texture2D::kMipmapFlag : 0);
    texture->SetIsReadable((byte(3) & 2) != 0);
    MemoryCacheWriter cache(bytes);
    FastBinaryWrite write;
    write.GetCachedWriter().InitWrite(cache);
    texture->TransferFastBinaryWrite(write);
    write.GetCachedWriter().FinishWriting();
    DestroyObjectHighLevel(texture);
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = []
    {
        BringUpObjectModel();
        SetConsoleLogCallback(&Quiet);
        CreateAsyncReadManager();
        return fuzzdevice::StartGLESDevice() != nullptr;
    }();
    static const std::string streamPath = "/tmp/zorva-fuzz-texture-" + std::to_string(getpid()) + ".resS";
    if (!ready || size == 0)
        return 0;
    const uint8_t options = data[0];
    ++data;
    --size;
    dynamic_array<uint8_t> stored;
    if ((options & 1) != 0)
    {
        stored = WriteValidTexture(data, size);
        // Patches: pairs of (offset, value) over the valid form.
        for (size_t i = 4; i + 1 < size && !stored.empty(); i += 2)
            stored[data[i] % stored.size()] ^= data[i + 1];
    }
    else
        stored.assign(data, data + size);
    if (!LayoutFitsTheFuzzer(stored))
        return 0;

    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(
        TypeOf<Texture2D>(), TypeOf<Texture2D>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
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
