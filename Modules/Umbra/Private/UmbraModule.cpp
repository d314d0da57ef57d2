/*
 * Adapts the engine's occlusion culling to the umbra kit: bounds, planes and index lists are
 * turned into kit structures, the kit is called, and list sizes are copied back. A loaded tome
 * supplies the counts for a visibility and, with optional gate states, the data for view queries.
 * The light, bounds and sphere culls then test against a visibility's occlusion buffer, and
 * without a buffer they leave their input untouched, so nothing is culled. Engine events create
 * and destroy the single module instance.
 */
#include "Modules/Umbra/Private/UmbraModule.h"

#include "Platform/Umbra/UmbraKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Camera/OcclusionCullingData.h"
#include "Runtime/Camera/OcclusionCullingSettings.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <new>

ZORVA_DECLARE_CLASS_REGISTRATION(OcclusionCullingSettings)
ZORVA_DECLARE_CLASS_REGISTRATION(OcclusionCullingData)

namespace
{
// The tome's bytes follow its checked view in one block.
constexpr size_t kTomeBytesOffset = (sizeof(umbra::Tome) + 15) & ~size_t(15);

umbra::Box BoxOf(const AABB& bounds)
{
    const Vector3f min = bounds.GetMin(), max = bounds.GetMax();
    return umbra::Box{{min.x, min.y, min.z}, {max.x, max.y, max.z}};
}

// The cube around the sphere: centre (1, 2, 3) with radius 2 gives (-1, 0, 1) to (3, 4, 5). Its
// corners lie outside the sphere, so a box test may pass where the sphere itself is hidden.
umbra::Box BoxOf(const Vector3f& centre, float radius)
{
    return umbra::Box{{centre.x - radius, centre.y - radius, centre.z - radius},
                      {centre.x + radius, centre.y + radius, centre.z + radius}};
}

// The result points at the visibility's own arrays instead of copying them. The kit's writes to
// the entries land there directly, but the counts are copies, so a caller that lets the kit change
// them must call StoreLists afterwards.
umbra::VisibilityLists ListsOf(UmbraVisibility& visibility)
{
    umbra::VisibilityLists lists;
    lists.objects = visibility.objects->indices;
    lists.objectCount = visibility.objects->size;
    lists.objectCapacity = visibility.objects->reservedSize;
    lists.cells = visibility.clusters->indices;
    lists.cellCount = visibility.clusters->size;
    lists.cellCapacity = visibility.clusters->reservedSize;
    lists.occlusionBuffer = visibility.occlusionBuffer;
    return lists;
}

void StoreLists(const umbra::VisibilityLists& lists, UmbraVisibility& visibility)
{
    visibility.objects->size = lists.objectCount;
    visibility.clusters->size = lists.cellCount;
}

UmbraModule* s_UmbraModule = nullptr;
// Registered by address in RegisterUmbraModule, so it needs static lifetime even though it is
// empty.
const ComponentRequirementTable kUmbraModuleRequirements = {nullptr, 0};

void InitializeUmbraModule()
{
    // Once: the engine may run its initialisation list again after a clean-up.
    if (s_UmbraModule != nullptr)
        return;
    s_UmbraModule = ZORVA_NEW(UmbraModule, kMemCulling)();
    SetIUmbra(s_UmbraModule);
}

void CleanupUmbraModule()
{
    if (s_UmbraModule == nullptr)
        return;
    // The published interface is cleared before the delete, so a lookup cannot return the dying
    // module.
    SetIUmbra(nullptr);
    ZORVA_DELETE(s_UmbraModule, kMemCulling);
    // Back to null so that a later InitializeUmbraModule creates a new instance.
    s_UmbraModule = nullptr;
}

void UmbraModuleHook() {}
} // namespace

// Copies the data, so the caller's buffer is not needed after the call. The returned pointer is
// also the start of the single block holding the view and the bytes, and must go back through
// UnloadTome. Returns null for missing, empty or oversized data and for bytes the kit rejects.
const umbra::Tome* UmbraModule::LoadTome(const void* data, size_t size)
{
    if (data == nullptr || size == 0 || size > UINT32_MAX)
        return nullptr;
    // The kit reads the tome in place, so it gets aligned bytes of its own.
    uint8_t* block = static_cast<uint8_t*>(ZORVA_MALLOC_ALIGNED(kMemCulling, kTomeBytesOffset + size, 16));
    // The offset is the view's size rounded up to a multiple of 16, which keeps the bytes on the
    // block's alignment: a 40-byte view would put them at 48.
    std::memcpy(block + kTomeBytesOffset, data, size);
    umbra::Tome* tome = new (block) umbra::Tome();
    const umbra::TomeStatus status = umbra::BindTome(block + kTomeBytesOffset, size, *tome);
    if (status == umbra::kTomeOk)
        return tome;
    // Only the deprecated status is reported; other failures return null without a message.
    if (status == umbra::kTomeDeprecated)
        WarningString(
            "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.");
    ZORVA_FREE(kMemCulling, block);
    return nullptr;
}

