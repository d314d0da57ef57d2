// Fuzzes 2D texture assets the way the player takes them: the stored form is read as the loading thread
// reads it (the streamed pixels' request queued there), awoken, uploaded to the OpenGL ES device (Mesa),
// unloaded and destroyed. The first input byte chooses the route: the rest of the input as the stored form
// as it stands, or a valid texture of a chosen size and format written first and then patched with the rest
// of the input (so that the read goes past the header into the pixels). With bit 7 the pixels are streamed:
// the texture's stream path is pointed at a file holding the input's bytes, read through the asynchronous
// upload.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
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

// A stored texture may ask for a block as large as a new texture may have (4 GB, filled when its bytes are not
// stored, as the engine allows): the fuzzer's memory limits stand above that unless the run gives its own.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    bool limited = false;
    for (int i = 0; i < *argc; ++i)
    {
        arguments.emplace_back((*argv)[i]);
        limited = limited || arguments.back().rfind("-rss_limit_mb=", 0) == 0 ||
                  arguments.back().rfind("-malloc_limit_mb=", 0) == 0;
    }
    if (limited || arguments.empty())
        return 0;
    arguments.insert(arguments.begin() + 1, {"-rss_limit_mb=6144", "-malloc_limit_mb=4400"});
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(arguments.size());
    *argv = pointers.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = []
    {
        BringUpObjectModel();
        SetConsoleLogCallback(&Quiet);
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
    return 0;
}
