/*
 * Keeps one record of vehicles per scene and runs the kit's suspension rays and vehicle update on
 * it. Vehicles and their wheel results lie in parallel arrays, and a removal fills the gap with
 * the last entry. Each vehicle's index plus one is stamped into the filter data of its shapes and
 * rays, so that the pre-filter can make a ray pass its own vehicle. Stamps are not written at
 * once: adding, moving or marking a vehicle queues its index, and UpdateVehicles works off the
 * queue before it casts. Records hold vehicles and results by pointer only and free neither.
 */
#include "Modules/Vehicles/VehiclesManager.h"

#include "Modules/Physics/Collider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Vehicles/WheelCollider.h"
#include "PhysX/PxVehicle.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"

#include <new>

using namespace physx;

namespace
{
constexpr int kFirstBufferCapacity = 128;
// Room added when the buffer grows, so that a few more vehicles do not force another rebuild: at
// 140 slots the buffer gets 172 and lasts until the slots exceed that.
constexpr int kSpareRays = 32;
// A multiple of 32, because the pending flags take one bit per index: 256 / 32 = 8 words.
constexpr int kReserved = 256;
constexpr int kShapeChunk = 8;

// Rounds towards minus infinity, so negative values go down as well: 11 gives 8, and -1 gives -4.
int RoundDownTo4(int value)
{
    return value >= 0 ? value & ~3 : -((-value + 3) & ~3);
}

// The actor's user data is a void pointer holding a PhysicsBody, so it is cast back to that type
// first and only then tested for a Rigidbody. The result is null for a vehicle with no actor, an
// actor with no body, or another kind of body.
Rigidbody* BodyOfVehicle(PxVehicleWheels& vehicle)
{
    PxRigidDynamic* actor = vehicle.getRigidDynamicActor();
    PhysicsBody* body = actor != nullptr ? static_cast<PhysicsBody*>(actor->userData) : nullptr;
    return dynamic_cast<Rigidbody*>(body);
}
} // namespace

// Decides for each shape a suspension ray meets whether the ray stops there. On both sides word0
// holds the layer, word1 and word3 the collider's pointer, and word2 the vehicle stamp in its high
// half. The pointers are followed here, so a collider must outlive the filter data that names it.
PxQueryHitType::Enum VehicleRaycastPreFilter(PxFilterData q, PxFilterData o, const void*, PxU32, PxHitFlags&)
{
    const uint32_t vehicle = q.word2 >> 16;
    // A stamp of 0 means no vehicle and must not match, or a ray not yet stamped would pass all
    // ordinary shapes.
    if (vehicle != 0 && vehicle == (o.word2 >> 16))
        return PxQueryHitType::eNONE;
    // No collider is named, as with a wheel slot that has been emptied, so the ray may hit
    // nothing.
    if (q.word1 == 0 && q.word3 == 0)
        return PxQueryHitType::eNONE;
    const Collider* wheel = Collider::ColliderFromFilterWords(q.word1, q.word3);
    const Collider* other = Collider::ColliderFromFilterWords(o.word1, o.word3);
    if (other != nullptr && other->SupportsIsTrigger() && other->GetIsTrigger())
        return PxQueryHitType::eNONE;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const int layerA = int(q.word0 & PhysicsFilterWords::kLayerMask), layerB = int(o.word0 & PhysicsFilterWords::kLayerMask);
    if (manager != nullptr && manager->GetIgnoreLayerCollision(layerA, layerB))
        return PxQueryHitType::eNONE;
    // Asked in both orders, so a yes from either one is enough to let the ray through.
    if (CollidersIgnoreEachOther(wheel, other) || CollidersIgnoreEachOther(other, wheel))
        return PxQueryHitType::eNONE;
    if (((q.word2 | o.word2) & PhysicsFilterWords::kCollisionOff) != 0)
        return PxQueryHitType::eNONE;
    return PxQueryHitType::eBLOCK;
}

