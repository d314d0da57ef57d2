#pragma once
// How a rig's transforms make a humanoid: which transform plays which human or finger bone with its limits,
// the reference pose of the skeleton's transforms, and the tuning copied into the human record. An Avatar
// keeps one; the avatar builder reads it.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <vector>

struct SkeletonBoneLimit
{
    Vector3f m_Min = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_Max = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_Value = Vector3f(0.0f, 0.0f, 0.0f);
    float m_Length = 0.0f;
    // The limit (in degrees) replaces the bone's default one.
    bool m_Modified = false;

    static const char* GetTypeString() { return "SkeletonBoneLimit"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Min, "m_Min", MetaInlineStyle);
        transfer.Transfer(m_Max, "m_Max", MetaInlineStyle);
        transfer.Transfer(m_Value, "m_Value", MetaInlineStyle);
        transfer.Transfer(m_Length, "m_Length");
        transfer.Transfer(m_Modified, "m_Modified");
        transfer.Align();
    }
};

struct HumanBone
{
    core::string m_BoneName;
    core::string m_HumanName;
    SkeletonBoneLimit m_Limit;

    static const char* GetTypeString() { return "HumanBone"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_BoneName, "m_BoneName");
        transfer.Transfer(m_HumanName, "m_HumanName");
        transfer.Transfer(m_Limit, "m_Limit");
    }
};

struct SkeletonBone
{
    core::string m_Name;
    core::string m_ParentName;
    Vector3f m_Position = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_Rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Vector3f m_Scale = Vector3f(1.0f, 1.0f, 1.0f);

    static const char* GetTypeString() { return "SkeletonBone"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_ParentName, "m_ParentName");
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Rotation, "m_Rotation");
        transfer.Transfer(m_Scale, "m_Scale");
    }
};

struct HumanDescription
{
    std::vector<HumanBone> m_Human;
    std::vector<SkeletonBone> m_Skeleton;
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0.0f;
    float m_GlobalScale = 1.0f;
    core::string m_RootMotionBoneName;
    bool m_HasTranslationDoF = false;
    bool m_HasExtraRoot = false;
    bool m_SkeletonHasParents = true;

    // The initial values, both vectors emptied.
    void Reset();

    static const char* GetTypeString() { return "HumanDescription"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
