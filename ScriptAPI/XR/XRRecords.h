#pragma once
// The XR module's small value types: trackable ids, finished mesh requests, hand and eye features, input
// feature usages and tracked-node states. Their equality and hashes are part of the script contract, since
// scripts key dictionaries by them.

#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine::Experimental::XR
{
constexpr const char* kXRModuleImage = "ZorvaEngine.XRModule.dll";

// The halves of a 64-bit value folded into one hash.
inline int32_t Hash64(uint64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) ^ static_cast<uint32_t>(value >> 32));
}
// h1 * 486187739 + h2 with 32-bit wrap-around.
inline int32_t HashCombine(int32_t h1, int32_t h2)
{
    return static_cast<int32_t>(static_cast<uint32_t>(h1) * 486187739u + static_cast<uint32_t>(h2));
}

struct TrackableId
{
    TARVIK_STRUCT(TrackableId)

    uint64_t m_SubId1 = 0;
    uint64_t m_SubId2 = 0;

    TrackableId() = default;
    TrackableId(uint64_t subId1, uint64_t subId2) : m_SubId1(subId1), m_SubId2(subId2) {}

    static TrackableId get_invalidId() { return TrackableId(); }
    uint64_t get_subId1() const { return m_SubId1; }
    uint64_t get_subId2() const { return m_SubId2; }

    bool Equals(Tarvik::Object* other) const;
    bool Equals(const TrackableId& other) const { return m_SubId1 == other.m_SubId1 && m_SubId2 == other.m_SubId2; }
    int32_t GetHashCode() const { return Hash64(m_SubId1) ^ Hash64(m_SubId2); }
    // Both ids as 16 hexadecimal digits, joined by a dash.
    Tarvik::String* ToString() const;
};

enum class MeshGenerationStatus : int32_t
{
    Success = 0,
    InvalidMeshId = 1,
    GenerationAlreadyInProgress = 2,
    Canceled = 3,
    UnknownError = 4,
};

enum class MeshVertexAttributes : uint32_t
{
    None = 0,
    Normals = 1,
    Tangents = 2,
    UVs = 4,
    Colors = 8,
};

struct MeshGenerationResult
{
    TARVIK_STRUCT(MeshGenerationResult)

    TrackableId m_MeshId;
    Tarvik::Object* m_Mesh = nullptr;
    Tarvik::Object* m_MeshCollider = nullptr;
    MeshGenerationStatus m_Status = MeshGenerationStatus::Success;
    MeshVertexAttributes m_Attributes = MeshVertexAttributes::None;

    TrackableId get_MeshId() const { return m_MeshId; }
    Tarvik::Object* get_Mesh() const { return m_Mesh; }
    Tarvik::Object* get_MeshCollider() const { return m_MeshCollider; }
    MeshGenerationStatus get_Status() const { return m_Status; }
    MeshVertexAttributes get_Attributes() const { return m_Attributes; }

    bool Equals(Tarvik::Object* other) const;
    bool Equals(const MeshGenerationResult& other) const;
    int32_t GetHashCode() const;
};
} // namespace ZorvaEngine::Experimental::XR

TARVIK_DECLARE_ENUM(ZorvaEngine::Experimental::XR::MeshGenerationStatus)
TARVIK_DECLARE_ENUM(ZorvaEngine::Experimental::XR::MeshVertexAttributes)

namespace ZorvaEngine::XR
{
using Experimental::XR::kXRModuleImage;

// A feature of one input device: the device's id and the feature's index in it. Bone, Eyes and Hand share
// the layout and the rules, but none equals another's kind.
inline int32_t DeviceFeatureHash(uint64_t deviceId, uint32_t featureIndex)
{
    return Experimental::XR::Hash64(deviceId) ^ static_cast<int32_t>(featureIndex << 1);
}

#define ZORVA_XR_DEVICE_FEATURE(Type)                                                                                  \
    struct Type                                                                                                        \
    {                                                                                                                  \
        TARVIK_STRUCT(Type)                                                                                            \
                                                                                                                       \
        uint64_t m_DeviceId = 0;                                                                                       \
        uint32_t m_FeatureIndex = 0;                                                                                   \
                                                                                                                       \
        bool Equals(Tarvik::Object* other) const;                                                                      \
        bool Equals(const Type& other) const                                                                           \
        {                                                                                                              \
            return m_DeviceId == other.m_DeviceId && m_FeatureIndex == other.m_FeatureIndex;                           \
        }                                                                                                              \
        int32_t GetHashCode() const { return DeviceFeatureHash(m_DeviceId, m_FeatureIndex); }                          \
    };
ZORVA_XR_DEVICE_FEATURE(Bone)
ZORVA_XR_DEVICE_FEATURE(Eyes)
ZORVA_XR_DEVICE_FEATURE(Hand)
#undef ZORVA_XR_DEVICE_FEATURE

struct InputFeatureUsage
{
    TARVIK_STRUCT(InputFeatureUsage)

    Tarvik::String* m_Name = nullptr;
    int32_t m_InternalType = 0;

    Tarvik::String* get_name() const { return m_Name; }

    bool Equals(Tarvik::Object* other) const;
    // Names compare by their text, not by identity.
    bool Equals(const InputFeatureUsage& other) const;
    int32_t GetHashCode() const;
};

enum class XRNode : int32_t
{
    LeftEye = 0,
    RightEye = 1,
    CenterEye = 2,
    Head = 3,
    LeftHand = 4,
    RightHand = 5,
    GameController = 6,
    TrackingReference = 7,
    HardwareTracker = 8,
};

// One tracked node as a tracking event reports it; the pose fields stay zero unless a node is read.
struct XRNodeState
{
    TARVIK_STRUCT(XRNodeState)

    XRNode m_Type = XRNode::LeftEye;
    int32_t m_AvailableFields = 0;
    Vector3 m_Position{};
    Quaternion m_Rotation{};
    Vector3 m_Velocity{};
    Vector3 m_AngularVelocity{};
    Vector3 m_Acceleration{};
    Vector3 m_AngularAcceleration{};
    int32_t m_Tracked = 0;
    int64_t m_UniqueID = 0;

    XRNode get_nodeType() const { return m_Type; }
    int64_t get_uniqueID() const { return m_UniqueID; }
    bool get_tracked() const { return m_Tracked != 0; }
};
} // namespace ZorvaEngine::XR

TARVIK_DECLARE_ENUM(ZorvaEngine::XR::XRNode)