VehiclesManager::SceneVehicles::SceneVehicles()
    : vehicles(kMemPhysics), wheelQueryResults(kMemPhysics), pending(kMemPhysics), pendingFlags(kMemPhysics)
{
    vehicles.reserve(kReserved);
    wheelQueryResults.reserve(kReserved);
    pending.reserve(kReserved);
    pendingFlags.resize_initialized(kReserved / 32, 0u);
}

VehiclesManager::VehiclesManager() : m_Scenes(kMemPhysics) {}

// Only the records go; the vehicles in them stay with whoever allocated them.
VehiclesManager::~VehiclesManager()
{
    for (auto& entry : m_Scenes)
    {
        ReleaseRecord(*entry.second);
        ZORVA_DELETE(entry.second, kMemPhysics);
    }
    m_Scenes.clear();
}

VehiclesManager::SceneVehicles* VehiclesManager::Find(int32_t sceneHandle)
{
    auto it = m_Scenes.find(sceneHandle);
    return it != m_Scenes.end() ? it->second : nullptr;
}

const VehiclesManager::SceneVehicles* VehiclesManager::FindScene(int32_t sceneHandle) const
{
    auto it = m_Scenes.find(sceneHandle);
    return it != m_Scenes.end() ? it->second : nullptr;
}

// Index 37 is bit 5 of word 1. An index beyond the words counts as not pending, so the flags need
// to grow only when a bit is set.
bool VehiclesManager::IsPending(const SceneVehicles& record, int index)
{
    const size_t word = size_t(index) / 32;
    return word < record.pendingFlags.size() && (record.pendingFlags[word] & (1u << (index % 32))) != 0;
}

void VehiclesManager::SetPending(SceneVehicles& record, int index, bool on)
{
    const size_t word = size_t(index) / 32;
    if (word >= record.pendingFlags.size())
    {
        // A bit beyond the end already reads as clear, so clearing it needs no memory.
        if (!on)
            return;
        record.pendingFlags.resize_initialized(word + 1, 0u);
    }
    if (on)
        record.pendingFlags[word] |= 1u << (index % 32);
    else
        record.pendingFlags[word] &= ~(1u << (index % 32));
}

// The flag keeps an index from being queued twice, however often its vehicle is marked between two
// updates.
void VehiclesManager::MakePending(SceneVehicles& record, int index)
{
    if (index < 0 || IsPending(record, index))
        return;
    record.pending.push_back(index);
    SetPending(record, index, true);
}

// Builds the ray buffer and the batch query as a pair. The query is created with pointers into the
// buffer, so neither can be replaced alone.
void VehiclesManager::MakeRaycastBuffer(SceneVehicles& record, int capacity)
{
    if (record.batchQuery != nullptr)
        record.batchQuery->release();
    record.batchQuery = nullptr;
    if (record.raycastBuffer != nullptr)
        ZORVA_FREE(kMemPhysics, record.raycastBuffer);
    // One block holds the header, then the results, then the hits, so a single free releases all
    // three. There is one hit per result, because a suspension ray needs only its blocking hit.
    const size_t bytes = sizeof(RaycastBuffer) + sizeof(PxRaycastQueryResult) * size_t(capacity) +
                         sizeof(PxRaycastHit) * size_t(capacity);
    void* memory = ZORVA_MALLOC(kMemPhysics, bytes);
    auto* buffer = new (memory) RaycastBuffer();
    buffer->results = reinterpret_cast<PxRaycastQueryResult*>(buffer + 1);
    buffer->hits = reinterpret_cast<PxRaycastHit*>(buffer->results + capacity);
    for (int i = 0; i < capacity; ++i)
    {
        new (buffer->results + i) PxRaycastQueryResult();
        new (buffer->hits + i) PxRaycastHit();
    }
    buffer->preFilter = &VehicleRaycastPreFilter;
    buffer->capacity = capacity;
    record.raycastBuffer = buffer;
    PxScene* kitScene = record.physicsScene != nullptr ? record.physicsScene->GetKitScene() : nullptr;
    // Without a kit scene the buffer stands but there is no query, and UpdateVehicles stops before
    // casting.
    if (kitScene == nullptr)
        return;
    PxBatchQueryDesc desc(PxU32(capacity), 0, 0);
    desc.preFilterShader = buffer->preFilter;
    desc.queryMemory.userRaycastResultBuffer = buffer->results;
    desc.queryMemory.userRaycastTouchBuffer = buffer->hits;
    desc.queryMemory.raycastTouchBufferSize = PxU32(capacity);
    record.batchQuery = PxCreateBatchQuery(*kitScene, desc);
}

