/*
 * Turns a collider's geometry into fixtures on the right Box2D body, or hands it to a composite
 * collider, and redoes this when something it depends on changes. CreateShapes finds the body,
 * asks the derived class for its geometry and delivers it; DestroyShapes takes it back; Recreate
 * runs both and is where most property changes end up. Nothing is built until AddToManager has set
 * m_Scene. The fixtures in m_Fixtures share one body, so the first one answers for the rest. The
 * module's class registration, its component requirements and the polygon test shared by derived
 * colliders are here as well.
 */
#include "Modules/Physics2D/Public/Collider2D.h"

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2Contact.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/CompositeCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Collider2D, 53, kTypeIsAbstract, &Collider2D::InitializeClass, nullptr, nullptr)

ZORVA_DECLARE_CLASS_REGISTRATION(CircleCollider2D)
ZORVA_DECLARE_CLASS_REGISTRATION(CapsuleCollider2D)
ZORVA_DECLARE_CLASS_REGISTRATION(EdgeCollider2D)
ZORVA_DECLARE_CLASS_REGISTRATION(BoxCollider2D)
ZORVA_DECLARE_CLASS_REGISTRATION(PolygonCollider2D)
ZORVA_DECLARE_CLASS_REGISTRATION(CompositeCollider2D)
ZORVA_DECLARE_CLASS_REGISTRATION(Joint2D)
ZORVA_DECLARE_CLASS_REGISTRATION(AnchoredJoint2D)
ZORVA_DECLARE_CLASS_REGISTRATION(HingeJoint2D)
ZORVA_DECLARE_CLASS_REGISTRATION(SpringJoint2D)
ZORVA_DECLARE_CLASS_REGISTRATION(DistanceJoint2D)
ZORVA_DECLARE_CLASS_REGISTRATION(FrictionJoint2D)
ZORVA_DECLARE_CLASS_REGISTRATION(RelativeJoint2D)
ZORVA_DECLARE_CLASS_REGISTRATION(SliderJoint2D)
ZORVA_DECLARE_CLASS_REGISTRATION(TargetJoint2D)
ZORVA_DECLARE_CLASS_REGISTRATION(FixedJoint2D)
ZORVA_DECLARE_CLASS_REGISTRATION(WheelJoint2D)
ZORVA_DECLARE_CLASS_REGISTRATION(Effector2D)
ZORVA_DECLARE_CLASS_REGISTRATION(AreaEffector2D)
ZORVA_DECLARE_CLASS_REGISTRATION(PointEffector2D)
ZORVA_DECLARE_CLASS_REGISTRATION(PlatformEffector2D)
ZORVA_DECLARE_CLASS_REGISTRATION(SurfaceEffector2D)
ZORVA_DECLARE_CLASS_REGISTRATION(BuoyancyEffector2D)
ZORVA_DECLARE_CLASS_REGISTRATION(PhysicsUpdateBehaviour2D)
ZORVA_DECLARE_CLASS_REGISTRATION(ConstantForce2D)
ZORVA_DECLARE_CLASS_REGISTRATION(PhysicsMaterial2D)
ZORVA_DECLARE_CLASS_REGISTRATION(Rigidbody2D)
ZORVA_DECLARE_CLASS_REGISTRATION(Physics2DSettings)

void RegisterPhysics2DClasses()
{
    RegisterClass_Rigidbody2D("Physics2D");
    RegisterClass_Collider2D("Physics2D");
    RegisterClass_CircleCollider2D("Physics2D");
    RegisterClass_CapsuleCollider2D("Physics2D");
    RegisterClass_EdgeCollider2D("Physics2D");
    RegisterClass_BoxCollider2D("Physics2D");
    RegisterClass_PolygonCollider2D("Physics2D");
    RegisterClass_CompositeCollider2D("Physics2D");
    RegisterClass_Joint2D("Physics2D");
    RegisterClass_AnchoredJoint2D("Physics2D");
    RegisterClass_SpringJoint2D("Physics2D");
    RegisterClass_DistanceJoint2D("Physics2D");
    RegisterClass_FrictionJoint2D("Physics2D");
    RegisterClass_HingeJoint2D("Physics2D");
    RegisterClass_RelativeJoint2D("Physics2D");
    RegisterClass_SliderJoint2D("Physics2D");
    RegisterClass_TargetJoint2D("Physics2D");
    RegisterClass_FixedJoint2D("Physics2D");
    RegisterClass_WheelJoint2D("Physics2D");
    RegisterClass_Effector2D("Physics2D");
    RegisterClass_AreaEffector2D("Physics2D");
    RegisterClass_BuoyancyEffector2D("Physics2D");
    RegisterClass_PointEffector2D("Physics2D");
    RegisterClass_PlatformEffector2D("Physics2D");
    RegisterClass_SurfaceEffector2D("Physics2D");
    RegisterClass_PhysicsUpdateBehaviour2D("Physics2D");
    RegisterClass_ConstantForce2D("Physics2D");
    RegisterClass_PhysicsMaterial2D("Physics2D");
    RegisterClass_Physics2DSettings("Physics2D");
}

