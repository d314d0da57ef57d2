#pragma once
// The skeleton kit's setup data, as read from a skeleton file: bones (parents always before their children),
// slots in draw order, skins holding the attachments of each slot, and animations made of key timelines.
// Everything here is read-only once built; the posed state lives in Skeleton. Plain data sits in
// collector-allocated containers inside the script objects, so nothing here needs freeing.

#include "Platform/Kits/KitsImage.h"

#include "Tarvik/GC.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zorva::Kits::Skeletons
{
template <class T> using GcVector = std::vector<T, Tarvik::GcAllocator<T>>;
using GcString = std::basic_string<char, std::char_traits<char>, Tarvik::GcAllocator<char>>;

struct Rgba
{
    float r = 1, g = 1, b = 1, a = 1;
    Rgba operator*(const Rgba& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

struct BoneData
{
    GcString name;
    int32_t parent = -1;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, length = 0;
};

struct SlotData
{
    GcString name;
    int32_t bone = 0;
    Rgba color;
    Rgba darkColor = {0, 0, 0, 1}; // the tint of the dark texels, black unless the file sets it
    GcString attachment; // empty: none in the setup pose
};

class AtlasRegion;

enum class AttachmentType : int32_t
{
    Region,
    Mesh,
};

class Attachment : public Tarvik::Object
{
    TARVIK_CLASS(Attachment, Tarvik::Object)

public:
    Attachment() = default;
    Tarvik::String* get_Name() { return Tarvik::String::New(std::string_view(name.data(), name.size())); }

    AttachmentType type = AttachmentType::Region;
    GcString name;
    GcString path;
    Rgba color;
    AtlasRegion* region = nullptr;

    // Region: a width x height quad centred at (x, y) in the bone's space, turned and scaled.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    // The quad's corners in the bone's space (bottom-left, top-left, top-right, bottom-right) and their
    // texture coordinates, made once the region is known.
    float offset[8] = {};
    float quadUvs[8] = {};

    // Mesh: texture coordinates over the region (0..1), triangles, and vertices either as (x, y) pairs in the
    // slot bone's space or weighted: per vertex a bone count, then (bone, x, y, weight) for each bone.
    GcVector<float> regionUvs;
    GcVector<float> uvs;
    GcVector<uint16_t> triangles;
    GcVector<float> vertices;
    bool weighted = false;
    int32_t vertexCount = 0;
};

struct SkinEntry
{
    int32_t slot;
    GcString name;
    Attachment* attachment;
};

class Skin : public Tarvik::Object
{
    TARVIK_CLASS(Skin, Tarvik::Object)

public:
    Skin() = default;
    Tarvik::String* get_Name() { return Tarvik::String::New(std::string_view(name.data(), name.size())); }
    // The skin's attachment of that name for the slot, or null.
    Attachment* Find(int32_t slot, std::string_view attachmentName) const;

    GcString name;
    GcVector<SkinEntry> entries;
};

struct EventData
{
    GcString name;
    int32_t intValue = 0;
    float floatValue = 0;
    GcString stringValue;
};

// How the value moves from one key to the next.
struct Curve
{
    enum Kind : uint8_t
    {
        Linear,
        Stepped,
        Bezier,
    };
    Kind kind = Linear;
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;
    float Apply(float t) const;
};

enum class TimelineType : uint8_t
{
    Rotate,
    Translate,
    Scale,
    Attachment,
    Color,
    Event,
};

struct Timeline
{
    TimelineType type;
    int32_t target = 0; // bone or slot; unused by event timelines
    // Per key: its time, its values (one for rotate, two for translate and scale, four for colour, none for
    // attachments and events) and its curve to the next key.
    GcVector<float> times;
    GcVector<float> values;
    GcVector<Curve> curves;
    GcVector<GcString> names;   // attachment timelines: the attachment of each key, empty for none
    GcVector<int32_t> events;   // event timelines: the event of each key (values: its int and float)
    int32_t Stride() const;
};

class Animation : public Tarvik::Object
{
    TARVIK_CLASS(Animation, Tarvik::Object)

public:
    Animation() = default;
    Tarvik::String* get_Name() { return Tarvik::String::New(std::string_view(name.data(), name.size())); }
    float get_Duration() { return duration; }

    GcString name;
    float duration = 0;
    GcVector<Timeline> timelines;
};

class SkeletonData : public Tarvik::Object
{
    TARVIK_CLASS(SkeletonData, Tarvik::Object)

public:
    SkeletonData() = default;

    int32_t FindBone(std::string_view name) const;
    int32_t FindSlot(std::string_view name) const;
    Skin* FindSkin(std::string_view name) const;
    Animation* FindAnimation(std::string_view name) const;
    int32_t FindEvent(std::string_view name) const;

    GcString name;
    float width = 0, height = 0;
    GcVector<BoneData> bones;
    GcVector<SlotData> slots;
    GcVector<Skin*> skins;
    Skin* defaultSkin = nullptr;
    GcVector<EventData> events;
    GcVector<Animation*> animations;
};
} // namespace Zorva::Kits::Skeletons