void VehiclesManager::ReleaseRecord(SceneVehicles& record)
{
    if (record.frictionPairs != nullptr)
        record.frictionPairs->release();
    record.frictionPairs = nullptr;
    if (record.raycastBuffer != nullptr)
        ZORVA_FREE(kMemPhysics, record.raycastBuffer);
    record.raycastBuffer = nullptr;
    if (record.batchQuery != nullptr)
        record.batchQuery->release();
    record.batchQuery = nullptr;
    record.vehicles.clear_dealloc();
    record.wheelQueryResults.clear_dealloc();
    record.pending.clear_dealloc();
    record.pendingFlags.clear_dealloc();
}

// Returns the vehicle's index, which holds until a removal moves the vehicle. The results array is
// kept by pointer and must stay in place while the vehicle is registered; it may be null, as
// ColliderRemoved allows for.
int VehiclesManager::AddVehicle(int32_t sceneHandle, PxVehicleNoDrive* vehicle, int wheelCount,
                                PxWheelQueryResult* results)
{
    SceneVehicles* record = Find(sceneHandle);
    if (record == nullptr)
    {
        record = ZORVA_NEW(SceneVehicles, kMemPhysics)();
        m_Scenes.insert(sceneHandle, record);
    }
    record->physicsScene = PhysicsManager::GetPhysicsScene(sceneHandle);
    // Only the first buffer is made here. Later growth waits for UpdateVehicles, so adding many
    // vehicles in a row costs one rebuild.
    if (record->wheelSlots == 0)
        MakeRaycastBuffer(*record, kFirstBufferCapacity);
    // The total is already a multiple of four, so adding 3 and rounding down rounds the new
    // vehicle's share up: 4 slots and 5 wheels give 4 + 5 + 3 = 12.
    record->wheelSlots = RoundDownTo4(record->wheelSlots + wheelCount + 3);
    const int index = int(record->vehicles.size());
    record->vehicles.push_back(vehicle);
    PxVehicleWheelQueryResult entry;
    entry.wheelQueryResults = results;
    entry.nbWheelQueryResults = PxU32(wheelCount);
    record->wheelQueryResults.push_back(entry);
    MakePending(*record, index);
    return index;
}