namespace
{
// The classes a 2D component needs on its game object; the joints' pairs stand for classes still to come, and
// the rules skip classes the program does not have.
const ComponentRequirement kPhysics2DRequirements[] = {
    {"Rigidbody2D", "Transform"},         {"Collider2D", "Transform"},
    {"CircleCollider2D", "Transform"},    {"CapsuleCollider2D", "Transform"},
    {"EdgeCollider2D", "Transform"},      {"BoxCollider2D", "Transform"},
    {"PolygonCollider2D", "Transform"},   {"CompositeCollider2D", "Rigidbody2D"},
    {"CompositeCollider2D", "Transform"}, {"Joint2D", "Transform"},
    {"Joint2D", "Rigidbody2D"},           {"AnchoredJoint2D", "Transform"},
    {"AnchoredJoint2D", "Rigidbody2D"},   {"SpringJoint2D", "Transform"},
    {"SpringJoint2D", "Rigidbody2D"},     {"DistanceJoint2D", "Transform"},
    {"DistanceJoint2D", "Rigidbody2D"},   {"FrictionJoint2D", "Transform"},
    {"FrictionJoint2D", "Rigidbody2D"},   {"HingeJoint2D", "Transform"},
    {"HingeJoint2D", "Rigidbody2D"},      {"RelativeJoint2D", "Transform"},
    {"RelativeJoint2D", "Rigidbody2D"},   {"SliderJoint2D", "Transform"},
    {"SliderJoint2D", "Rigidbody2D"},     {"TargetJoint2D", "Transform"},
    {"TargetJoint2D", "Rigidbody2D"},     {"FixedJoint2D", "Transform"},
    {"FixedJoint2D", "Rigidbody2D"},      {"WheelJoint2D", "Transform"},
    {"WheelJoint2D", "Rigidbody2D"},      {"ConstantForce2D", "Rigidbody2D"},
};
// The row count comes from the array itself, so a new requirement only needs a new row.
const ComponentRequirementTable kPhysics2DRequirementTable = {
    kPhysics2DRequirements, sizeof(kPhysics2DRequirements) / sizeof(kPhysics2DRequirements[0])};
} // namespace

void RegisterPhysics2DModule()
{
    // The list stores the table's address, which stays valid because the table has static storage.
    GetEngineEventCallbacks().requirementTables.push_back(&kPhysics2DRequirementTable);
}

MessageIdentifier kSetPolygon2D("OnSetPolygon2D", MessageIdentifier::kNoOptions);

namespace
{
constexpr float kMaxDensity = 1000000.0f;

bool IsFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

Transform* TransformOf(const Component& component)
{
    GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<Transform>() : nullptr;
}

bool IsActiveInHierarchy(const Component& component)
{
    GameObject* go = component.GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

// The twist about Z of a rotation, halved: a in q = (0, 0, sin a, cos a).
float HalfTwist(Quaternionf q)
{
    // q and -q are the same rotation. Making w non-negative keeps the half angle within -90 to 90
    // degrees; a quarter turn gives 45 whichever sign it was stored with.
    if (q.w < 0.0f)
    {
        q.z = -q.z;
        q.w = -q.w;
    }
    return std::atan2(q.z, q.w);
}

// The inverse of a pose made of a position and the twist about Z of a rotation.
Matrix4x4f InversePlanarPose(const Vector3f& position, const Quaternionf& rotation)
{
    const float a = HalfTwist(rotation);
    Matrix4x4f inverse;
    // Rebuilding the quaternion from the half twist alone leaves any turn about X or Y out of the
    // inverse, so that part remains in the matrix multiplied onto it.
    inverse.SetTRInverse(position, Quaternionf(0.0f, 0.0f, std::sin(a), std::cos(a)));
    return inverse;
}

bool QualifyingBody(Rigidbody2D* body, Rigidbody2D* excluded)
{
    // A body can take fixtures only while it is active and has its Box2D body. The excluded one is
    // the body a collider is just leaving.
    return body != nullptr && body != excluded && IsActiveInHierarchy(*body) && body->GetBody() != nullptr;
}

void WakeUnlessStatic(zorva2d::b2Body* body)
{
    if (body->GetType() != zorva2d::b2_staticBody)
        body->SetAwake(true);
}

// A body moved by a script carries its colliders along: their matrices against it differ only by rounding.
bool SamePlacement(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // The tolerance is 0.00001 for entries up to 1 and grows with larger ones: an entry of 100 may
    // differ by 0.001. The negated comparison makes NaN count as a difference.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) <= 1e-5f * std::max(1.0f, std::fabs(b[i]))))
            return false;
    return true;
}

void OnSetPolygon2DMessage(Object* receiver, int, MessageData& data)
{
    // The cast relies on the callback being registered for Collider2D; SetPolygon is virtual, so
    // the derived collider decides what to do with the paths.
    if (const Polygon2D* polygon = data.GetData<const Polygon2D*>())
        static_cast<Collider2D*>(receiver)->SetPolygon(*polygon);
}
} // namespace

Collider2D::~Collider2D()
{
    // Pairs held by the manager refer to this collider, so they must go before its memory does.
    if (PhysicsManager2D* manager = GetPhysicsManager2DPtr())
        manager->RemoveColliderPairs(*this);
}

Collider2D::Collider2D(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Fixtures(kMemPhysics2D)
{
}

void Collider2D::InitializeClass()
{
    RegisterMessageCallback<&Collider2D::RefilterShapes>(kLayersChanged);
    RegisterMessageCallback<&Collider2D::OnCompositeColliderAdded>(kCompositeColliderAdded);
    RegisterMessageCallback<&Collider2D::OnCompositeColliderRemoved>(kCompositeColliderRemoved);
    MessageHandler::Get().SetClassMessageCallback(TypeOf<Collider2D>(), kSetPolygon2D, &OnSetPolygon2DMessage,
                                                  nullptr);
}

template <class TransferFunction> void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_UsedByEffector, "m_UsedByEffector");
    transfer.Transfer(m_UsedByComposite, "m_UsedByComposite", 0x800000);
    transfer.Align();
    transfer.Transfer(m_Offset, "m_Offset");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Collider2D)