void UmbraModule::UnloadTome(const umbra::Tome* tome)
{
    // The view sits at the front of its block, so this one free also releases the tome's bytes.
    if (tome != nullptr)
        ZORVA_FREE(kMemCulling, const_cast<umbra::Tome*>(tome));
}

size_t UmbraModule::GetTomeSize(const umbra::Tome* tome)
{
    return tome != nullptr ? tome->size : 0;
}

int32_t UmbraModule::GetStaticObjectCount(const umbra::Tome* tome)
{
    return tome != nullptr ? int32_t(tome->header->objectCount) : 0;
}

int32_t UmbraModule::GetObjectUserIndex(const umbra::Tome* tome, int32_t object)
{
    // The negative check comes before the unsigned comparison. With 10 objects, indices 0 to 9 are
    // valid and 10 gives -1.
    if (tome == nullptr || object < 0 || uint32_t(object) >= tome->header->objectCount)
        return -1;
    return int32_t(tome->objects[object].userIndex);
}

void* UmbraModule::CreateShadowCuller()
{
    // The allocation comes uninitialised, so the culler is cleared before it is handed out.
    // DestroyShadowCuller frees it under the same label.
    void* culler = ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, umbra::kShadowCullerSize, 16);
    umbra::ClearShadowCuller(culler);
    return culler;
}

void UmbraModule::DestroyShadowCuller(void* culler)
{
    if (culler != nullptr)
        ZORVA_FREE(kMemTempJobAlloc, culler);
}

void* UmbraModule::GetOcclusionBuffer(const UmbraVisibility* visibility)
{
    return visibility != nullptr ? visibility->occlusionBuffer : nullptr;
}

// Sizes the lists from the tome, or with no capacity when there is none. Storage passed in by the
// caller is used as it is and needs room for one entry per static object. DestroyVisibility must
// later be given the same label.
UmbraVisibility* UmbraModule::CreateVisibility(const umbra::Tome* tome, int32_t* objectStorage, MemLabelId label)
{
    const int32_t objects = tome != nullptr ? int32_t(tome->header->objectCount) : 0;
    const int32_t cells = tome != nullptr ? int32_t(tome->header->cellCount) : 0;
    UmbraVisibility* visibility = ZORVA_NEW(UmbraVisibility, label)();
    visibility->objects = ZORVA_NEW(IndexList, label)();
    visibility->clusters = ZORVA_NEW(IndexList, label)();
    // The module's own object list comes from kMemTempJobAlloc, not from the label. A count of
    // zero still allocates one entry, while reservedSize stays 0.
    visibility->objects->indices = objectStorage != nullptr
                                       ? objectStorage
                                       : static_cast<int32_t*>(ZORVA_MALLOC(
                                             kMemTempJobAlloc, sizeof(int32_t) * size_t(objects > 0 ? objects : 1)));
    visibility->objects->reservedSize = objects;
    visibility->clusters->indices =
        static_cast<int32_t*>(ZORVA_MALLOC(label, sizeof(int32_t) * size_t(cells > 0 ? cells : 1)));
    visibility->clusters->reservedSize = cells;
    visibility->occlusionBuffer = ZORVA_MALLOC_ALIGNED(label, umbra::kOcclusionBufferSize, 16);
    umbra::ClearOcclusionBuffer(visibility->occlusionBuffer);
    return visibility;
}

void UmbraModule::DestroyVisibility(UmbraVisibility* visibility, bool freeObjectList, MemLabelId label)
{
    if (visibility == nullptr)
        return;
    // Pass true when CreateVisibility allocated the list; storage the caller supplied is freed
    // here only if it came from kMemTempJobAlloc.
    if (freeObjectList)
        ZORVA_FREE(kMemTempJobAlloc, visibility->objects->indices);
    // The inner arrays go first, because their pointers are held in the objects deleted below.
    ZORVA_FREE(label, visibility->clusters->indices);
    ZORVA_FREE(label, visibility->occlusionBuffer);
    ZORVA_DELETE(visibility->objects, label);
    ZORVA_DELETE(visibility->clusters, label);
    ZORVA_DELETE(visibility, label);
}