// The index must be the one that belongs to the vehicle: the slots are counted from the vehicle,
// but the entry is taken out by index. An index out of range changes nothing.
void VehiclesManager::RemoveVehicle(int32_t sceneHandle, PxVehicleNoDrive* vehicle, int index)
{
    SceneVehicles* record = Find(sceneHandle);
    if (record == nullptr || vehicle == nullptr || index < 0 || size_t(index) >= record->vehicles.size())
        return;
    // Undoes the sum in AddVehicle as long as the vehicle still has the wheel count it was added
    // with: 16 - 5 = 11, rounded down to 8.
    record->wheelSlots = RoundDownTo4(record->wheelSlots - int(vehicle->getNbWheels()));
    const int last = int(record->vehicles.size()) - 1;
    if (index < last)
    {
        // Both arrays move together, since the kit pairs a vehicle with its results by position.
        // The moved vehicle still has its old stamp, so it is queued, and its body is told the new
        // index at once.
        record->vehicles[index] = record->vehicles[last];
        record->wheelQueryResults[index] = record->wheelQueryResults[last];
        MakePending(*record, index);
        if (Rigidbody* moved = BodyOfVehicle(*record->vehicles[index]))
            moved->SetVehicleIndex(index);
    }
    // The last index no longer exists. It may remain in the queue, but with its flag cleared the
    // update skips it.
    SetPending(*record, last, false);
    record->vehicles.pop_back();
    record->wheelQueryResults.pop_back();
    // The last vehicle takes its slots with it, and the record goes too. The pointer is dead from
    // here on, so the map entry is erased by handle.
    if (record->wheelSlots <= 0)
    {
        ReleaseRecord(*record);
        ZORVA_DELETE(record, kMemPhysics);
        m_Scenes.erase(sceneHandle);
    }
}

bool VehiclesManager::HasVehicles(int32_t sceneHandle)
{
    const SceneVehicles* record = Find(sceneHandle);
    return record != nullptr && (!record->pending.empty() || !record->vehicles.empty());
}

// Asks for a new stamp at the next update. A scene without a record and a negative index are
// ignored here, and an index past the end is dropped by Restamp.
void VehiclesManager::MarkVehicle(int32_t sceneHandle, int vehicleIndex)
{
    if (SceneVehicles* record = Find(sceneHandle))
        MakePending(*record, vehicleIndex);
}

void VehiclesManager::Restamp(SceneVehicles& record, int index)
{
    if (index < 0 || size_t(index) >= record.vehicles.size())
        return;
    PxVehicleWheels& vehicle = *record.vehicles[index];
    // Index 2 gives the stamp 3 in the high half. The plus one keeps the first vehicle apart from
    // shapes that belong to none.
    const uint32_t stamp = uint32_t(index + 1) << 16;
    if (PxRigidDynamic* actor = vehicle.getRigidDynamicActor())
    {
        PxShape* shapes[kShapeChunk];
        const PxU32 count = actor->getNbShapes();
        // Shapes are fetched in chunks through a small array on the stack, so nothing is
        // allocated: ten shapes come as 8 and then 2.
        for (PxU32 start = 0; start < count; start += kShapeChunk)
        {
            const PxU32 got = actor->getShapes(shapes, kShapeChunk, start);
            for (PxU32 s = 0; s < got; ++s)
            {
                PxFilterData data = shapes[s]->getQueryFilterData();
                // Only the high half is replaced; the low half of word2 belongs to others and is
                // kept.
                data.word2 = (data.word2 & 0xFFFFu) | stamp;
                shapes[s]->setQueryFilterData(data);
            }
        }
    }
    PxVehicleWheelsSimData& wheels = vehicle.mWheelsSimData;
    for (PxU32 w = 0; w < wheels.getNbWheels(); ++w)
    {
        PxFilterData data = wheels.getSceneQueryFilterData(w);
        data.word2 = (data.word2 & 0xFFFFu) | stamp;
        wheels.setSceneQueryFilterData(w, data);
    }
}