void Collider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // std::clamp lets NaN through, hence the separate test.
    m_Density = std::isnan(m_Density) ? 1.0f : std::clamp(m_Density, 0.0f, kMaxDensity);
    // A usage of 0 means the collider cannot be merged. SetUsedByComposite keeps the same rule for
    // values set at run time.
    if (GetCompositeUsage() == 0)
        m_UsedByComposite = false;
    if (!IsFinite(m_Offset))
        m_Offset = Vector2f(0, 0);
}

void Collider2D::Reset()
{
    Super::Reset();
    m_Density = 1.0f;
    m_Material = PPtr<PhysicsMaterial2D>();
    m_IsTrigger = false;
    m_UsedByEffector = false;
    m_UsedByComposite = false;
    m_Offset = Vector2f(0, 0);
}

float Collider2D::GetDefaultContactOffset()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    return settings != nullptr ? settings->GetDefaultContactOffset() : b2_polygonRadius;
}

Vector2f Collider2D::SanitisedSize(Vector2f size)
{
    // One bad side replaces both: (infinity, 3) becomes (1, 1), while (-2, 3) only has its first
    // side raised to 0.0001.
    if (!std::isfinite(size.x) || !std::isfinite(size.y))
        return Vector2f(1.0f, 1.0f);
    return Vector2f(std::max(size.x, 0.0001f), std::max(size.y, 0.0001f));
}

void Collider2D::ChangeSize(Vector2f& stored, const Vector2f& size)
{
    const Vector2f change = size - stored;
    // The comparison is with the stored size, so a slow drift is taken up once it adds up to more
    // than 0.00001. A NaN fails the comparison and goes on to be cleaned.
    if (change.x * change.x + change.y * change.y <= 1e-10f)
        return;
    stored = SanitisedSize(size);
    Recreate(nullptr);
}

float Collider2D::SanitisedEdgeRadius(float radius)
{
    return std::isfinite(radius) ? std::clamp(radius, 0.0f, 1000000.0f) : 0.0f;
}

void Collider2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Nothing is built for an inactive object. Otherwise bits 4 and 8 of the mode always build
    // afresh, bits 1 and 2 build unless a composite already lists this collider, and mode 0 or bit
    // 16 rebuilds an enabled collider and clears a disabled one.
    Super::AwakeFromLoad(mode);
    if (!IsActiveInHierarchy(*this))
        return;
    // The composite has to be known before IsMerged can ask it about this collider.
    SetComposite(CompositeCollider2D::FindCompositeCollider(*this, nullptr));
    // A loaded composite already holds this collider's geometry in its entries and its stored union.
    const bool merged = IsMerged(true);
    if ((mode & (4 | 8)) != 0 || ((mode & (1 | 2)) != 0 && !merged))
    {
        // CreateShapes adds to m_Fixtures, so old fixtures have to be gone first.
        if (!m_Fixtures.empty())
            DestroyShapes(kDestroyRebuildInPlace, true);
        CreateShapes(nullptr);
        return;
    }
    if ((mode & (1 | 2)) != 0)
    {
        // Only a merged collider gets this far with these bits, so GetComposite is not null. The
        // body's scale is noted because RefreshPlacement compares it later.
        Rigidbody2D* body = GetComposite()->GetAttachedRigidbody(true);
        m_BodyScale = body != nullptr ? body->GetTransformRef().GetLocalScale() : Vector3f(1.0f, 1.0f, 1.0f);
        return;
    }
    if (mode == 0 || (mode & 16) != 0)
    {
        if (GetEnabled())
            Recreate(nullptr);
        else
            DestroyShapes(kDestroyDisable, true);
    }
}

void Collider2D::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    if (enabled)
    {
        // The flag goes first: CreateShapes refuses to build while GetEnabled is false.
        Super::SetEnabled(true);
        if (IsActiveInHierarchy(*this))
            CreateShapes(nullptr);
    }
    else
    {
        DestroyShapes(kDestroyDisable, true);
        Super::SetEnabled(false);
    }
}

void Collider2D::Deactivate(int operation)
{
    // Both this call and DestroyShapes need the scene, so m_Scene is cleared only at the end.
    // Operation 0 keeps it, along with the composite link, and the collider can be built again
    // without another AddToManager.
    if (m_Scene != nullptr)
        m_Scene->RemoveIgnoredPairsOf(this);
    DestroyShapes(operation == 0 ? kDestroyDisable : kDestroyLeave, operation != 2);
    Super::Deactivate(operation);
    if (operation != 0)
        m_Scene = nullptr;
}