void UmbraModule::SetGateState(const umbra::Tome* tome, uint32_t* gateStates, int32_t gate, bool open)
{
    if (tome == nullptr || gateStates == nullptr)
        return;
    // Without this check a stale portal index would write outside the gate state block.
    if (gate < 0 || uint32_t(gate) >= tome->header->gateCount)
    {
        ErrorString("Invalid portal index");
        return;
    }
    umbra::SetGate(gateStates, uint32_t(gate), open);
}

// Builds the gate states and, on the way, tells each listed portal which gate it drives. Returns
// null when there are no gates or no sharing scene has portals, so callers must accept null. The
// block is allocated from kMemCulling.
uint32_t* UmbraModule::CreateGateStates(const umbra::Tome* tome)
{
    OcclusionCullingSettings* current = GetOcclusionCullingSettingsPtr();
    OcclusionCullingData* data = current != nullptr ? current->GetOcclusionCullingData() : nullptr;
    if (data == nullptr || tome == nullptr || tome->header->gateCount == 0)
        return nullptr;

    // Gates number their portals after the static renderers. Each sharing scene's portals stand at its offset; a
    // later scene's entry replaces an earlier one's.
    const int64_t staticCount = data->GetStaticRendererCount();
    dynamic_array<OcclusionCullingSettings*> sharing(kMemTempAlloc);
    GetOcclusionCullingSettingsOf(*data, sharing);
    dynamic_array<const OcclusionScene*> scenes(kMemTempAlloc);
    bool anyPortal = false;
    for (OcclusionCullingSettings* settings : sharing)
    {
        const OcclusionScene* scene = data->FindScene(settings->GetSceneGUID());
        // Pushed even when null, so that scenes[s] keeps matching sharing[s] in the loop below.
        scenes.push_back(scene);
        anyPortal = anyPortal || (scene != nullptr && !settings->GetPortals().empty());
    }
    if (!anyPortal)
        return nullptr;

    const size_t size = umbra::GateStateSize(*tome);
    uint32_t* states = static_cast<uint32_t*>(ZORVA_MALLOC_ALIGNED(kMemCulling, size, 16));
    std::memset(states, 0, size);
    // Every gate starts open; only a listed portal that is closed shuts one.
    umbra::InitGateStates(*tome, states, true);
    for (uint32_t i = 0; i < tome->header->gateCount; ++i)
    {
        // With 100 static renderers, user index 105 gives entry 5. A scene whose portals start at
        // 3 and number 4 covers entries 3 to 6, so this is its portal 2. Signed 64-bit arithmetic
        // lets an index below the static count go negative instead of wrapping.
        const int64_t entry = int64_t(tome->gates[i].userIndex) - staticCount;
        InstanceID id = kInstanceIDNone;
        // Runs through all scenes without stopping at a match, which is how the last one wins.
        for (size_t s = 0; s < sharing.size(); ++s)
        {
            const dynamic_array<PPtr<OcclusionPortal>>& portals = sharing[s]->GetPortals();
            if (scenes[s] != nullptr && entry >= scenes[s]->indexPortals &&
                entry - scenes[s]->indexPortals < int64_t(portals.size()))
                id = portals[size_t(entry - scenes[s]->indexPortals)].GetInstanceID();
        }
        // A portal that is not listed (its game object was inactive at load) keeps no index; its gate stays open.
        OcclusionPortal* portal = object_cast<OcclusionPortal>(Object::IDToPointer(id));
        if (portal == nullptr || !portal->IsInPortalList())
            continue;
        // The portal stores the gate's number, not its position in the scene's portal list;
        // SetGateState checks its argument against that same gate range.
        portal->SetPortalIndex(int32_t(i));
        umbra::SetGate(states, i, portal->IsOpen());
    }
    return states;
}