// The order matters. Stamps come first, because the rays are filtered by them; then the buffer is
// made large enough; then the rays are cast, and the vehicle update reads their hits.
void VehiclesManager::UpdateVehicles(int32_t sceneHandle, float step)
{
    SceneVehicles* record = Find(sceneHandle);
    if (record == nullptr)
        return;
    for (int index : record->pending)
    {
        // The queue can hold an index whose vehicle has since been removed, or the same index
        // twice after a removal and a new vehicle. The flag tells which entries still count, and
        // each index is stamped once.
        if (!IsPending(*record, index))
            continue;
        SetPending(*record, index, false);
        Restamp(*record, index);
    }
    record->pending.clear_dealloc();
    for (uint32_t& word : record->pendingFlags)
        word = 0;
    if (record->raycastBuffer == nullptr || record->raycastBuffer->capacity < record->wheelSlots)
        MakeRaycastBuffer(*record, record->wheelSlots + kSpareRays);
    if (record->vehicles.empty() || record->batchQuery == nullptr)
        return;
    PxVehicleWheels** vehicles = record->vehicles.data();
    const PxU32 count = PxU32(record->vehicles.size());
    PxVehicleSuspensionRaycasts(record->batchQuery, count, vehicles, PxU32(record->raycastBuffer->capacity),
                                record->raycastBuffer->results);
    // Made at the first update that gets this far and kept until the record is released. The table
    // has a single tyre type and a single surface type.
    if (record->frictionPairs == nullptr)
    {
        record->frictionPairs = PxVehicleDrivableSurfaceToTireFrictionPairs::allocate(1, 1);
        const PxMaterial* materials[1] = {nullptr};
        const PxVehicleDrivableSurfaceType types[1] = {0};
        if (record->frictionPairs != nullptr)
            record->frictionPairs->setup(1, 1, materials, types);
    }
    PxScene* kitScene = record->physicsScene != nullptr ? record->physicsScene->GetKitScene() : nullptr;
    if (record->frictionPairs == nullptr || kitScene == nullptr)
        return;
    // The results are written through the pointers stored in AddVehicle, one entry per vehicle at
    // the same position.
    PxVehicleUpdates(step, kitScene->getGravity(), *record->frictionPairs, count, vehicles,
                     record->wheelQueryResults.data());
}

// Has to run while the collider still has its shape and game object, as both are needed to find
// the scene and the contacts; without them it does nothing.
void VehiclesManager::ColliderRemoved(Collider& collider)
{
    GameObject* gameObject = collider.GetGameObjectPtr();
    PxShape* shape = collider.GetShape();
    if (gameObject == nullptr || shape == nullptr)
        return;
    PhysicsScene* scene = PhysicsManager::GetPhysicsSceneOfGameObject(*gameObject);
    SceneVehicles* record = scene != nullptr ? Find(scene->GetHandle()) : nullptr;
    if (record == nullptr)
        return;
    for (PxVehicleWheelQueryResult& entry : record->wheelQueryResults)
        for (PxU32 w = 0; w < entry.nbWheelQueryResults && entry.wheelQueryResults != nullptr; ++w)
        {
            PxWheelQueryResult& result = entry.wheelQueryResults[w];
            if (result.tireContactShape != shape)
                continue;
            // The results are otherwise rewritten only by the next update, and until then a reader
            // would find a pointer to a shape that is gone. The wheel therefore counts as in the
            // air from now on.
            result.tireContactActor = nullptr;
            result.tireContactShape = nullptr;
            result.isInAir = true;
        }
}

void VehiclesManager::UpdateVehicleSprungMasses(PxVehicleNoDrive* vehicle, float totalMass)
{
    if (vehicle != nullptr)
        WheelCollider::UpdateSprungMasses(*vehicle, totalMass);
}

// Returns null for a slot out of range and for one whose wheel has left, because its user data is
// cleared then.
Collider* VehiclesManager::GetWheelCollider(PxVehicleNoDrive* vehicle, int slot)
{
    if (vehicle == nullptr || slot < 0 || PxU32(slot) >= vehicle->getNbWheels())
        return nullptr;
    return static_cast<WheelCollider*>(vehicle->mWheelsDynData.getUserData(PxU32(slot)));
}

void VehiclesManager::InitializeVehicleKit()
{
    // Does nothing while there is no physics kit. The null argument means that no serialization
    // registry is used, and closing passes null to match.
    if (PxPhysics* physics = GetPhysicsKit())
        PxInitVehicleSDK(*physics, nullptr);
}

void VehiclesManager::ShutdownVehicleKit()
{
    PxCloseVehicleSDK(nullptr);
}