zorva2d::b2Body* Collider2D::FindBodyAndMatrix(Rigidbody2D* excluded, Rigidbody2D*& rigidbody,
                                               Matrix4x4f& matrix) const
{
    // Picks the body in a fixed order: the object's own, then the nearest qualifying ancestor's,
    // then the scene's ground body with a null rigidbody. The matrix takes collider space to that
    // body's space. With a body at (10, 0) and this collider on a child at (12, 0), neither
    // turned, it moves points by (2, 0).
    Transform* transform = TransformOf(*this);
    rigidbody = nullptr;
    const Matrix4x4f localToWorld = transform->GetLocalToWorldMatrix();
    Rigidbody2D* own = GetGameObject().QueryComponent<Rigidbody2D>();
    if (QualifyingBody(own, excluded))
    {
        // The body carries the position and the turn about Z; the shapes keep the scale and any other turn.
        Matrix4x4f noTranslation = localToWorld;
        noTranslation.Get(0, 3) = noTranslation.Get(1, 3) = noTranslation.Get(2, 3) = 0.0f;
        matrix = InversePlanarPose(Vector3f(0.0f, 0.0f, 0.0f), transform->GetRotation());
        matrix *= noTranslation;
        rigidbody = own;
        return own->GetBody();
    }
    for (Transform* parent = transform->GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        Rigidbody2D* body = parent->GetGameObject().QueryComponent<Rigidbody2D>();
        // A body that does not qualify is passed over and the climb goes on, unlike the search in
        // GetAttachedRigidbody, which stops at the first Rigidbody2D it meets.
        if (!QualifyingBody(body, excluded))
            continue;
        // The inverse holds only position and twist, so the ancestor's scale stays in the matrix
        // and ends up in the shapes.
        matrix = InversePlanarPose(parent->GetPosition(), parent->GetRotation());
        matrix *= localToWorld;
        rigidbody = body;
        return body->GetBody();
    }
    matrix = localToWorld;
    return m_Scene != nullptr ? m_Scene->GetGroundBody() : nullptr;
}

Rigidbody2D* Collider2D::GetAttachedRigidbody(bool search) const
{
    // Existing fixtures answer first, even if the hierarchy has changed since they were made;
    // ReattachToRigidbody uses that to learn the old body. A body without an owner falls through
    // to the search.
    if (!m_Fixtures.empty())
        if (zorva2d::b2BodyOwner* owner = m_Fixtures[0]->GetBody()->GetUserData())
            return static_cast<Rigidbody2D*>(owner);
    if (!search || GetGameObjectPtr() == nullptr)
        return nullptr;
    for (Transform* t = TransformOf(*this); t != nullptr; t = t->GetParent())
        if (Rigidbody2D* body = t->GetGameObject().QueryComponent<Rigidbody2D>())
            return body;
    return nullptr;
}

zorva2d::b2Body* Collider2D::GetBody() const
{
    return m_Fixtures.empty() ? nullptr : m_Fixtures[0]->GetBody();
}

bool Collider2D::GetRendererLocalBounds(AABB& bounds) const
{
    Renderer* renderer = m_GameObject != nullptr ? m_GameObject->QueryComponent<Renderer>() : nullptr;
    if (renderer == nullptr)
        return false;
    renderer->GetLocalAABB(bounds);
    // One positive extent is enough, so a flat sprite counts; only bounds without any extent are
    // refused.
    return bounds.m_Extent.x > 0.0f || bounds.m_Extent.y > 0.0f || bounds.m_Extent.z > 0.0f;
}

void Collider2D::ResolveMaterial(float& friction, float& bounciness) const
{
    // The first material found wins: the collider's own, its body's, then the default in the
    // settings. If there is none, friction is 0.4 and bounciness 0.
    const PhysicsMaterial2D* material = m_Material;
    if (material == nullptr)
        if (Rigidbody2D* body = GetAttachedRigidbody(true))
            material = body->GetMaterial();
    if (material == nullptr)
        if (const Physics2DSettings* settings = GetPhysics2DSettings())
            material = settings->GetDefaultMaterial();
    friction = material != nullptr ? material->GetFriction() : 0.4f;
    bounciness = material != nullptr ? material->GetBounciness() : 0.0f;
}