// Compacts the list in place; its entries index positions, ranges and flagged. For lights 4, 7, 2,
// 9 with 7 hidden and only 2 flagged, the result is 2, 4, 9 with a count of 3.
void UmbraModule::CullLights(const UmbraLightCullingJob& job, int32_t* lights, int32_t& count)
{
    const void* buffer = job.visibility != nullptr ? job.visibility->occlusionBuffer : nullptr;
    if (buffer == nullptr || lights == nullptr)
        return;
    // Flagged survivors are kept first, in order; the others follow them.
    dynamic_array<int32_t> others(kMemTempJobAlloc);
    // Never exceeds the read position, so a write cannot overwrite a light that has not been read
    // yet.
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t light = lights[i];
        const Vector3f& centre = job.positions[light];
        const float range = job.ranges[light];
        if (!umbra::TestBox(buffer, BoxOf(centre, range)))
            continue;
        if (job.flagged != nullptr && job.flagged[light] != 0)
        {
            const float at[3] = {centre.x, centre.y, centre.z};
            // Flagged lights must also pass the tighter sphere test; the others need only the box
            // test.
            if (umbra::TestSphere(buffer, at, range))
                lights[kept++] = light;
        }
        else
            others.push_back(light);
    }
    // Runs after the whole input has been read, since these writes may land on any earlier entry.
    for (int32_t light : others)
        lights[kept++] = light;
    count = kept;
}

// Tests bounds first up to but not including end, and writes the survivors from slot 0 of
// job.visible whatever first is. For 10 to 14 with 11 hidden it writes 10, 12, 13 and returns 3.
// Calls running at the same time therefore need separate output arrays.
int32_t UmbraModule::CullShadowCasters(const UmbraShadowCasterJob& job, int32_t first, int32_t end)
{
    if (job.shadowCullers == nullptr || job.bounds == nullptr || job.visible == nullptr || job.lightSlot < 0)
        return 0;
    const void* culler = job.shadowCullers[job.lightSlot];
    int32_t count = 0;
    // A null culler keeps every caster, whereas a negative light slot above keeps none.
    for (int32_t i = first; i < end; ++i)
        if (culler == nullptr || umbra::TestShadowCaster(culler, BoxOf(job.bounds[i])))
            job.visible[count++] = i;
    return count;
}

void UmbraModule::CombineVisibility(UmbraVisibility* visibility, const umbra::Tome* tome,
                                    UmbraVisibility* const* others, int32_t count)
{
    if (visibility == nullptr || tome == nullptr)
        return;
    dynamic_array<umbra::VisibilityLists> lists(kMemTempJobAlloc);
    for (int32_t i = 0; i < count; ++i)
        if (others[i] != nullptr)
            lists.push_back(ListsOf(*others[i]));
    dynamic_array<uint8_t> objectMarks(kMemTempJobAlloc), cellMarks(kMemTempJobAlloc);
    // One bit per object rounded up to bytes, plus a spare byte: 20 objects take 3 + 1 = 4 bytes,
    // and a tome with none still gets one.
    objectMarks.resize_uninitialized((tome->header->objectCount + 7) / 8 + 1);
    cellMarks.resize_uninitialized((tome->header->cellCount + 7) / 8 + 1);
    umbra::VisibilityLists into = ListsOf(*visibility);
    umbra::CombineVisibility(*tome, into, lists.data(), int32_t(lists.size()), objectMarks.data(), cellMarks.data());
    // Without this the combined entries would be in place but the visibility would keep its old
    // counts.
    StoreLists(into, *visibility);
}

// Runs one share of a view query, given by jobIndex and jobCount, into the visibility at that
// index. True means the caller cannot rely on the occlusion result, which includes a missing tome
// or visibility.
bool UmbraModule::QueryView(const UmbraViewJobData& data, int32_t jobIndex, int32_t jobCount)
{
    if (data.tome == nullptr || data.visibilities == nullptr || data.visibilities[jobIndex] == nullptr)
        return true;
    umbra::ViewQuery query;
    query.position[0] = data.position.x;
    query.position[1] = data.position.y;
    query.position[2] = data.position.z;
    // Clamped to the six planes the query holds: 9 becomes 6 and -1 becomes 0. All six are copied
    // below whatever the count, so data.planes must have six readable entries.
    query.planeCount = data.planeCount < 0 ? 0 : (data.planeCount > 6 ? 6 : data.planeCount);
    for (int32_t p = 0; p < 6; ++p)
    {
        query.planes[p][0] = data.planes[p].normal.x;
        query.planes[p][1] = data.planes[p].normal.y;
        query.planes[p][2] = data.planes[p].normal.z;
        query.planes[p][3] = data.planes[p].distance;
    }
    UmbraVisibility& visibility = *data.visibilities[jobIndex];
    // Scratch memory for this one query, freed as soon as it returns.
    void* context = ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, umbra::kQueryContextSize, 16);
    umbra::VisibilityLists lists = ListsOf(visibility);
    const umbra::QueryResult result = umbra::QueryView(*data.tome, data.gateStates, query, jobIndex, jobCount, lists,
                                                       context, umbra::kQueryContextSize);
    ZORVA_FREE(kMemTempJobAlloc, context);
    // The counts are stored even when the query did not succeed, so the return value has to be
    // checked before the lists are used.
    StoreLists(lists, visibility);
    // Any answer but a full one leaves the camera to the frustum.
    return result != umbra::kQueryOk;
}

