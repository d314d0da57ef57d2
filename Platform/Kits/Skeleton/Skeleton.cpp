/*
 * Poses a skeleton in two stages: local bone values are set first, then UpdateWorldTransform turns
 * them into world matrices, parents before children. World values stay as they were until that
 * second stage runs again. Bones and slots are made one per data entry in the same order, so an
 * index found in the data also serves the live lists. Slots remember attachment names, which lets
 * a skin change look them up again.
 */
#include "Platform/Kits/Skeleton/Skeleton.h"

#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <cmath>

namespace Zorva::Kits::Skeletons
{
Tarvik::String* Bone::get_Name()
{
    return Tarvik::String::New(std::string_view(data->name.data(), data->name.size()));
}

ZorvaEngine::Vector3 Bone::GetWorldPosition(ZorvaEngine::Transform* transform)
{
    if (transform == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("transform");
    // Uses worldX and worldY as last computed, so after moving a bone call UpdateWorldTransform
    // first.
    return transform->TransformPoint(ZorvaEngine::Vector3(worldX, worldY, 0));
}

void Bone::SetToSetupPose()
{
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
}

void Bone::UpdateWorldTransform()
{
    const float radians = rotation * float(M_PI) / 180.0f;
    const float cosine = std::cos(radians), sine = std::sin(radians);
    // Scale applies before rotation. With rotation 90, scaleX 2 and scaleY 1 this is about (0 -1;
    // 2 0), so under an unflipped root a child at x 3, y 0 lands 6 above the root's origin.
    const float la = cosine * scaleX, lb = -sine * scaleY, lc = sine * scaleX, ld = cosine * scaleY;
    if (parent == nullptr)
    {
        // The root: the skeleton's own place and flips.
        const float sx = skeleton->scaleX, sy = skeleton->scaleY;
        // Rows are scaled rather than columns, so a flip mirrors the finished pose: with a
        // skeleton scaleX of -1 and x of 10, a root at x 4 gets worldX -4 + 10 = 6.
        a = la * sx, b = lb * sx, c = lc * sy, d = ld * sy;
        worldX = x * sx + skeleton->x;
        worldY = y * sy + skeleton->y;
        return;
    }
    // The parent's matrix is read as it stands, so the parent must already have been updated in
    // this pass.
    const Bone& p = *parent;
    worldX = p.a * x + p.b * y + p.worldX;
    worldY = p.c * x + p.d * y + p.worldY;
    a = p.a * la + p.b * lc;
    b = p.a * lb + p.b * ld;
    c = p.c * la + p.d * lc;
    d = p.c * lb + p.d * ld;
}

Skeleton::Skeleton(SkeletonData* skeletonData) : data(skeletonData)
{
    if (skeletonData == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("skeletonData");
    for (const BoneData& boneData : data->bones)
    {
        Bone* bone = Tarvik::New<Bone>();
        bone->data = &boneData;
        bone->skeleton = this;
        // Parents are taken from the bones made so far, so the data must list a parent before its
        // children; a negative index marks a root.
        bone->parent = boneData.parent >= 0 ? bones[size_t(boneData.parent)] : nullptr;
        bones.push_back(bone);
    }
    for (const SlotData& slotData : data->slots)
    {
        Slot* slot = Tarvik::New<Slot>();
        slot->data = &slotData;
        slot->bone = bones[size_t(slotData.bone)];
        slots.push_back(slot);
    }
    SetToSetupPose();
    UpdateWorldTransform();
}

void Skeleton::SetSkin(Tarvik::String* skinName)
{
    if (skinName == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("skinName");
    Tarvik::Utf8Text name(skinName);
    Skin* found = data->FindSkin(name.View());
    // Thrown before anything is assigned, so an unknown name leaves the current skin and
    // attachments in place.
    if (found == nullptr)
        Tarvik::Throw<Tarvik::ArgumentException>(("Skin not found: " + std::string(name.View())).c_str(), "skinName");
    SetSkin(found);
}

void Skeleton::SetSkin(Skin* newSkin)
{
    // Stored before the loop because SetAttachment looks names up through it; null leaves just the
    // default skin.
    skin = newSkin;
    for (Slot* slot : slots)
        SetAttachment(slot, std::string_view(slot->attachmentName.data(), slot->attachmentName.size()));
}

void Skeleton::SetToSetupPose()
{
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose()
{
    for (Bone* bone : bones)
        bone->SetToSetupPose();
}

void Skeleton::SetSlotsToSetupPose()
{
    for (Slot* slot : slots)
    {
        slot->color = slot->data->color;
        slot->darkColor = slot->data->darkColor;
        SetAttachment(slot, std::string_view(slot->data->attachment.data(), slot->data->attachment.size()));
    }
}

Bone* Skeleton::FindBone(Tarvik::String* boneName)
{
    if (boneName == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("boneName");
    Tarvik::Utf8Text name(boneName);
    return FindBone(name.View());
}

Bone* Skeleton::FindBone(std::string_view boneName)
{
    const int32_t index = data->FindBone(boneName);
    return index >= 0 ? bones[size_t(index)] : nullptr;
}

Slot* Skeleton::FindSlot(std::string_view slotName)
{
    const int32_t index = data->FindSlot(slotName);
    return index >= 0 ? slots[size_t(index)] : nullptr;
}

Attachment* Skeleton::GetAttachment(int32_t slot, std::string_view attachmentName)
{
    if (attachmentName.empty())
        return nullptr;
    if (skin != nullptr)
        if (Attachment* found = skin->Find(slot, attachmentName))
            return found;
    return data->defaultSkin != nullptr ? data->defaultSkin->Find(slot, attachmentName) : nullptr;
}

void Skeleton::SetAttachment(Slot* slot, std::string_view attachmentName)
{
    slot->attachmentName.assign(attachmentName.data(), attachmentName.size());
    // The slot's index is its data's offset within data->slots, 3 for the fourth entry. The name
    // is kept even when nothing is found, so a later skin can still supply it; an empty name
    // clears the attachment.
    slot->attachment = GetAttachment(int32_t(slot->data - data->slots.data()), attachmentName);
}

void Skeleton::UpdateWorldTransform()
{
    for (Bone* bone : bones)
        bone->UpdateWorldTransform();
}
} // namespace Zorva::Kits::Skeletons

TARVIK_REGISTER(Zorva::Kits::Skeletons::Bone, Zorva::Kits::kImage, "Zorva.Kits.Skeletons", "Bone")
{
    using Zorva::Kits::Skeletons::Bone;
    r.Method("get_Name", &Bone::get_Name);
    r.Method("get_X", &Bone::get_X);
    r.Method("set_X", &Bone::set_X);
    r.Method("get_Y", &Bone::get_Y);
    r.Method("set_Y", &Bone::set_Y);
    r.Method("GetWorldPosition", &Bone::GetWorldPosition);
}
TARVIK_REGISTER(Zorva::Kits::Skeletons::Slot, Zorva::Kits::kImage, "Zorva.Kits.Skeletons", "Slot")
{
}
TARVIK_REGISTER(Zorva::Kits::Skeletons::Skeleton, Zorva::Kits::kImage, "Zorva.Kits.Skeletons", "Skeleton")
{
    using Zorva::Kits::Skeletons::Skeleton;
    r.Method("SetSlotsToSetupPose", &Skeleton::SetSlotsToSetupPose);
    r.Method("SetToSetupPose", &Skeleton::SetToSetupPose);
    r.Method("UpdateWorldTransform", &Skeleton::UpdateWorldTransform);
}