bool Collider2D::CreateShapes(Rigidbody2D* excluded)
{
    // Expects the collider's old fixtures to be gone already. The status is reset first so that a
    // failing BuildShapes can leave its own reason in it, and false means that no new geometry was
    // produced.
    m_BuildStatus = kColliderBuilt;
    if (!IsActiveInHierarchy(*this) || !GetEnabled() || !IsActiveAndEnabled() || m_Scene == nullptr ||
        m_Scene->GetWorld() == nullptr)
        return false;
    Rigidbody2D* rigidbody = nullptr;
    Matrix4x4f matrix;
    zorva2d::b2Body* body = FindBodyAndMatrix(excluded, rigidbody, matrix);
    if (body == nullptr)
        return false;
    // When a body is being left, the remembered composite may belong to it, so the search is
    // repeated for the new body before IsMerged is asked.
    if (excluded != nullptr)
        SetComposite(CompositeCollider2D::FindCompositeCollider(*this, rigidbody));
    // Asked without the listing, because the collider only enters the composite's list through the
    // calls below.
    const bool merged = IsMerged(false);
    CompositeCollider2D* composite = merged ? GetComposite() : nullptr;
    const int usage = GetCompositeUsage();
    ColliderShapes2D shapes(kMemTempAlloc);
    bool built = true;
    if (!merged || usage != 2)
    {
        // A merged collider hands over its list even after a failed build, so the composite is
        // told in that case too.
        built = BuildShapes(shapes, matrix);
        if (merged)
            composite->AddColliderShapes(*this, shapes);
        else if (built)
            AppendFixtures(*body, rigidbody, shapes, true);
    }
    else
    {
        // Usage 2 delivers outlines instead of polygon shapes, and no fixtures are made here.
        ClipperPaths2D paths;
        built = GetCompositePaths(paths, matrix);
        composite->AddColliderPaths(*this, paths);
    }
    // The shapes are only temporary and go back to the scene on every route, a failed build
    // included. Nothing may hold a pointer to them after this loop.
    for (b2Shape* shape : shapes)
        m_Scene->FreeShape(shape);
    if (!built)
        return false;
    // Recorded only after a successful build: RefreshPlacement compares against these two to
    // decide whether a move needs a rebuild.
    m_ColliderToBody = matrix;
    m_BodyScale = rigidbody != nullptr ? rigidbody->GetTransformRef().GetLocalScale() : Vector3f(1.0f, 1.0f, 1.0f);
    return true;
}

void Collider2D::AppendFixtures(zorva2d::b2Body& body, Rigidbody2D* rigidbody, const ColliderShapes2D& shapes,
                                bool resetMass)
{
    float friction, bounciness;
    ResolveMaterial(friction, bounciness);
    // The collider's density counts only on a dynamic body that works out its own mass; elsewhere
    // the fixtures get 1.
    const bool ownDensity =
        rigidbody != nullptr && rigidbody->GetUseAutoMass() && rigidbody->GetBodyType() == kRigidbodyDynamic;
    zorva2d::b2FixtureDef def;
    def.userData = this;
    def.friction = friction;
    def.restitution = bounciness;
    def.density = ownDensity ? m_Density : 1.0f;
    def.isSensor = m_IsTrigger;
    m_Fixtures.reserve(m_Fixtures.size() + shapes.size());
    for (b2Shape* shape : shapes)
    {
        def.shape = shape;
        m_Fixtures.push_back(body.CreateFixture(&def, false));
    }
    // ResetMassData sums over all the body's fixtures, so one call after the loop is enough. A
    // caller adding several batches can pass false and do it once itself.
    if (resetMass)
        body.ResetMassData();
}

void Collider2D::AddShapesAsFixtures(const ColliderShapes2D& shapes, bool resetMass)
{
    Rigidbody2D* rigidbody = nullptr;
    Matrix4x4f matrix;
    // Further shapes go to the body that already holds this collider's fixtures, which keeps them
    // all on one body. The shapes still belong to the caller.
    zorva2d::b2Body* body = m_Fixtures.empty() ? FindBodyAndMatrix(nullptr, rigidbody, matrix) : GetBody();
    if (!m_Fixtures.empty())
        rigidbody = GetAttachedRigidbody(false);
    if (body != nullptr && !shapes.empty())
        AppendFixtures(*body, rigidbody, shapes, resetMass);
}

void Collider2D::RemoveFixtureRange(size_t first, size_t last, bool resetMass)
{
    // Both ends are included: 2 to 4 removes three fixtures. An empty list fails the second test,
    // so reading the first fixture below is valid.
    if (first > last || last >= m_Fixtures.size())
        return;
    zorva2d::b2Body* body = m_Fixtures[0]->GetBody();
    // The index is unsigned and is tested before it is lowered: for 2 to 4 it starts at 5 and
    // visits 4, 3, 2. This also ends properly when first is 0.
    for (size_t i = last + 1; i-- > first;)
        body->DestroyFixture(m_Fixtures[i], false);
    m_Fixtures.erase(m_Fixtures.begin() + first, m_Fixtures.begin() + last + 1);
    if (resetMass)
        body->ResetMassData();
}

