#pragma once
// A box or capsule around its game object that agents must not walk through. The navigation manager decides
// each frame, from the obstacle's settings and its moving or stationary state, whether the crowd steers
// around it or the carving cuts it out of the mesh; the obstacle tracks that state against a snapshot of its
// pose, counts the changes that need a new cut (the carve version) and supplies its world shape and velocity.

#include "Modules/AI/Obstacles/ObstacleShapes.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

typedef int32_t TransformChangeSystemHandle;


class NavMeshObstacle : public Behaviour
{
    ZORVA_DECLARE_OBJECT(NavMeshObstacle, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    enum : int32_t
    {
        kCapsule = 0,
        kBox = 1,
    };
    // Bits of the change flags.
    enum : uint32_t
    {
        kPositionChanged = 1 << 0,
        kRotationChanged = 1 << 1,
        kScaleChanged = 1 << 2,
        kFullUpdate = 1 << 3,
    };

    NavMeshObstacle(MemLabelId label, ObjectCreationMode mode);
    ~NavMeshObstacle() override;

    static void InitializeClass();
    static void CleanupClass();
    static TransformChangeSystemHandle GetTRSInterest();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void FitToRendererBounds();
    uint32_t GetSupportedMessages() override;

    // The moving or stationary state and the carve version for a frame of deltaTime seconds.
    void UpdateState(float deltaTime);
    Vector3f GetScaledExtents() const;
    void GetWorldCenterAndAxes(Vector3f& center, Vector3f& xAxis, Vector3f& yAxis, Vector3f& zAxis) const;
    void GetCarveShape(ObstacleCarveShape& shape) const;
    bool HasMovedBeyond(float threshold) const;
    void TakeSnapshot();
    void OnDidVelocityChange(const Vector3f& velocity) { m_Velocity = velocity; }

    int32_t GetRegistryIndex() const { return m_RegistryIndex; }
    void SetRegistryIndex(int32_t index) { m_RegistryIndex = index; }
    int32_t GetShape() const { return m_Shape; }
    void SetShape(int32_t shape) { m_Shape = shape; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    const Vector3f& GetExtents() const { return m_Extents; }
    void SetExtents(const Vector3f& extents) { m_Extents = extents; }
    bool GetCarving() const { return m_Carve; }
    void SetCarving(bool carve) { m_Carve = carve; }
    bool GetCarveOnlyStationary() const { return m_CarveOnlyStationary; }
    void SetCarveOnlyStationary(bool only) { m_CarveOnlyStationary = only; }
    float GetMoveThreshold() const { return m_MoveThreshold; }
    void SetMoveThreshold(float threshold) { m_MoveThreshold = threshold; }
    float GetTimeToStationary() const { return m_TimeToStationary; }
    void SetTimeToStationary(float seconds) { m_TimeToStationary = seconds; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    bool IsMoving() const { return m_Moving != 0; }
    uint32_t GetCarveVersion() const { return m_CarveVersion; }
    uint32_t GetChangeFlags() const { return m_ChangeFlags; }
    void AddChangeFlags(uint32_t flags) { m_ChangeFlags |= flags; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    int32_t m_RegistryIndex;
    int32_t m_Shape;
    Vector3f m_Center;
    Vector3f m_Extents;
    bool m_Carve;
    bool m_CarveOnlyStationary;
    float m_MoveThreshold;
    float m_TimeToStationary;
    Vector3f m_Velocity;
    Vector3f m_SnapshotPosition;
    Quaternionf m_SnapshotRotation;
    Vector3f m_SnapshotScale;
    float m_SnapshotSize;
    uint32_t m_ChangeFlags;
    int32_t m_Moving;
    float m_StationaryTime;
    uint32_t m_CarveVersion;
};
