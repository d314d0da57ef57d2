#pragma once
// The rigs of HumanoidRig.h as live game objects, and the human description that maps the humanoid's
// transforms to the human bones of their names.

#include "Modules/Animation/HumanDescription.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataWriters/HumanoidRig.h"

#include <vector>

namespace humanoidrig
{
struct RigObjects
{
    GameObject* root = nullptr;
    std::vector<Transform*> transforms;
};

// One game object per entry, each placed at its bind position (local = own minus parent's); with fingers
// the humanoid's hands get their 15 finger bones each, chained phalanx after phalanx.
inline RigObjects MakeRig(const RigBone* table, uint32_t count, bool fingers)
{
    RigObjects rig;
    std::vector<Vector3f> global;
    const auto add = [&rig, &global](const char* name, int32_t parent, const Vector3f& position) {
        GameObject& object = CreateGameObject(name, "Transform", nullptr);
        Transform* transform = object.QueryComponent<Transform>();
        if (parent >= 0)
        {
            transform->SetParent(rig.transforms[(size_t)parent], Transform::kLocalPositionStays);
            transform->SetLocalPosition(position - global[(size_t)parent]);
        }
        else
        {
            rig.root = &object;
            transform->SetLocalPosition(position);
        }
        rig.transforms.push_back(transform);
        global.push_back(position);
    };
    for (uint32_t i = 0; i < count; ++i)
        add(table[i].name, table[i].parent, Vector3f(table[i].x, table[i].y, table[i].z));
    if (fingers)
        for (bool left : {true, false})
            for (uint32_t k = 0; k < 15; ++k)
            {
                char name[64];
                float x, y, z;
                FingerBone(left, k, name, sizeof(name), x, y, z);
                const int32_t parent = k % 3 == 0 ? (left ? kLeftHandEntry : kRightHandEntry) : (int32_t)rig.transforms.size() - 1;
                add(name, parent, Vector3f(x, y, z));
            }
    return rig;
}

inline void DestroyRig(RigObjects& rig)
{
    if (rig.root != nullptr)
        DestroyObjectHighLevel(rig.root);
    rig = RigObjects();
}

// Every body entry but the root (and every finger bone with fingers) mapped to the human bone of its name.
inline void DescribeHumanoid(HumanDescription& description, bool fingers)
{
    description.m_Human.clear();
    for (uint32_t i = 1; i < kHumanoidBodyCount; ++i)
    {
        HumanBone bone;
        bone.m_BoneName = kHumanoid[i].name;
        bone.m_HumanName = kHumanoid[i].name;
        description.m_Human.push_back(bone);
    }
    if (fingers)
        for (bool left : {true, false})
            for (uint32_t k = 0; k < 15; ++k)
            {
                char name[64];
                float x, y, z;
                FingerBone(left, k, name, sizeof(name), x, y, z);
                HumanBone bone;
                bone.m_BoneName = name;
                bone.m_HumanName = name;
                description.m_Human.push_back(bone);
            }
}
} // namespace humanoidrig