void Collider2D::DestroyOwnShapes(int mode, bool sendMessages)
{
    PhysicsContacts2D* contacts = m_Scene != nullptr ? m_Scene->GetContacts() : nullptr;
    if (!m_Fixtures.empty())
    {
        // A rebuild in place keeps its pairs: they stay rather than exit and enter again.
        if (mode == kDestroyRebuildInPlace && contacts != nullptr)
            contacts->MarkColliderPairs(this);
        // Fetched before the loop, since the fixture it is read from is about to be destroyed.
        zorva2d::b2Body* body = m_Fixtures[0]->GetBody();
        for (size_t i = m_Fixtures.size(); i-- > 0;)
            body->DestroyFixture(m_Fixtures[i], false);
        body->ResetMassData();
        m_Fixtures.clear_dealloc();
        // A rebuild tells once it has built again.
        if (mode != kDestroyRebuildInPlace && mode != kDestroyMoveBody)
            NotifyFixturesChanged(m_Scene);
    }
    m_BuildStatus = kColliderBuilt;
    // Forgets the recorded placement even if there were no fixtures; the next successful
    // CreateShapes records a new one.
    m_ColliderToBody = Matrix4x4f::identity;
    if (contacts == nullptr)
        return;
    // What happens to the contact pairs depends on the mode: disabling reports them if the
    // settings ask for it, leaving or changing body drops them, and a rebuild in place has marked
    // them above.
    if (mode == kDestroyDisable)
    {
        const Physics2DSettings* settings = GetPhysics2DSettings();
        if (settings != nullptr && settings->GetCallbacksOnDisable())
            contacts->ReportContacts(this, sendMessages);
    }
    else if (mode == kDestroyLeave || mode == kDestroyMoveBody)
        contacts->RemoveColliderPairs(this);
}

void Collider2D::DestroyShapes(int mode, bool sendMessages)
{
    DestroyOwnShapes(mode, sendMessages);
    // A rebuild in place keeps the composite's entry; CreateShapes hands over the new geometry
    // afterwards.
    if (mode == kDestroyRebuildInPlace)
        return;
    CompositeCollider2D* composite = GetComposite();
    if (composite != nullptr && composite->FindSubCollider(*this) != nullptr)
        composite->RemoveCollider(*this);
    // Disabling keeps the link, which lets SetEnabled merge the collider again without a search.
    if (mode == kDestroyLeave)
        m_Composite = PPtr<CompositeCollider2D>();
}

void Collider2D::Recreate(Rigidbody2D* excluded)
{
    // A non-null argument names the body being left: its pairs are dropped and the body search
    // skips it. Null rebuilds in place and keeps the pairs.
    const int mode = excluded != nullptr ? kDestroyMoveBody : kDestroyRebuildInPlace;
    CompositeCollider2D* composite = GetComposite();
    if (IsMerged(true))
    {
        // Leaving the composite here is part of the rebuild: the composite waits for the new geometry.
        const bool notifying = composite->IsNotifying();
        // The previous value is put back afterwards, so a rebuild inside another one does not end
        // the outer one's state.
        composite->SetNotifying(true);
        DestroyShapes(mode, true);
        composite->SetNotifying(notifying);
    }
    else
    {
        // Must come before the destruction: the touching bodies are found through contacts, which
        // vanish with the fixtures.
        WakeTouchingBodies();
        DestroyShapes(mode, true);
    }
    composite = GetComposite();
    // Needed when SetUsedByComposite has just cleared the flag: the old entry goes before the
    // collider gets fixtures of its own, or its geometry would exist twice.
    if (!m_UsedByComposite && composite != nullptr && composite->FindSubCollider(*this) != nullptr)
        composite->RemoveCollider(*this);
    // Pairs marked to survive the rebuild have no shapes behind them if nothing was built, so they
    // are dropped.
    if (!CreateShapes(excluded) && m_Scene != nullptr && m_Scene->GetContacts() != nullptr)
        m_Scene->GetContacts()->RemoveColliderPairs(this);
    // Without a search this finds a body only through existing fixtures, so a merged collider
    // wakes nothing here.
    if (Rigidbody2D* body = GetAttachedRigidbody(false))
        body->GetBody()->SetAwake(true);
    NotifyFixturesChanged(m_Scene);
}

void Collider2D::ReattachToRigidbody()
{
    const bool merged = IsMerged(false);
    CompositeCollider2D* composite = GetComposite();
    // Compares the body the geometry sits on now with the one the hierarchy gives. An unmerged
    // collider with the same answer is done; a merged one always looks for its composite again.
    Rigidbody2D* current = merged ? composite->GetAttachedRigidbody(false) : GetAttachedRigidbody(false);
    Rigidbody2D* next = Rigidbody2D::FindAttachedRigidbody(GetGameObject(), nullptr);
    if (!merged && current == next)
        return;
    if (merged)
    {
        // The entry is removed while m_Composite still points at the old composite; after
        // SetComposite it could no longer be reached.
        if (composite->FindSubCollider(*this) != nullptr)
            composite->RemoveCollider(*this);
        SetComposite(CompositeCollider2D::FindCompositeCollider(*this, next));
    }
    // The old body is excluded only if it really changes. Coming from no rigidbody at all, current
    // is null and this is a rebuild in place.
    Recreate(current != next ? current : nullptr);
}

void Collider2D::AttachToRigidbody(Rigidbody2D& body)
{
    CompositeCollider2D* composite = GetComposite();
    // Leaves the old composite before the link to it is replaced. A disabled collider only gets
    // the new link and is built when it is enabled.
    if (composite != nullptr && composite->FindSubCollider(*this) != nullptr)
        composite->RemoveCollider(*this);
    SetComposite(CompositeCollider2D::FindCompositeCollider(*this, &body));
    if (GetEnabled())
        Recreate(nullptr);
}

// ---- Composites

CompositeCollider2D* Collider2D::GetComposite() const
{
    return m_Composite.Dereference();
}

