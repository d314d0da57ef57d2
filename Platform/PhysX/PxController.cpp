// Capsule character controllers and their manager. A controller is a kinematic actor with one upright capsule;
// a move is three sweep passes through the scene's own sweep, whose tree walk asks the move's filter for each
// shape before its hit counts, so a filtered shape never stops the capsule even when it is the nearest. A
// capsule that starts a move inside shapes is first pushed out of them.

#include "PhysX/PxController.h"
#include "PhysX/PxKitObjects.h"
#include "PhysX/PxScene.h"

#include <algorithm>
#include <cmath>

namespace physx
{
namespace kit
{
namespace
{
// Turns the kit capsule's x axis onto y.
const PxQuat kUpright(0.0f, 0.0f, 0.70710677f, 0.70710677f);
// Left between the skin and a surface, so that the next sweep does not start inside it by rounding.
constexpr PxReal kBackoff = 1e-4f;
constexpr int kSideIterations = 4;
// Pushes out of overlapping shapes before a move, each out of the deepest shape left.
constexpr int kRecoveryIterations = 4;

bool Finite(const PxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(const PxExtendedVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

PxVec3 Normalised(const PxVec3& v)
{
    const PxReal length = v.magnitude();
    return length > 1e-12f ? v * (1.0f / length) : PxVec3();
}

class CapsuleController;

class ControllerManager final : public PxControllerManager
{
public:
    explicit ControllerManager(PxScene& scene) : m_Scene(scene) {}
    void release() override;
    PxScene& getScene() const override { return m_Scene; }
    PxU32 getNbControllers() const override { return PxU32(m_Controllers.size()); }
    PxController* getController(PxU32 index) override;
    PxController* createController(const PxControllerDesc& desc) override;
    void purgeControllers() override;
    PxController* findController(const PxRigidActor& actor) const override;

    void Forget(CapsuleController& controller);

private:
    PxScene& m_Scene;
    btAlignedObjectArray<CapsuleController*> m_Controllers;
};

// The filters of one move: the controller's own shape and triggers are never met, other controllers' shapes go
// to the controller filter, every other shape to the caller's pre-filter.
class MoveFilter final : public PxQueryFilterCallback
{
public:
    MoveFilter(const PxController& me, const PxShape* own, const PxControllerManager* manager,
               const PxControllerFilters& filters)
        : m_Me(me), m_Own(own), m_Manager(manager), m_Filters(filters)
    {
    }
    PxQueryHitType::Enum preFilter(const PxFilterData& data, const PxShape* shape, const PxRigidActor* actor,
                                   PxHitFlags& flags) override
    {
        if (shape == nullptr || shape == m_Own || shape->getFlags().isSet(PxShapeFlag::eTRIGGER_SHAPE))
            return PxQueryHitType::eNONE;
        if (const PxController* other = actor != nullptr && m_Manager != nullptr ? m_Manager->findController(*actor)
                                                                                  : nullptr)
        {
            if (m_Filters.mCCTFilterCallback != nullptr && !m_Filters.mCCTFilterCallback->filter(m_Me, *other))
                return PxQueryHitType::eNONE;
            return PxQueryHitType::eBLOCK;
        }
        if (m_Filters.mFilterCallback != nullptr && m_Filters.mFilterFlags.isSet(PxQueryFlag::ePREFILTER) &&
            m_Filters.mFilterCallback->preFilter(data, shape, actor, flags) == PxQueryHitType::eNONE)
            return PxQueryHitType::eNONE;
        return PxQueryHitType::eBLOCK;
    }
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit&) override { return PxQueryHitType::eBLOCK; }
    const PxControllerFilters& Filters() const { return m_Filters; }

private:
    const PxController& m_Me;
    const PxShape* m_Own;
    const PxControllerManager* m_Manager;
    const PxControllerFilters& m_Filters;
};

class CapsuleController final : public PxCapsuleController
{
public:
    CapsuleController(ControllerManager& manager, const PxCapsuleControllerDesc& desc);
    ~CapsuleController() override;
    bool Build(const PxCapsuleControllerDesc& desc);

    void release() override;
    PxControllerShapeType::Enum getType() const override { return PxControllerShapeType::eCAPSULE; }
    PxControllerCollisionFlags move(const PxVec3& disp, PxReal minDist, PxReal elapsedTime,
                                    const PxControllerFilters& filters, const PxObstacleContext* obstacles) override;
    bool setPosition(const PxExtendedVec3& position) override;
    const PxExtendedVec3& getPosition() const override { return m_Position; }
    PxRigidDynamic* getActor() const override { return m_Actor; }
    void setStepOffset(PxReal offset) override
    {
        if (std::isfinite(offset) && offset >= 0)
            m_StepOffset = offset;
    }
    PxReal getStepOffset() const override { return m_StepOffset; }
    void setContactOffset(PxReal offset) override
    {
        if (std::isfinite(offset) && offset > 0)
            m_ContactOffset = offset;
    }
    PxReal getContactOffset() const override { return m_ContactOffset; }
    void setSlopeLimit(PxReal slopeLimit) override
    {
        if (std::isfinite(slopeLimit) && slopeLimit >= 0)
            m_SlopeLimit = slopeLimit;
    }
    PxReal getSlopeLimit() const override { return m_SlopeLimit; }
    PxVec3 getUpDirection() const override { return PxVec3(0, 1, 0); }
    void invalidateCache() override {}
    PxScene* getScene() override { return m_Manager != nullptr ? &m_Manager->getScene() : nullptr; }
    PxControllerManager* getManager() const override { return m_Manager; }
    PxReal getLastElapsedTime() const override { return m_LastElapsed; }
    bool setRadius(PxReal radius) override;
    PxReal getRadius() const override { return m_Radius; }
    bool setHeight(PxReal height) override;
    PxReal getHeight() const override { return m_Height; }
    PxCapsuleClimbingMode::Enum getClimbingMode() const override { return m_ClimbingMode; }
    bool setClimbingMode(PxCapsuleClimbingMode::Enum mode) override
    {
        m_ClimbingMode = mode;
        return true;
    }

    void Orphan() { m_Manager = nullptr; }

private:
    // One attempt at a move from the start position, with or without the step offset.
    struct Attempt
    {
        PxExtendedVec3 position;
        PxControllerCollisionFlags flags;
        bool landed = false;
        // The normal of the face landed on, which at an edge is the face beyond it, not the edge's own.
        PxVec3 landingFace;
        // How far the point landed on lies above the bottom of the skin before the move.
        double landingHeight = 0;
    };
    struct Touched
    {
        const PxShape* shape;
        PxControllerShapeHit hit;
    };

    bool Sweep(const PxExtendedVec3& from, const PxVec3& dir, PxReal distance, MoveFilter& filter,
               PxSweepHit& hit) const;
    // Moves the capsule with its skin out of the shapes it overlaps, deepest first, a few times at most.
    void RecoverFromOverlap(MoveFilter& filter);
    // Sweeps along the motion, sliding along what stops it, for at most `iterations` sweeps; answers whether any
    // sweep was stopped. A side pass treats slopes steeper than the limit as upright walls.
    bool Pass(PxExtendedVec3& position, PxVec3 motion, int iterations, bool side, PxReal minDist, MoveFilter& filter,
              PxSweepHit* last);
    Attempt Try(const PxExtendedVec3& start, const PxVec3& disp, PxReal step, PxReal minDist, MoveFilter& filter);
    void Remember(const PxSweepHit& hit, const PxVec3& dir);
    PxVec3 FaceBelow(const PxSweepHit& hit, const PxExtendedVec3& centre) const;
    void PlaceActor();
    void UpdateGeometry();

    ControllerManager* m_Manager;
    RigidDynamic* m_Actor = nullptr;
    PxShape* m_Shape = nullptr;
    PxUserControllerHitReport* m_Report;
    PxExtendedVec3 m_Position;
    PxReal m_Radius, m_Height, m_ContactOffset, m_StepOffset, m_SlopeLimit;
    PxCapsuleClimbingMode::Enum m_ClimbingMode;
    PxReal m_LastElapsed = 0;
    PxControllerCollisionFlags m_LastFlags;
    btAlignedObjectArray<Touched> m_Touched;
};

CapsuleController::CapsuleController(ControllerManager& manager, const PxCapsuleControllerDesc& desc)
    : m_Manager(&manager), m_Report(desc.reportCallback), m_Position(desc.position), m_Radius(desc.radius),
      m_Height(desc.height), m_ContactOffset(desc.contactOffset), m_StepOffset(desc.stepOffset),
      m_SlopeLimit(desc.slopeLimit), m_ClimbingMode(desc.climbingMode)
{
    userData = desc.userData;
}

bool CapsuleController::Build(const PxCapsuleControllerDesc& desc)
{
    m_Actor = New<RigidDynamic>(PxTransform(PxVec3(PxReal(m_Position.x), PxReal(m_Position.y), PxReal(m_Position.z))));
    if (m_Actor == nullptr)
        return false;
    m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
    m_Shape = m_Actor->createShape(PxCapsuleGeometry(m_Radius, 0.5f * m_Height), *desc.material,
                                   PxShapeFlags(PxShapeFlag::eSIMULATION_SHAPE) | PxShapeFlag::eSCENE_QUERY_SHAPE);
    if (m_Shape == nullptr)
        return false;
    m_Shape->setLocalPose(PxTransform(PxVec3(), kUpright));
    m_Shape->setContactOffset(m_ContactOffset);
    m_Manager->getScene().addActor(*m_Actor);
    return true;
}

CapsuleController::~CapsuleController()
{
    if (m_Actor != nullptr)
        m_Actor->release();
}

void CapsuleController::release()
{
    if (m_Manager != nullptr)
        m_Manager->Forget(*this);
    Delete(this);
}

bool CapsuleController::setPosition(const PxExtendedVec3& position)
{
    if (!Finite(position))
        return false;
    m_Position = position;
    PlaceActor();
    return true;
}

void CapsuleController::PlaceActor()
{
    m_Actor->setGlobalPose(PxTransform(PxVec3(PxReal(m_Position.x), PxReal(m_Position.y), PxReal(m_Position.z))),
                           false);
}

void CapsuleController::UpdateGeometry()
{
    m_Shape->setGeometry(PxCapsuleGeometry(m_Radius, 0.5f * m_Height));
}

bool CapsuleController::setRadius(PxReal radius)
{
    if (!(radius > 0) || !std::isfinite(radius))
        return false;
    m_Radius = radius;
    UpdateGeometry();
    return true;
}

bool CapsuleController::setHeight(PxReal height)
{
    if (!(height > 0) || !std::isfinite(height))
        return false;
    m_Height = height;
    UpdateGeometry();
    return true;
}

// The move's filter is always asked: it keeps the own shape and triggers out.
static PxQueryFilterData QueryDataOf(const MoveFilter& filter)
{
    const PxControllerFilters& filters = filter.Filters();
    PxQueryFilterData query;
    if (filters.mFilterData != nullptr)
        query.data = *filters.mFilterData;
    query.flags = PxQueryFlags(PxQueryFlag::ePREFILTER);
    if (filters.mFilterFlags.isSet(PxQueryFlag::eSTATIC))
        query.flags |= PxQueryFlag::eSTATIC;
    if (filters.mFilterFlags.isSet(PxQueryFlag::eDYNAMIC))
        query.flags |= PxQueryFlag::eDYNAMIC;
    return query;
}

void CapsuleController::RecoverFromOverlap(MoveFilter& filter)
{
    const PxQueryFilterData query = QueryDataOf(filter);
    const Scene& scene = static_cast<const Scene&>(m_Manager->getScene());
    for (int i = 0; i < kRecoveryIterations; ++i)
    {
        const PxTransform pose(PxVec3(PxReal(m_Position.x), PxReal(m_Position.y), PxReal(m_Position.z)), kUpright);
        PxVec3 direction;
        PxReal depth = 0;
        if (!scene.Penetration(PxCapsuleGeometry(m_Radius + m_ContactOffset, 0.5f * m_Height), pose, query, &filter,
                               direction, depth) ||
            depth < 1e-5f)
            return;
        m_Position.x += direction.x * (depth + kBackoff);
        m_Position.y += direction.y * (depth + kBackoff);
        m_Position.z += direction.z * (depth + kBackoff);
    }
}

bool CapsuleController::Sweep(const PxExtendedVec3& from, const PxVec3& dir, PxReal distance, MoveFilter& filter,
                              PxSweepHit& hit) const
{
    PxSweepBuffer buffer;
    const PxTransform pose(PxVec3(PxReal(from.x), PxReal(from.y), PxReal(from.z)), kUpright);
    const PxQueryFilterData query = QueryDataOf(filter);
    if (!m_Manager->getScene().sweep(PxCapsuleGeometry(m_Radius, 0.5f * m_Height), pose, dir, distance, buffer,
                                     PxHitFlags(PxHitFlag::eDEFAULT), query, &filter, nullptr, m_ContactOffset) ||
        !buffer.hasBlock)
        return false;
    hit = buffer.block;
    return true;
}

PxVec3 CapsuleController::FaceBelow(const PxSweepHit& hit, const PxExtendedVec3& centre) const
{
    const PxRigidActor* actor = hit.shape->getActor();
    if (actor == nullptr)
        return hit.normal;
    // A ray down through the touched shape just beyond the contact, seen from the capsule's axis, from high
    // enough above it to start outside any slope up to about 87 degrees.
    const PxReal skin = m_Radius + m_ContactOffset;
    PxVec3 away(PxReal(double(hit.position.x) - centre.x), 0.0f, PxReal(double(hit.position.z) - centre.z));
    away = Normalised(away) * (0.05f * skin);
    const PxVec3 origin = hit.position + away + PxVec3(0.0f, skin, 0.0f);
    const PxGeometryHolder geometry = hit.shape->getGeometry();
    PxRaycastHit face;
    if (PxGeometryQuery::raycast(origin, PxVec3(0, -1, 0), geometry.any(),
                                 actor->getGlobalPose().transform(hit.shape->getLocalPose()), 2.0f * skin,
                                 PxHitFlags(PxHitFlag::eDEFAULT), 1, &face) == 1 &&
        face.distance > 0.0f)
        return face.normal;
    return hit.normal;
}

void CapsuleController::Remember(const PxSweepHit& hit, const PxVec3& dir)
{
    for (int i = 0; i < m_Touched.size(); ++i)
        if (m_Touched[i].shape == hit.shape)
            return;
    Touched touched;
    touched.shape = hit.shape;
    touched.hit.controller = this;
    touched.hit.worldPos = PxExtendedVec3(hit.position.x, hit.position.y, hit.position.z);
    touched.hit.worldNormal = hit.normal;
    touched.hit.dir = dir;
    touched.hit.length = hit.distance;
    touched.hit.shape = hit.shape;
    touched.hit.actor = hit.actor;
    touched.hit.triangleIndex = hit.faceIndex;
    m_Touched.push_back(touched);
}

bool CapsuleController::Pass(PxExtendedVec3& position, PxVec3 motion, int iterations, bool side, PxReal minDist,
                             MoveFilter& filter, PxSweepHit* last)
{
    bool stopped = false;
    const PxVec3 intended = motion;
    for (int i = 0; i < iterations; ++i)
    {
        const PxReal length = motion.magnitude();
        if (!(length > std::max(minDist, 1e-6f)))
            break;
        const PxVec3 dir = motion * (1.0f / length);
        PxSweepHit hit;
        if (!Sweep(position, dir, length, filter, hit))
        {
            position.x += motion.x;
            position.y += motion.y;
            position.z += motion.z;
            break;
        }
        const PxReal advance = std::max(hit.distance - kBackoff, 0.0f);
        position.x += dir.x * advance;
        position.y += dir.y * advance;
        position.z += dir.z * advance;
        Remember(hit, dir);
        if (last != nullptr)
            *last = hit;
        PxVec3 normal = hit.normal;
        if (side)
        {
            // Steep slopes stop the character as walls do: only their upright part pushes back.
            if (normal.y < m_SlopeLimit)
                normal = Normalised(PxVec3(normal.x, 0.0f, normal.z));
            else
            {
                // A walkable slope is climbed by sliding along it; it is no side collision.
                motion = motion - dir * advance;
                motion = motion - hit.normal * motion.dot(hit.normal);
                continue;
            }
            stopped = true;
            if (normal.magnitude() == 0.0f)
                break;
        }
        else
        {
            stopped = true;
            break;
        }
        motion = motion - dir * advance;
        motion = motion - normal * motion.dot(normal);
        // A wall never turns a level move into a rise.
        if (intended.y <= 0.0f && motion.y > 0.0f)
            motion.y = 0.0f;
    }
    return stopped;
}

CapsuleController::Attempt CapsuleController::Try(const PxExtendedVec3& start, const PxVec3& disp, PxReal step,
                                                  PxReal minDist, MoveFilter& filter)
{
    Attempt attempt;
    attempt.position = start;
    const PxReal rise = std::max(disp.y, 0.0f), fall = std::max(-disp.y, 0.0f);
    const PxVec3 sideways(disp.x, 0.0f, disp.z);

    // Up: the motion's rise and the step offset; the step given back below is what was climbed of it.
    PxReal climbedStep = 0.0f;
    if (rise + step > 0.0f)
    {
        const double before = attempt.position.y;
        if (Pass(attempt.position, PxVec3(0.0f, rise + step, 0.0f), 1, false, 0.0f, filter, nullptr))
            attempt.flags |= PxControllerCollisionFlag::eCOLLISION_UP;
        climbedStep = std::min(step, PxReal(attempt.position.y - before));
    }
    if (Pass(attempt.position, sideways, kSideIterations, true, minDist, filter, nullptr))
        attempt.flags |= PxControllerCollisionFlag::eCOLLISION_SIDES;
    const PxReal down = fall + climbedStep;
    if (down > 0.0f)
    {
        PxSweepHit landing;
        if (Pass(attempt.position, PxVec3(0.0f, -down, 0.0f), 1, false, 0.0f, filter, &landing))
        {
            attempt.flags |= PxControllerCollisionFlag::eCOLLISION_DOWN;
            attempt.landed = true;
            attempt.landingFace = FaceBelow(landing, attempt.position);
            attempt.landingHeight = double(landing.position.y) - (start.y - 0.5 * m_Height - m_Radius - m_ContactOffset);
        }
    }
    return attempt;
}

PxControllerCollisionFlags CapsuleController::move(const PxVec3& disp, PxReal minDist, PxReal elapsedTime,
                                                   const PxControllerFilters& filters, const PxObstacleContext*)
{
    m_LastElapsed = elapsedTime;
    if (m_Manager == nullptr || !Finite(disp))
        return PxControllerCollisionFlags();
    m_Touched.resize(0);
    MoveFilter filter(*this, m_Shape, m_Manager, filters);
    RecoverFromOverlap(filter);
    const PxExtendedVec3 start = m_Position;
    const PxReal sideLength = PxVec3(disp.x, 0.0f, disp.z).magnitude();
    // Steps are climbed from the ground only, while walking.
    const bool stepping = m_StepOffset > 0.0f && sideLength > minDist &&
                          m_LastFlags.isSet(PxControllerCollisionFlag::eCOLLISION_DOWN);
    Attempt attempt = Try(start, disp, stepping ? m_StepOffset : 0.0f, minDist, filter);
    if (stepping)
    {
        // The step is refused when it set the capsule on something higher than the step, or lifted it onto a
        // face steeper than the limit, or (in the constrained mode) lifted it further than the step and the
        // walkable slopes of the move allow.
        const double rise = attempt.position.y - start.y - std::max(disp.y, 0.0f);
        const bool steepAbove = attempt.landed && ((attempt.landingFace.y < m_SlopeLimit && rise > 1e-3) ||
                                                   attempt.landingHeight > m_StepOffset + 1e-3);
        bool tooHigh = false;
        if (m_ClimbingMode == PxCapsuleClimbingMode::eCONSTRAINED && m_SlopeLimit > 0.0f)
        {
            const double slope = std::sqrt(std::max(0.0, 1.0 - double(m_SlopeLimit) * m_SlopeLimit)) / m_SlopeLimit;
            tooHigh = rise > m_StepOffset + sideLength * slope + 2e-3;
        }
        if (steepAbove || tooHigh)
        {
            m_Touched.resize(0);
            attempt = Try(start, disp, 0.0f, minDist, filter);
        }
    }
    // Sweeps over distances no float holds end anywhere; such a move is not made.
    if (!Finite(attempt.position))
    {
        m_Touched.resize(0);
        return PxControllerCollisionFlags();
    }
    m_Position = attempt.position;
    PlaceActor();
    m_LastFlags = attempt.flags;

    if (m_Report != nullptr)
        for (int i = 0; i < m_Touched.size(); ++i)
        {
            const Touched& touched = m_Touched[i];
            PxController* other = m_Manager != nullptr && touched.hit.actor != nullptr
                                      ? m_Manager->findController(*touched.hit.actor)
                                      : nullptr;
            if (other != nullptr)
            {
                PxControllersHit hit;
                static_cast<PxControllerHit&>(hit) = static_cast<const PxControllerHit&>(touched.hit);
                hit.other = other;
                m_Report->onControllerHit(hit);
            }
            else
                m_Report->onShapeHit(touched.hit);
        }
    m_Touched.resize(0);
    return attempt.flags;
}

void ControllerManager::release()
{
    for (int i = 0; i < m_Controllers.size(); ++i)
        m_Controllers[i]->Orphan();
    m_Controllers.clear();
    Delete(this);
}

PxController* ControllerManager::getController(PxU32 index)
{
    return index < PxU32(m_Controllers.size()) ? m_Controllers[int(index)] : nullptr;
}

PxController* ControllerManager::createController(const PxControllerDesc& desc)
{
    if (desc.getType() != PxControllerShapeType::eCAPSULE || !desc.isValid())
        return nullptr;
    const PxCapsuleControllerDesc& capsule = static_cast<const PxCapsuleControllerDesc&>(desc);
    CapsuleController* controller = New<CapsuleController>(*this, capsule);
    if (controller == nullptr)
        return nullptr;
    m_Controllers.push_back(controller);
    if (!controller->Build(capsule))
    {
        controller->release();
        return nullptr;
    }
    return controller;
}

void ControllerManager::purgeControllers()
{
    while (m_Controllers.size() > 0)
        m_Controllers[m_Controllers.size() - 1]->release();
}

PxController* ControllerManager::findController(const PxRigidActor& actor) const
{
    for (int i = 0; i < m_Controllers.size(); ++i)
        if (m_Controllers[i]->getActor() == &actor)
            return m_Controllers[i];
    return nullptr;
}

void ControllerManager::Forget(CapsuleController& controller)
{
    m_Controllers.remove(&controller);
}
} // namespace
} // namespace kit

PxControllerManager* PxCreateControllerManager(PxScene& scene, bool)
{
    return kit::New<kit::ControllerManager>(scene);
}

} // namespace physx
