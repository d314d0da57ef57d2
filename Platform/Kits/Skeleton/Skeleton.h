#pragma once
// A posed skeleton: the bones' local values (which animations and scripts set) and their world transforms
// (worked out parent first), the slots with their colour and current attachment, and the skin that supplies
// attachments, falling back to the data's default skin.

#include "Platform/Kits/Skeleton/SkeletonData.h"

#include "ScriptAPI/Core/Vector3.h"

namespace ZorvaEngine
{
class Transform;
}

namespace Zorva::Kits::Skeletons
{
class Bone : public Tarvik::Object
{
    TARVIK_CLASS(Bone, Tarvik::Object)

public:
    Bone() = default;

    Tarvik::String* get_Name();
    float get_X() { return x; }
    void set_X(float value) { x = value; }
    float get_Y() { return y; }
    void set_Y(float value) { y = value; }
    float get_WorldX() { return worldX; }
    float get_WorldY() { return worldY; }
    // The bone's world point (skeleton space, z 0) through the transform into the scene.
    ZorvaEngine::Vector3 GetWorldPosition(ZorvaEngine::Transform* transform);

    void SetToSetupPose();
    void UpdateWorldTransform();

    const BoneData* data = nullptr;
    Bone* parent = nullptr;
    class Skeleton* skeleton = nullptr;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    // World transform: (a b; c d) and the origin, in skeleton space.
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
};

class Slot : public Tarvik::Object
{
    TARVIK_CLASS(Slot, Tarvik::Object)

public:
    Slot() = default;

    const SlotData* data = nullptr;
    Bone* bone = nullptr;
    Rgba color;
    Rgba darkColor = {0, 0, 0, 1};
    GcString attachmentName;
    Attachment* attachment = nullptr;
};

class Skeleton : public Tarvik::Object
{
    TARVIK_CLASS(Skeleton, Tarvik::Object)

public:
    Skeleton() = default;
    explicit Skeleton(SkeletonData* skeletonData);

    SkeletonData* get_Data() { return data; }
    Skin* get_Skin() { return skin; }
    // Raises an argument error for a skin the data does not hold. Slots keep the names of their attachments,
    // which the new skin then supplies.
    void SetSkin(Tarvik::String* skinName);
    void SetSkin(Skin* newSkin);
    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    // The first bone of that name, or null.
    Bone* FindBone(Tarvik::String* boneName);
    Bone* FindBone(std::string_view boneName);
    Slot* FindSlot(std::string_view slotName);
    // The attachment of that name for the slot: the skin's, else the default skin's; null for none.
    Attachment* GetAttachment(int32_t slot, std::string_view attachmentName);
    void SetAttachment(Slot* slot, std::string_view attachmentName);
    void UpdateWorldTransform();
    // The skeleton's own clock, for what keys on time outside the animation state.
    void Update(float deltaTime) { time += deltaTime; }

    SkeletonData* data = nullptr;
    GcVector<Bone*> bones;
    GcVector<Slot*> slots; // also the draw order
    Skin* skin = nullptr;
    Rgba color;
    float x = 0, y = 0, scaleX = 1, scaleY = 1;
    float time = 0;
};
} // namespace Zorva::Kits::Skeletons