void Collider2D::SetComposite(CompositeCollider2D* composite)
{
    m_Composite = PPtr<CompositeCollider2D>(composite);
}

bool Collider2D::IsMerged(bool listed) const
{
    // With listed false this tells whether the collider is meant to be merged; with true, whether
    // the composite actually holds an entry for it. Both need a composite, the flag and a usage
    // other than 0.
    CompositeCollider2D* composite = GetComposite();
    if (composite == nullptr || !m_UsedByComposite || GetCompositeUsage() == 0)
        return false;
    return !listed || composite->FindSubCollider(*this) != nullptr;
}

bool Collider2D::GetCompositePaths(ClipperPaths2D& paths, const Matrix4x4f& matrix)
{
    (void)paths;
    (void)matrix;
    return false;
}

void Collider2D::SetUsedByComposite(bool used)
{
    // A collider with usage 0 turns the request into false, so asking a circle to merge changes
    // nothing.
    used = used && GetCompositeUsage() != 0;
    if (used == m_UsedByComposite)
        return;
    m_UsedByComposite = used;
    Recreate(nullptr);
}

void Collider2D::OnCompositeColliderAdded(CompositeCollider2D* composite)
{
    if (composite == nullptr || composite == GetComposite() || Is<CompositeCollider2D>())
        return;
    // A composite gathers only colliders of its own rigidbody; others ignore the message.
    if (GetAttachedRigidbody(true) != composite->GetAttachedRigidbody(true))
        return;
    // The link is kept for later, so that setting the flag can merge without a search.
    if (!m_UsedByComposite)
    {
        SetComposite(composite);
        return;
    }
    // The collider's own fixtures give way to an entry in the composite. Rebuild mode marks the
    // pairs first, so the change need not look like an exit and a new enter.
    DestroyShapes(kDestroyRebuildInPlace, true);
    SetComposite(composite);
    if (GetEnabled() && IsActiveInHierarchy(*this))
        CreateShapes(nullptr);
}

void Collider2D::OnCompositeColliderRemoved(CompositeCollider2D* composite)
{
    if (composite == nullptr || Is<CompositeCollider2D>())
        return;
    if (GetAttachedRigidbody(true) != composite->GetAttachedRigidbody(true))
        return;
    if (m_UsedByComposite)
        DestroyShapes(kDestroyRebuildInPlace, true);
    // Clearing the link before CreateShapes makes IsMerged false, so the geometry comes back as
    // the collider's own fixtures.
    SetComposite(nullptr);
    if (m_Scene != nullptr && m_UsedByComposite && GetEnabled() && IsActiveInHierarchy(*this))
        CreateShapes(nullptr);
}

