#pragma once
// Local avoidance for one agent at a time: its neighbours and walls moved into the agent's own horizontal
// frame (the agent at the origin, its tile's up as y), then the candidate velocity of lowest penalty taken
// from rings and directions around a biased centre, refined level by level. The penalty weighs the
// deviation from the desired and the current velocity against the earliest predicted contact within the
// horizon. Fixed lists; one sampler serves one job.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

struct AvoidanceParams
{
    float velocityBias;
    float desiredVelocityWeight;
    float currentVelocityWeight;
    float timeOfImpactWeight;
    uint8_t divisions;
    uint8_t rings;
    uint8_t depth;
};

class AvoidanceSampler
{
public:
    static constexpr int kMaxCircles = 104;
    static constexpr int kMaxBands = 104;
    static constexpr int kMaxWalls = 104;

    void Init();
    // Empties the lists and places the frame: the agent at position, its tile turned by rotation.
    void Begin(const Quaternionf& rotation, const Vector3f& position, float radius, float height);

    // World positions and velocities; each record past a full list is dropped.
    void AddCircle(const Vector3f& position, const Vector3f& velocity, float radius, float responsibility);
    void AddCapsule(const Vector3f& centre, const Vector3f& size, const Vector3f& axisY, const Vector3f& velocity);
    void AddBox(const Vector3f& centre, const Vector3f& size, const Vector3f& axisX, const Vector3f& axisY,
                const Vector3f& axisZ, const Vector3f& velocity);
    void AddWall(const Vector3f& start, const Vector3f& end);

    // The new world velocity; evaluated receives the number of candidates whose penalty was computed.
    Vector3f Sample(const Vector3f& velocity, const Vector3f& desiredVelocity, const AvoidanceParams& params,
                    float maxSpeed, float horizon, int* evaluated);

    // The penalty Sample gives a world candidate velocity, for weighing other ways of choosing: Prepare once
    // after the last Add, then any number of candidates.
    void Prepare(const AvoidanceParams& params, float maxSpeed, float horizon);
    float CandidatePenalty(const Vector3f& candidate, const Vector3f& velocity, const Vector3f& desiredVelocity) const;

    int GetCircleCount() const { return m_CircleCount; }
    int GetBandCount() const { return m_BandCount; }
    int GetWallCount() const { return m_WallCount; }

private:
    struct Circle
    {
        Vector2f centre;
        Vector2f velocity;
        float radius;
        float responsibility;
    };
    struct Wall
    {
        Vector2f start;
        Vector2f end;
        float timeScale;
    };
    struct Band
    {
        Vector2f start;
        Vector2f end;
        Vector2f velocity;
        Vector2f midpoint;
        Vector2f direction;
        float halfLength;
        float radius;
        float responsibility;
    };

    Vector3f ToFrame(const Vector3f& p) const;
    Vector3f ToFrameDirection(const Vector3f& v) const;
    void PushCircle(const Vector2f& centre, const Vector2f& velocity, float radius, float responsibility);
    void PushBand(const Vector2f& start, const Vector2f& end, const Vector2f& velocity, float radius);
    float Penalty(const Vector2f& candidate, const Vector2f& velocity, const Vector2f& desired) const;

    Circle m_Circles[kMaxCircles];
    Wall m_Walls[kMaxWalls];
    Band m_Bands[kMaxBands];
    AvoidanceParams m_Params = {};
    Quaternionf m_Rotation = Quaternionf::identity();
    Vector3f m_Origin = Vector3f(0, 0, 0);
    float m_Radius = 0.0f;
    float m_Height = 0.0f;
    float m_Horizon = 0.0f;
    float m_InvHorizon = 0.0f;
    float m_InvMaxSpeed = 0.0f;
    int m_CircleCount = 0;
    int m_WallCount = 0;
    int m_BandCount = 0;
};
