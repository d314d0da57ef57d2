#pragma once
// The stored value types of the joints' limits, springs and motors. Angles are in degrees.

#include "Runtime/Serialize/SerializationMetaFlags.h"

#include <algorithm>
#include <utility>

struct JointLimits
{
    float min = 0.0f;
    float max = 0.0f;
    // Restitution at the limit, and the relative speed below which nothing bounces.
    float bounciness = 0.0f;
    float bounceMinVelocity = 0.2f;
    float contactDistance = 0.0f;

    static const char* GetTypeString() { return "JointLimits"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // Both ends finite and in order; the rest not negative.
    void Validate();
};

struct JointSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;

    static const char* GetTypeString() { return "JointSpring"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring");
        transfer.Transfer(damper, "damper");
        transfer.Transfer(targetPosition, "targetPosition");
    }
};

struct JointMotor
{
    float targetVelocity = 0.0f;
    float force = 0.0f;
    int freeSpin = 0;

    static const char* GetTypeString() { return "JointMotor"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(targetVelocity, "targetVelocity");
        transfer.Transfer(force, "force");
        transfer.Transfer(freeSpin, "freeSpin", MetaReferenceMember | MetaBooleanByte);
    }
};

// A soft limit of the configurable and character joints: its value (degrees for angles), the restitution and
// the contact distance.
struct SoftJointLimit
{
    float limit = 0.0f;
    float bounciness = 0.0f;
    float contactDistance = 0.0f;

    static const char* GetTypeString() { return "SoftJointLimit"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limit, "limit");
        transfer.Transfer(bounciness, "bounciness");
        transfer.Transfer(contactDistance, "contactDistance");
    }
};

// The spring and damper that make a limit soft; zero spring keeps it hard.
struct SoftJointLimitSpring
{
    float spring = 0.0f;
    float damper = 0.0f;

    static const char* GetTypeString() { return "SoftJointLimitSpring"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring");
        transfer.Transfer(damper, "damper");
    }
};

// The older limit record, which carried its spring itself; read only.
struct SoftJointLimit_Zorva4
{
    float limit = 0.0f;
    float bounciness = 0.0f;
    float spring = 0.0f;
    float damper = 0.0f;

    static const char* GetTypeString() { return "SoftJointLimit_Zorva4"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limit, "limit");
        transfer.Transfer(bounciness, "bounciness");
        transfer.Transfer(spring, "spring");
        transfer.Transfer(damper, "damper");
    }
    SoftJointLimit Limit() const { return SoftJointLimit{limit, bounciness, 0.0f}; }
};

// Two older records' springs as one: the larger spring and the larger damper.
inline SoftJointLimitSpring LargerJointSpring(const SoftJointLimit_Zorva4& a, const SoftJointLimit_Zorva4& b)
{
    return SoftJointLimitSpring{a.spring < b.spring ? b.spring : a.spring, a.damper < b.damper ? b.damper : a.damper};
}

// A drive of the configurable joint: a spring towards the target and a damper towards the target velocity,
// within the force limit.
struct JointDrive
{
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    float maximumForce = 3.4028235e38f;

    static const char* GetTypeString() { return "JointDrive"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(positionSpring, "positionSpring");
        transfer.Transfer(positionDamper, "positionDamper");
        transfer.Transfer(maximumForce, "maximumForce");
        // The first drives had no force limit.
        if (transfer.IsReading() && transfer.IsVersion(1))
            maximumForce = 3.4028235e38f;
    }
};

// One step below the largest finite float.
constexpr float kJointValueLimit = 3.4028233e38f;

// The kit's contact distance of a limit: a bouncing limit takes hold at the limit itself, else the given
// distance when there is one, else the kind's own share of its range.
inline float JointContactDistance(float bounciness, float given, float fallback)
{
    if (bounciness > 0.0f)
        return 1e-5f;
    return given > 0.0f ? given : fallback;
}

inline float ClampJointValue(float value, float low, float high)
{
    // Not-a-number goes to the low end.
    return value >= low ? std::min(value, high) : low;
}

template <class TransferFunction> void JointLimits::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(min, "min");
    transfer.Transfer(max, "max");
    transfer.Transfer(bounciness, "bounciness");
    // Older data kept a bounce for each end; the larger serves both.
    if constexpr (requires { transfer.DidReadLastProperty(); })
        if (!transfer.DidReadLastProperty())
        {
            float minBounce = 0.0f, maxBounce = 0.0f;
            transfer.Transfer(minBounce, "minBounce");
            transfer.Transfer(maxBounce, "maxBounce");
            bounciness = std::max(minBounce, maxBounce);
        }
    transfer.Transfer(bounceMinVelocity, "bounceMinVelocity");
    transfer.Transfer(contactDistance, "contactDistance");
}

inline void JointLimits::Validate()
{
    min = ClampJointValue(min, -kJointValueLimit, kJointValueLimit);
    max = ClampJointValue(max, -kJointValueLimit, kJointValueLimit);
    if (min > max)
        std::swap(min, max);
    bounciness = ClampJointValue(bounciness, 0.0f, kJointValueLimit);
    bounceMinVelocity = ClampJointValue(bounceMinVelocity, 0.0f, kJointValueLimit);
    contactDistance = ClampJointValue(contactDistance, 0.0f, kJointValueLimit);
}