void Collider2D::RefilterShapes()
{
    if (m_Fixtures.empty())
        return;
    for (zorva2d::b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
    zorva2d::b2Body* body = m_Fixtures[0]->GetBody();
    body->SetAwake(true);
    // Existing contacts keep the friction and restitution they were mixed with, so they are mixed
    // again from the fixtures: frictions 0.4 and 0.9 give 0.6, the root of 0.36, and the higher
    // restitution wins. The list covers the whole body, not just this collider.
    for (zorva2d::b2ContactEdge* edge = body->GetContactList(); edge != nullptr; edge = edge->next)
    {
        zorva2d::b2Contact* contact = edge->contact;
        zorva2d::b2Fixture* a = contact->GetFixtureA();
        zorva2d::b2Fixture* b = contact->GetFixtureB();
        contact->SetFriction(std::sqrt(a->GetFriction() * b->GetFriction()));
        contact->SetRestitution(std::max(a->GetRestitution(), b->GetRestitution()));
    }
}

void Collider2D::RefreshMaterial()
{
    if (m_Fixtures.empty())
        return;
    float friction, bounciness;
    ResolveMaterial(friction, bounciness);
    // The fixtures come first because RefilterShapes mixes the contact values from them.
    for (zorva2d::b2Fixture* fixture : m_Fixtures)
    {
        fixture->SetFriction(friction);
        fixture->SetRestitution(bounciness);
    }
    RefilterShapes();
}

void Collider2D::WakeTouchingBodies()
{
    if (m_Fixtures.empty())
        return;
    for (zorva2d::b2ContactEdge* edge = m_Fixtures[0]->GetBody()->GetContactList(); edge != nullptr;
         edge = edge->next)
    {
        // A contact with this flag wakes neither of its bodies.
        if ((edge->contact->m_flags & zorva2d::b2Contact::e_keepDisabledFlag) != 0)
            continue;
        WakeUnlessStatic(edge->contact->GetFixtureA()->GetBody());
        WakeUnlessStatic(edge->contact->GetFixtureB()->GetBody());
    }
}

void Collider2D::RefreshPlacement()
{
    if (!IsActiveAndEnabled() || m_Scene == nullptr)
        return;
    Rigidbody2D* rigidbody = nullptr;
    Matrix4x4f matrix;
    if (FindBodyAndMatrix(nullptr, rigidbody, matrix) == nullptr)
        return;
    const Vector3f scale =
        rigidbody != nullptr ? rigidbody->GetTransformRef().GetLocalScale() : Vector3f(1.0f, 1.0f, 1.0f);
    // A merged collider has no fixtures: the placement its geometry was handed over with counts.
    const bool merged = IsMerged(true);
    // A merged collider is compared through its composite's body, as it has no fixtures to ask.
    const bool sameBody =
        rigidbody == (merged ? GetComposite()->GetAttachedRigidbody(true) : GetAttachedRigidbody(false));
    // An unmerged collider without fixtures never returns here, so a build that failed earlier is
    // tried again.
    if (sameBody && (merged || !m_Fixtures.empty()) && scale == m_BodyScale && SamePlacement(matrix, m_ColliderToBody))
        return;
    Recreate(nullptr);
}

void Collider2D::SetOffset(const Vector2f& offset)
{
    const Vector2f change = offset - m_Offset;
    if (change.x * change.x + change.y * change.y <= 0.00001f * 0.00001f)
        return;
    m_Offset = offset;
    Recreate(nullptr);
}

void Collider2D::SetIsTrigger(bool trigger)
{
    if (trigger == m_IsTrigger)
        return;
    m_IsTrigger = trigger;
    // The flag is part of the fixture definition filled in by AppendFixtures, so the fixtures are
    // made anew.
    Recreate(nullptr);
}

void Collider2D::SetMaterial(PPtr<PhysicsMaterial2D> material)
{
    m_Material = material;
    // Friction and bounciness can be changed on living fixtures, so no rebuild is needed and the
    // contacts stay.
    RefreshMaterial();
}

void Collider2D::AddToManager()
{
    PhysicsManager2D* manager = GetPhysicsManager2DPtr();
    // Without a manager the scene is null, and CreateShapes then builds nothing.
    m_Scene = manager != nullptr ? manager->GetPhysicsScene(GetGameObject()) : nullptr;
    if (manager != nullptr)
        manager->AddCollider(*this);
}

void Collider2D::RemoveFromManager()
{
    if (PhysicsManager2D* manager = GetPhysicsManager2DPtr())
        manager->RemoveCollider(*this);
}

// ---- Shared polygon building ----

bool ValidatePolygon(const b2Vec2* points, int count, float weldSquared)
{
    // Tells beforehand whether Box2D can make a polygon of the points, as its own builder asserts
    // on degenerate input. The upper bound also protects the fixed arrays below.
    if (count < 3 || count > b2_maxPolygonVertices)
        return false;
    b2Vec2 kept[b2_maxPolygonVertices];
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        bool unique = true;
        // A point too near one already kept is dropped. With the box's limit of 0.0025, a box
        // 0.002 wide and 1 high keeps two of its four corners and is refused.
        for (int j = 0; j < n && unique; ++j)
            unique = b2DistanceSquared(points[i], kept[j]) >= weldSquared;
        if (unique)
            kept[n++] = points[i];
    }
    if (n < 3)
        return false;
    // Gift wrapping from the rightmost point (lowest on ties), as the world's polygon builder does.
    int start = 0;
    for (int i = 1; i < n; ++i)
        if (kept[i].x > kept[start].x || (kept[i].x == kept[start].x && kept[i].y < kept[start].y))
            start = i;
    int hull[b2_maxPolygonVertices];
    int m = 0;
    int current = start;
    for (;;)
    {
        // Rounding could keep the walk from returning to its start; this ends it before hull
        // overflows.
        if (m >= b2_maxPolygonVertices)
            return false;
        hull[m++] = current;
        int next = 0;
        for (int j = 1; j < n; ++j)
        {
            // The first candidate may be the current point itself, which gives no direction to
            // compare with, so the next one replaces it.
            if (next == current)
            {
                next = j;
                continue;
            }
            const b2Vec2 r = kept[next] - kept[current];
            const b2Vec2 v = kept[j] - kept[current];
            const float c = b2Cross(r, v);
            // A negative cross product means j lies clockwise of the candidate, so the hull runs
            // counter-clockwise: from (1, 0) in the unit square it goes to (1, 1). On a tie the
            // farther point wins, which leaves out points in the middle of an edge.
            if (c < 0.0f || (c == 0.0f && v.LengthSquared() > r.LengthSquared()))
                next = j;
        }
        current = next;
        if (current == start)
            break;
    }
    // Points on one line give a hull of just the two ends.
    if (m < 3)
        return false;
    b2Vec2 mean(0.0f, 0.0f);
    for (int i = 0; i < m; ++i)
        mean += kept[hull[i]];
    // Measuring the triangles from the mean instead of the origin keeps the numbers small for a
    // polygon far from the origin.
    mean *= 1.0f / float(m);
    float area = 0.0f;
    for (int i = 0; i < m; ++i)
    {
        const b2Vec2 a = kept[hull[i]];
        const b2Vec2 b = kept[hull[(i + 1) % m]];
        // An edge this short gives no usable normal.
        if (b2DistanceSquared(a, b) <= 1.4210855e-14f)
            return false;
        // For the unit square the mean is (0.5, 0.5) and each of the four triangles adds 0.25,
        // making 1.
        area += 0.5f * b2Cross(a - mean, b - mean);
    }
    // The finite test refuses an area that overflowed; a positive NaN cannot occur, as NaN fails
    // both tests.
    return std::isfinite(area) && area > 0.00000011920929f;
}
