/*
 * Finds parts of a skeleton's setup data by name, edits skins and works out the easing between two
 * animation keys. The lookups scan from the front and give the first match, or -1 or null when
 * there is none, so a caller must test the result before using it. CopySkin goes through
 * SetAttachment entry by entry, so a matching slot and name is replaced rather than added a second
 * time.
 */
#include "Platform/Kits/Skeleton/SkeletonData.h"

#include "Tarvik/Registration.h"

#include <cmath>

namespace Zorva::Kits::Skeletons
{
namespace
{
template <class T> int32_t IndexByName(const GcVector<T>& items, std::string_view name)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (std::string_view(items[i].name.data(), items[i].name.size()) == name)
            return int32_t(i);
    return -1;
}

template <class T> T* ObjectByName(const GcVector<T*>& items, std::string_view name)
{
    for (T* item : items)
        if (std::string_view(item->name.data(), item->name.size()) == name)
            return item;
    return nullptr;
}
} // namespace

// Turns t, the share of the time passed between two keys (0..1), into the share of the value
// change. Stepped gives 0, which holds the first key's value until the next key is reached.
float Curve::Apply(float t) const
{
    if (kind == Stepped)
        return 0;
    if (kind == Linear)
        return t;
    // The cubic from (0, 0) to (1, 1) through the two control points: find the parameter whose x is t by
    // bisection (x grows with the parameter, as the control x values lie in 0..1), then its y.
    auto at = [](float p1, float p2, float s)
    {
        const float r = 1 - s;
        return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
    };
    float lo = 0, hi = 1, s = t;
    // Each pass halves the interval, so 24 passes narrow the parameter to about 1/2^24. With
    // control points (0, 1) and (1, 1) and t = 0.5 the search settles near s = 0.5, and y is 0.375
    // + 0.375 + 0.125 = 0.875.
    for (int i = 0; i < 24; ++i)
    {
        s = (lo + hi) / 2;
        if (at(cx1, cx2, s) < t)
            lo = s;
        else
            hi = s;
    }
    return at(cy1, cy2, s);
}

// The number of floats one key takes in `values`, so key i starts at i * stride: key 3 of a
// Translate timeline starts at index 6.
int32_t Timeline::Stride() const
{
    switch (type)
    {
    case TimelineType::Rotate:
        return 1;
    case TimelineType::Translate:
    case TimelineType::Scale:
        return 2;
    case TimelineType::Color:
        return 4;
    default:
        return 0;
    }
}

Attachment* Skin::Find(int32_t slot, std::string_view attachmentName) const
{
    for (const SkinEntry& entry : entries)
        if (entry.slot == slot && std::string_view(entry.name.data(), entry.name.size()) == attachmentName)
            return entry.attachment;
    return nullptr;
}

void Skin::SetAttachment(int32_t slot, std::string_view attachmentName, Attachment* attachment)
{
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->slot == slot && std::string_view(it->name.data(), it->name.size()) == attachmentName)
        {
            // A null attachment removes the entry. Erasing invalidates the iterator, so the loop
            // must be left straight after.
            if (attachment == nullptr)
                entries.erase(it);
            else
                it->attachment = attachment;
            return;
        }
    if (attachment != nullptr)
        entries.push_back({slot, GcString(attachmentName), attachment});
}

void Skin::CopySkin(const Skin* other)
{
    // Entries found only in this skin stay. The attachments themselves are shared with the other
    // skin, not cloned.
    if (other == nullptr || other == this)
        return;
    for (const SkinEntry& entry : other->entries)
        SetAttachment(entry.slot, std::string_view(entry.name.data(), entry.name.size()), entry.attachment);
}

int32_t SkeletonData::FindBone(std::string_view name) const
{
    return IndexByName(bones, name);
}

int32_t SkeletonData::FindSlot(std::string_view name) const
{
    return IndexByName(slots, name);
}

int32_t SkeletonData::FindEvent(std::string_view name) const
{
    return IndexByName(events, name);
}

Skin* SkeletonData::FindSkin(std::string_view name) const
{
    return ObjectByName(skins, name);
}

Animation* SkeletonData::FindAnimation(std::string_view name) const
{
    return ObjectByName(animations, name);
}
} // namespace Zorva::Kits::Skeletons

TARVIK_REGISTER(Zorva::Kits::Skeletons::Attachment, Zorva::Kits::kImage, "Zorva.Kits.Skeletons", "Attachment")
{
    r.Method("get_Name", &Zorva::Kits::Skeletons::Attachment::get_Name);
}
TARVIK_REGISTER(Zorva::Kits::Skeletons::Skin, Zorva::Kits::kImage, "Zorva.Kits.Skeletons", "Skin")
{
    r.Method("get_Name", &Zorva::Kits::Skeletons::Skin::get_Name);
}
TARVIK_REGISTER(Zorva::Kits::Skeletons::Animation, Zorva::Kits::kImage, "Zorva.Kits.Skeletons", "Animation")
{
    r.Method("get_Name", &Zorva::Kits::Skeletons::Animation::get_Name);
    r.Method("get_Duration", &Zorva::Kits::Skeletons::Animation::get_Duration);
}
TARVIK_REGISTER(Zorva::Kits::Skeletons::SkeletonData, Zorva::Kits::kImage, "Zorva.Kits.Skeletons", "SkeletonData")
{
}