void UmbraModule::QueryShadowCuller(void* culler, const UmbraVisibility* cameraVisibility,
                                    const UmbraShadowQuery& query, const Plane* splitPlanes, int32_t splitPlaneCount)
{
    if (culler == nullptr)
        return;
    // Without a camera visibility there is no buffer to query, so the culler is reset to its state
    // at creation and does not keep an earlier query's result.
    if (cameraVisibility == nullptr)
    {
        umbra::ClearShadowCuller(culler);
        return;
    }
    umbra::ShadowQuery shadow;
    shadow.direction[0] = query.direction.x;
    shadow.direction[1] = query.direction.y;
    shadow.direction[2] = query.direction.z;
    shadow.position[0] = query.position.x;
    shadow.position[1] = query.position.y;
    shadow.position[2] = query.position.z;
    shadow.range = query.range;
    shadow.directional = query.directional ? 1u : 0u;
    float planes[6][4] = {};
    // Null planes count as none and more than six are cut to six; the unused rows stay zero.
    const int32_t planeCount = splitPlanes == nullptr ? 0 : (splitPlaneCount > 6 ? 6 : splitPlaneCount);
    for (int32_t p = 0; p < planeCount; ++p)
    {
        planes[p][0] = splitPlanes[p].normal.x;
        planes[p][1] = splitPlanes[p].normal.y;
        planes[p][2] = splitPlanes[p].normal.z;
        planes[p][3] = splitPlanes[p].distance;
    }
    umbra::QueryShadowCuller(culler, cameraVisibility->occlusionBuffer, shadow, planes, planeCount);
}

// Filters the list in place and keeps its order: indices 3, 5, 8 with bounds 5 hidden become 3, 8
// and the size drops to 2.
void UmbraModule::CullBounds(const AABB* bounds, const void* occlusionBuffer, IndexList& list)
{
    if (occlusionBuffer == nullptr)
        return;
    int32_t kept = 0;
    for (int32_t i = 0; i < list.size; ++i)
        if (umbra::TestBox(occlusionBuffer, BoxOf(bounds[list.indices[i]])))
            list.indices[kept++] = list.indices[i];
    list.size = kept;
}

// Changes only the given bit, so other bits in the same byte survive: flags 5 with bit 4 become 1
// when hidden and clearing is on, and stay 5 when it is off. Flags outside first to end are not
// touched.
void UmbraModule::CullSpheresToFlags(const Sphere* spheres, const void* occlusionBuffer, int32_t first, int32_t end,
                                     uint8_t* flags, uint8_t bit, bool clearWhenHidden)
{
    if (occlusionBuffer == nullptr)
        return;
    for (int32_t i = first; i < end; ++i)
    {
        if (umbra::TestBox(occlusionBuffer, BoxOf(spheres[i].center, spheres[i].radius)))
            flags[i] = uint8_t(flags[i] | bit);
        else if (clearWhenHidden)
            flags[i] = uint8_t(flags[i] & ~bit);
    }
}

void RegisterUmbraClasses()
{
    RegisterClass_OcclusionCullingSettings("Umbra");
    RegisterClass_OcclusionCullingData("Umbra");
}

// Only registers callbacks; the module itself is created when the initialise event fires.
void RegisterUmbraModule()
{
    EngineEventCallbacks& events = GetEngineEventCallbacks();
    events.requirementTables.push_back(&kUmbraModuleRequirements);
    events.moduleHook.Register(&UmbraModuleHook, nullptr, nullptr);
    events.moduleInitialize.Register(&InitializeUmbraModule, nullptr, nullptr);
    events.moduleCleanup.Register(&CleanupUmbraModule, nullptr, nullptr);
}
