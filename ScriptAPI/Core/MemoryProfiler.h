#pragma once
// ZorvaEngine.Profiling.Memory.Experimental.MemoryProfiler: the script steps of a memory snapshot. The
// engine asks for the metadata block (PrepareMetadata) and reports the finished snapshot
// (FinalizeSnapshot); scripts attach to the two delegates.

#include "Tarvik/Array.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Texture2D;
} // namespace ZorvaEngine

namespace ZorvaEngine::Profiling::Memory::Experimental
{
// What a metadata handler fills in: two texts and an image.
class SnapshotMetadata final : public Tarvik::Object
{
    TARVIK_CLASS(SnapshotMetadata, Tarvik::Object)

public:
    SnapshotMetadata() = default;

    Tarvik::String* firstText = nullptr;
    Tarvik::String* secondText = nullptr;
    ZorvaEngine::Texture2D* image = nullptr;
};

class MemoryProfiler final : public Tarvik::Object
{
    TARVIK_CLASS(MemoryProfiler, Tarvik::Object)

public:
    // (snapshot path, success).
    using SnapshotFinished = Tarvik::Action<Tarvik::String*, bool>;
    using MetadataRequested = Tarvik::Action<SnapshotMetadata*>;

    // Empty without a metadata handler; otherwise the block: each text as its length in UTF-16 units and the
    // units (little-endian), then the image's raw data length (0 without an image, which ends the block), its
    // raw data, width, height and texture format.
    static Tarvik::Array<uint8_t>* PrepareMetadata();
    // Runs a pending snapshot callback once: the field is cleared before the call.
    static void FinalizeSnapshot(Tarvik::String* path, bool result);

    static int32_t WriteInt(Tarvik::Array<uint8_t>* buffer, int32_t position, int32_t value);
    static int32_t WriteText(Tarvik::Array<uint8_t>* buffer, int32_t position, Tarvik::String* text);

    static SnapshotFinished* snapshotFinished;
    static MetadataRequested* metadataRequested;
};
} // namespace ZorvaEngine::Profiling::Memory::Experimental
