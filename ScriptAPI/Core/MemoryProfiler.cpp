/*
 * Packs the metadata of a memory snapshot into one byte array and reports the finished snapshot to
 * scripts. PrepareMetadata lets a handler fill a SnapshotMetadata, works out the exact size, and
 * then writes the parts in sequence, with WriteInt and WriteText returning the next free position.
 * The two static delegates are the shared state: the metadata handler stays attached, while the
 * snapshot callback is used once.
 */
#include "ScriptAPI/Core/MemoryProfiler.h"

#include "ScriptAPI/Core/Assert.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Texture.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <cstring>

namespace ZorvaEngine::Profiling::Memory::Experimental
{
MemoryProfiler::SnapshotFinished* MemoryProfiler::snapshotFinished = nullptr;
MemoryProfiler::MetadataRequested* MemoryProfiler::metadataRequested = nullptr;

int32_t MemoryProfiler::WriteInt(Tarvik::Array<uint8_t>* buffer, int32_t position, int32_t value)
{
    // Shifting the unsigned form is well defined for negatives as well. The lowest byte goes
    // first: 258 is stored as 2, 1, 0, 0.
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int32_t i = 0; i < 4; ++i)
        (*buffer)[position + i] = static_cast<uint8_t>(bits >> (8 * i));
    return position + 4;
}

// Writes two bytes for each UTF-16 unit, low byte first, so 'A' becomes 0x41, 0x00 and a surrogate
// pair takes four bytes. The length is not written here; the caller stores it beforehand, as a
// reader could not find the end of the text otherwise.
int32_t MemoryProfiler::WriteText(Tarvik::Array<uint8_t>* buffer, int32_t position, Tarvik::String* text)
{
    if (text == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    const int32_t length = text->Length();
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t unit = text->Chars()[i];
        (*buffer)[position + 2 * i] = static_cast<uint8_t>(unit & 0xff);
        (*buffer)[position + 2 * i + 1] = static_cast<uint8_t>(unit >> 8);
    }
    return position + 2 * length;
}

Tarvik::Array<uint8_t>* MemoryProfiler::PrepareMetadata()
{
    MetadataRequested* handler = metadataRequested;
    if (handler == nullptr)
        return Tarvik::Array<uint8_t>::New(0);
    auto* metadata = Tarvik::New<SnapshotMetadata>();
    handler->Invoke(metadata);
    // A handler may leave either text null; an empty one replaces it, because WriteText throws on
    // null.
    Tarvik::String* first = metadata->firstText != nullptr ? metadata->firstText : Tarvik::String::Empty();
    Tarvik::String* second = metadata->secondText != nullptr ? metadata->secondText : Tarvik::String::Empty();
    Texture2D* image = metadata->image;
    // Asks the engine's own object equality whether there is an image, rather than comparing
    // pointers.
    const bool hasImage = !ZorvaEngine::Object::op_Equality(image, nullptr);
    Tarvik::Array<uint8_t>* raw = hasImage ? image->GetRawTextureData() : nullptr;
    const int32_t rawLength = raw != nullptr ? raw->Length() : 0;
    // Text units take two bytes. The 12 covers three integers, namely both text lengths and the
    // raw length; the 24 adds width, height and format. For "ab" and "c" without an image this is
    // 2 * 3 + 12 = 18, and the position runs 4, 8, 12, 14, 18.
    const int32_t size = 2 * (first->Length() + second->Length()) + (hasImage ? rawLength + 24 : 12);
    auto* buffer = Tarvik::Array<uint8_t>::New(size);
    int32_t position = WriteInt(buffer, 0, first->Length());
    position = WriteText(buffer, position, first);
    position = WriteInt(buffer, position, second->Length());
    position = WriteText(buffer, position, second);
    position = WriteInt(buffer, position, rawLength);
    if (hasImage)
    {
        // An empty array has no first element whose address could be taken, so the copy is
        // skipped; the three image integers still follow.
        if (rawLength > 0)
        {
            (void)(*buffer)[position + rawLength - 1];
            std::memcpy(&(*buffer)[position], &(*raw)[0], size_t(rawLength));
        }
        position += rawLength;
        position = WriteInt(buffer, position, image->get_width());
        position = WriteInt(buffer, position, image->get_height());
        position = WriteInt(buffer, position, int32_t(image->get_format()));
    }
    // Ties the size formula to the writes above: a field added to one and not the other shows up
    // here.
    ZorvaEngine::Assertions::Assert::AreEqual(size, position);
    return buffer;
}

void MemoryProfiler::FinalizeSnapshot(Tarvik::String* path, bool result)
{
    if (SnapshotFinished* callback = snapshotFinished)
    {
        // Cleared before the call, so that a callback which starts another snapshot can store a
        // new delegate without having it wiped on return.
        snapshotFinished = nullptr;
        callback->Invoke(path, result);
    }
}
} // namespace ZorvaEngine::Profiling::Memory::Experimental

using ZorvaEngine::Profiling::Memory::Experimental::MemoryProfiler;
using ZorvaEngine::Profiling::Memory::Experimental::SnapshotMetadata;

TARVIK_REGISTER(SnapshotMetadata, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Profiling.Memory.Experimental",
                "SnapshotMetadata")
{
    r.Field("firstText", &SnapshotMetadata::firstText);
    r.Field("secondText", &SnapshotMetadata::secondText);
    r.Field("image", &SnapshotMetadata::image);
}

TARVIK_REGISTER(MemoryProfiler, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Profiling.Memory.Experimental",
                "MemoryProfiler")
{
    // Public in C++ so that the engine side can reach it, but described to the script runtime as a
    // private static field.
    r.StaticField("snapshotFinished", &MemoryProfiler::snapshotFinished)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticField("metadataRequested", &MemoryProfiler::metadataRequested)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.Method("PrepareMetadata", &MemoryProfiler::PrepareMetadata);
    r.Method("FinalizeSnapshot", &MemoryProfiler::FinalizeSnapshot);
    r.Method("WriteInt", &MemoryProfiler::WriteInt);
    r.Method("WriteText", &MemoryProfiler::WriteText);
}
