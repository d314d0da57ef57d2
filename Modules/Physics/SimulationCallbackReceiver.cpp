// The receiver's records and the scene's pass that turns them into messages after the step: trigger enter and
// exit with the pairs kept between steps, stay messages for the pairs that want them, collision enter, exit and
// stay to both sides, and joint breaks. Immediate destruction is forbidden while scripts hear of them, so no
// collider or body named by a queue or map goes away during the pass.

#include "Modules/Physics/SimulationCallbackReceiver.h"

#include "Modules/Physics/Collider.h"
#include "Modules/Physics/ImmediateDestroyForbidden.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "PhysX/PxJoint.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace physx;

// Bodies with more shapes than this copy their shape list to temporary memory.
constexpr PxU32 kShapeStackBuffer = 250;

// The shape's user data holds its collider. Callers rule out removed shapes first, because the
// user data of a released shape must not be read.
Collider* ColliderOf(const PxShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

Vector3f LinearVelocityOf(const PxRigidActor* actor)
{
    // Null, static and other non-dynamic actors count as resting. The type test also has to come
    // before the cast to PxRigidDynamic.
    if (actor == nullptr || actor->getType() != PxActorType::eRIGID_DYNAMIC)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const PxVec3 v = static_cast<const PxRigidDynamic*>(actor)->getLinearVelocity();
    return Vector3f(v.x, v.y, v.z);
}

// Answers null for a collider without a body, which lets callers fall back to the collider's own
// game object.
GameObject* GameObjectOfBody(const PhysicsBody* body)
{
    return body != nullptr ? &body->GetBodyTransform().GetGameObject() : nullptr;
}

// A null target is skipped, so callers may pass on whatever they resolved.
void Send(GameObject* target, const MessageIdentifier& message, Object* parameter)
{
    if (target == nullptr)
        return;
    MessageData data;
    // The parameter is stored as an Object pointer but tagged with the type that the message
    // declares.
    data.SetData<Object*>(parameter, message.parameterType);
    target->SendMessage(message, data);
}

// The trigger collider's game object, the other side's body (or the other collider), and the game objects of a
// trigger's and a collider's own that their bodies would not reach.
void SendTriggerMessage(Collider& trigger, Collider& other, const MessageIdentifier& message)
{
    // The four targets are resolved before the first send, so a handler that changes an attachment
    // does not change who hears of this event. Example: a plain collider on a child of body B
    // enters a trigger without a body. The trigger's object hears of the collider and B hears of
    // the trigger, but the child hears nothing.
    GameObject* triggerObject = trigger.GetGameObjectPtr();
    GameObject* otherObject = other.GetGameObjectPtr();
    GameObject* otherBodyObject = GameObjectOfBody(other.GetAttachedRigidbody());
    GameObject* triggerBodyObject = GameObjectOfBody(trigger.GetAttachedRigidbody());
    Send(triggerObject, message, &other);
    Send(otherBodyObject != nullptr ? otherBodyObject : otherObject, message, &trigger);
    // The child's own object hears as well when its collider is a trigger too. The comparison
    // keeps an object that carries both body and collider from hearing twice.
    if (otherBodyObject != nullptr && otherBodyObject != otherObject && other.GetIsTrigger())
        Send(otherObject, message, &trigger);
    if (triggerBodyObject != nullptr && triggerBodyObject != triggerObject)
        Send(triggerBodyObject, message, &other);
}

// Reads the cached message mask of the game object, so no message is sent to find out.
bool HandlesStay(const GameObject* gameObject)
{
    return gameObject != nullptr && Collider::MaskHandles(gameObject->GetSupportedMessages(), kStayTrigger);
}

// Whether any game object that hears of the pair handles "OnTriggerStay".
bool WantsStay(const Collider& trigger, const Collider& other)
{
    // Covers the targets of SendTriggerMessage, both colliders' objects and both bodies' objects.
    // One handler among them is enough to put the pair into the stay map.
    const GameObject* otherBody = GameObjectOfBody(other.GetAttachedRigidbody());
    const GameObject* triggerBody = GameObjectOfBody(trigger.GetAttachedRigidbody());
    return HandlesStay(trigger.GetGameObjectPtr()) || HandlesStay(other.GetGameObjectPtr()) ||
           HandlesStay(otherBody != nullptr ? otherBody : other.GetGameObjectPtr()) ||
           HandlesStay(triggerBody != nullptr ? triggerBody : trigger.GetGameObjectPtr());
}

// An ID whose object is gone or is no joint gives null, since dynamic_cast passes null through.
PhysicsJoint* JointOf(int32_t instanceID)
{
    return dynamic_cast<PhysicsJoint*>(Object::IDToPointer(instanceID));
}
} // namespace

// ---- the receiver

SimulationCallbackReceiver::SimulationCallbackReceiver(PhysicsScene& scene) : m_Scene(scene), m_Points(scene.GetLabel())
{
}

// The kit calls this while it reports a step, when its scene must not be changed, so the break is
// queued for ProcessReports. The queue holds instance IDs rather than pointers because a script
// may destroy the joint before its turn comes.
void SimulationCallbackReceiver::onConstraintBreak(PxConstraintInfo* constraints, PxU32 count)
{
    for (PxU32 i = 0; i < count; ++i)
    {
        const PxJoint* kitJoint = static_cast<const PxJoint*>(constraints[i].externalReference);
        PhysicsJoint* joint = kitJoint != nullptr ? static_cast<PhysicsJoint*>(kitJoint->userData) : nullptr;
        const int32_t id = joint != nullptr ? int32_t(joint->GetJointComponent().GetInstanceID()) : 0;
        // Zero stands for no joint. The lookup also drops a joint that the object system no longer
        // knows.
        if (id != 0 && Object::IDToPointer(id) != nullptr)
            m_Scene.GetBrokenJoints().push_back(id);
    }
}

// Copies what the messages will need out of the kit's pair data, which is valid only during the
// callback. One report is queued for each pair whose shapes both still exist.
void SimulationCallbackReceiver::onContact(const PxContactPairHeader& header, const PxContactPair* pairs, PxU32 count)
{
    // With an actor removed its user data and velocity can't be read, so the whole batch is
    // dropped.
    if (header.flags.isSet(PxContactPairHeaderFlag::eREMOVED_ACTOR_0) ||
        header.flags.isSet(PxContactPairHeaderFlag::eREMOVED_ACTOR_1))
        return;
    // Side 0 minus side 1, shared by all pairs of the header: a body moving at (3, 0, 0) against a
    // static one gives (3, 0, 0), and against a body moving at (-2, 0, 0) it gives (5, 0, 0).
    const Vector3f relativeVelocity = LinearVelocityOf(header.actors[0]) - LinearVelocityOf(header.actors[1]);
    for (PxU32 p = 0; p < count; ++p)
    {
        const PxContactPair& pair = pairs[p];
        if (pair.flags.isSet(PxContactPairFlag::eREMOVED_SHAPE_0) ||
            pair.flags.isSet(PxContactPairFlag::eREMOVED_SHAPE_1))
            continue;
        ContactReport* report = &m_Scene.QueueContactReport();
        // The raw event bits are kept, and ProcessReports tests them one message kind at a time.
        report->events = uint32_t(pair.events.bits());
        for (int side = 0; side < 2; ++side)
        {
            report->bodies[side] =
                header.actors[side] != nullptr ? static_cast<PhysicsBody*>(header.actors[side]->userData) : nullptr;
            report->colliders[side] = ColliderOf(pair.shapes[side]);
        }
        // A pair without contacts, such as one that just separated, keeps an empty point list and
        // a zero impulse.
        if (pair.contactCount > 0)
        {
            // m_Points is a scratch buffer reused from pair to pair. Its old contents don't
            // matter, because only the extracted count is read back.
            m_Points.resize_uninitialized(pair.contactCount);
            const PxU32 extracted = pair.extractContacts(m_Points.data(), pair.contactCount);
            const bool impulses = pair.flags.isSet(PxContactPairFlag::eINTERNAL_HAS_IMPULSES);
            report->points.reserve(extracted);
            for (PxU32 i = 0; i < extracted; ++i)
            {
                const PxContactPairPoint& point = m_Points[i];
                ContactPointRecord record;
                record.thisCollider = report->colliders[0];
                record.otherCollider = report->colliders[1];
                record.point = Vector3f(point.position.x, point.position.y, point.position.z);
                record.normal = Vector3f(point.normal.x, point.normal.y, point.normal.z);
                record.separation = point.separation;
                report->points.push_back(record);
                // The impulse is the sum over the points: (0, 2, 0) and (0, 3, 0) give (0, 5, 0).
                // Without the flag the points carry no impulses and the sum stays zero.
                if (impulses)
                    report->impulse += Vector3f(point.impulse.x, point.impulse.y, point.impulse.z);
            }
        }
        report->relativeVelocity = relativeVelocity;
    }
}

// Queues one report per trigger pair and sends nothing yet. Live shapes name their colliders
// themselves, while removed ones are looked up in the pair maps.
void SimulationCallbackReceiver::onTrigger(PxTriggerPair* pairs, PxU32 count)
{
    for (PxU32 i = 0; i < count; ++i)
    {
        const PxTriggerPair& pair = pairs[i];
        TriggerReport report;
        report.status = uint32_t(pair.status);
        if (pair.flags.isSet(PxTriggerPairFlag::eREMOVED_SHAPE_TRIGGER) ||
            pair.flags.isSet(PxTriggerPairFlag::eREMOVED_SHAPE_OTHER))
        {
            // A removed shape's user data is not read: the colliders come from the pair's entry.
            const TriggerPairKey key{pair.triggerShape, pair.otherShape};
            bool found = false;
            // Both maps are searched without stopping at the first hit, because TrackStayPairs can
            // leave a pair in both and each copy has to be marked.
            for (TriggerPairMap* map : {&m_Scene.GetStayPairs(), &m_Scene.GetOtherPairs()})
                if (TriggerPairEntry* entry = map->Find(key))
                {
                    report.trigger = entry->trigger;
                    report.other = entry->other;
                    map->MarkRemoved(key);
                    found = true;
                }
            // No live entry means the pair never entered or has already ended, so there is nothing
            // to exit from.
            if (!found)
                continue;
        }
        else
        {
            report.trigger = ColliderOf(pair.triggerShape);
            report.other = ColliderOf(pair.otherShape);
        }
        m_Scene.GetTriggerReports().push_back(report);
    }
}

// ---- the pair maps

TriggerPairEntry* TriggerPairMap::Find(const TriggerPairKey& key)
{
    // A removed entry counts as absent although it stays in the map until Purge.
    auto it = m_Entries.find(key);
    return it != m_Entries.end() && !it->second.removed ? &it->second : nullptr;
}

// Only marks the entry and leaves the erasing to Purge, so it may be called while the entries are
// being iterated. Answers false when the pair is unknown or already marked, which also keeps one
// removal from queuing the key twice.
bool TriggerPairMap::MarkRemoved(const TriggerPairKey& key)
{
    TriggerPairEntry* entry = Find(key);
    if (entry == nullptr)
        return false;
    entry->removed = true;
    m_Purge.push_back(key);
    return true;
}

// Unlike MarkRemoved, an unknown key gets an entry of its own, already removed and without
// colliders, which the next Purge erases.
void TriggerPairMap::MarkRemovedOrAdd(const TriggerPairKey& key)
{
    auto it = m_Entries.find(key);
    if (it == m_Entries.end())
    {
        TriggerPairEntry entry;
        entry.removed = true;
        m_Entries.emplace(key, entry);
        m_Purge.push_back(key);
    }
    else if (!it->second.removed)
    {
        it->second.removed = true;
        m_Purge.push_back(key);
    }
}

// Adds the pair or revives a removed one. m_Index lists the keys per collider, so all pairs of one
// collider can be found without walking the entries.
void TriggerPairMap::Insert(const TriggerPairKey& key, Collider* trigger, Collider* other)
{
    TriggerPairEntry& entry = m_Entries[key];
    // Has to be read before the fields are overwritten. A fresh entry has a null trigger and so
    // never counts as listed.
    const bool listed = entry.trigger == trigger && entry.other == other && entry.trigger != nullptr;
    entry.removed = false;
    entry.trigger = trigger;
    entry.other = other;
    // A revived entry is listed already; its key stays once under each collider.
    if (listed)
        return;
    auto list = [&](const Collider* collider)
    {
        auto found = m_Index.find(collider);
        if (found == m_Index.end())
            found = m_Index.insert(collider, dynamic_array<TriggerPairKey>(m_Label)).first;
        found->second.push_back(key);
    };
    list(trigger);
    // A pair of one collider with itself is listed once, and Purge follows the same rule.
    if (other != trigger)
        list(other);
}

// Hands over the collider's keys and drops its list. The entries themselves are untouched, so the
// caller still has to mark them. The keys are copied out first because the erase destroys the list
// they sit in.
void TriggerPairMap::TakeKeysOf(const Collider* collider, dynamic_array<TriggerPairKey>& keys)
{
    auto found = m_Index.find(collider);
    if (found == m_Index.end())
        return;
    for (const TriggerPairKey& key : found->second)
        keys.push_back(key);
    m_Index.erase(found);
}

void TriggerPairMap::Unlist(const Collider* collider, const TriggerPairKey& key)
{
    auto found = m_Index.find(collider);
    if (found == m_Index.end())
        return;
    dynamic_array<TriggerPairKey>& keys = found->second;
    auto it = std::find(keys.begin(), keys.end(), key);
    if (it != keys.end())
    {
        *it = keys.back();
        // The last key has taken the place of the dropped one, so removal moves a single element
        // and the order of the list is not kept.
        keys.pop_back();
    }
    // An empty list is dropped, so colliders without pairs take no room in the index.
    if (keys.empty())
        m_Index.erase(found);
}

// The one place that erases single entries. It runs at the end of ProcessReports, when no loop
// over the entries is open any more.
void TriggerPairMap::Purge()
{
    for (const TriggerPairKey& key : m_Purge)
    {
        auto it = m_Entries.find(key);
        // A pair removed and then entered again is alive and stays. A key queued twice is already
        // gone the second time, which is skipped as well.
        if (it == m_Entries.end() || !it->second.removed)
            continue;
        // The index forgets the key with the entry, or a collider that touches triggers again and again would
        // collect one dead key per touch.
        if (it->second.trigger != nullptr)
            Unlist(it->second.trigger, key);
        if (it->second.other != nullptr && it->second.other != it->second.trigger)
            Unlist(it->second.other, key);
        m_Entries.erase(it);
    }
    // Gives the memory back too, so a burst of removals leaves no large buffer behind.
    m_Purge.clear_dealloc();
}

void TriggerPairMap::Clear()
{
    m_Entries.clear();
    m_Purge.clear_dealloc();
    m_Index.clear();
}

size_t TriggerPairMap::GetIndexedKeyCount(const Collider* collider) const
{
    auto found = m_Index.find(collider);
    return found != m_Index.end() ? found->second.size() : 0;
}

// ---- the scene's pass

ContactReport& PhysicsScene::QueueContactReport()
{
    ContactReport* report;
    // Reuses a report from an earlier step when there is one, so steady contact counts need no
    // allocation. Each field is reset by hand, and a field added to ContactReport needs its reset
    // here too.
    if (m_SpareContactReports.empty())
        report = ZORVA_NEW(ContactReport, m_Label)(m_Label);
    else
    {
        report = m_SpareContactReports.back();
        m_SpareContactReports.pop_back();
        // The points keep their room.
        report->points.resize_uninitialized(0);
        report->events = 0;
        report->flipped = 0;
        report->bodies[0] = report->bodies[1] = nullptr;
        report->colliders[0] = report->colliders[1] = nullptr;
        report->impulse = report->relativeVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    }
    // The list stores pointers, so the returned reference stays valid when the list grows.
    m_ContactReports.push_back(report);
    return *report;
}

// Deletes both the queued and the spare reports, as the scene owns them, and drops pending trigger
// reports and joint breaks without sending anything.
void PhysicsScene::ClearReports()
{
    for (ContactReport* report : m_ContactReports)
        ZORVA_DELETE(report, m_Label);
    m_ContactReports.clear_dealloc();
    for (ContactReport* report : m_SpareContactReports)
        ZORVA_DELETE(report, m_Label);
    m_SpareContactReports.clear_dealloc();
    m_TriggerReports.clear_dealloc();
    m_BrokenJoints.clear_dealloc();
}

// Turns the queued reports into messages in a fixed order: trigger enter and exit, trigger stay,
// collisions, then joint breaks. The pair maps are purged last, since the steps before only mark
// entries.
void PhysicsScene::ProcessReports()
{
    {
        ImmediateDestroyForbidden restrictions;

        // Trigger reports, in the kit's order.
        for (size_t i = 0; i < m_TriggerReports.size(); ++i)
        {
            // The report is copied and the loop goes by index, so it stays usable even if the
            // array moves during a message.
            const TriggerReport report = m_TriggerReports[i];
            // A collider can lose its shape between the callback and now, also through a handler
            // that ran earlier in this loop. Such a pair sends nothing.
            if (report.trigger == nullptr || report.other == nullptr || report.trigger->GetShape() == nullptr ||
                report.other->GetShape() == nullptr)
                continue;
            const TriggerPairKey key{report.trigger->GetShape(), report.other->GetShape()};
            if (report.status == uint32_t(PxPairFlag::eNOTIFY_TOUCH_LOST))
            {
                // The pair may sit in both maps. It is marked before the exit message goes out, so
                // handlers already find it ended.
                m_StayPairs.MarkRemoved(key);
                m_OtherPairs.MarkRemoved(key);
                SendTriggerMessage(*report.trigger, *report.other, kExitTrigger);
            }
            else
            {
                // The map is chosen once, on entering; TrackStayPairs covers pairs that need stay
                // messages later. A pair put into the stay map here also gets its first stay
                // message in this same pass.
                TriggerPairMap& map = WantsStay(*report.trigger, *report.other) ? m_StayPairs : m_OtherPairs;
                map.Insert(key, report.trigger, report.other);
                SendTriggerMessage(*report.trigger, *report.other, kEnterTrigger);
            }
        }
        m_TriggerReports.clear_dealloc();

        // Stay messages, in key order, for the pairs whose shapes are still the ones they met with.
        for (auto& [key, entry] : m_StayPairs.Entries())
        {
            if (entry.removed)
                continue;
            // A collider whose shape was rebuilt no longer matches the key. The old pair is then
            // marked without an exit message from here.
            const PxShape* triggerShape = entry.trigger != nullptr ? entry.trigger->GetShape() : nullptr;
            const PxShape* otherShape = entry.other != nullptr ? entry.other->GetShape() : nullptr;
            if (triggerShape != nullptr && otherShape != nullptr && triggerShape == key.trigger &&
                otherShape == key.other)
                SendTriggerMessage(*entry.trigger, *entry.other, kStayTrigger);
            else
                m_StayPairs.MarkRemoved(key);
        }

        // Collision messages, side 0 before side 1 for each.
        for (size_t i = 0; i < m_ContactReports.size(); ++i)
        {
            ContactReport& report = *m_ContactReports[i];
            GameObject* targets[2];
            for (int side = 0; side < 2; ++side)
            {
                // The body's object hears before the collider's own, so contacts of child
                // colliders arrive at the body. A side with neither has no target and is passed
                // over.
                GameObject* bodyObject = GameObjectOfBody(report.bodies[side]);
                targets[side] = bodyObject != nullptr               ? bodyObject
                                : report.colliders[side] != nullptr ? report.colliders[side]->GetGameObjectPtr()
                                                                    : nullptr;
            }
            const struct
            {
                PxPairFlag::Enum event;
                const MessageIdentifier& message;
            } kinds[] = {{PxPairFlag::eNOTIFY_TOUCH_FOUND, kEnterContact},
                         {PxPairFlag::eNOTIFY_TOUCH_LOST, kExitContact},
                         {PxPairFlag::eNOTIFY_TOUCH_PERSISTS, kStayContact}};
            // The kinds are tested one by one, so a report with both the found and the lost bit
            // sends enter and then exit.
            for (const auto& kind : kinds)
            {
                if ((report.events & uint32_t(kind.event)) == 0)
                    continue;
                for (int side = 0; side < 2; ++side)
                {
                    // Both sides get the same report, and flipped tells the receiver which side it
                    // is on. It must be set before each send.
                    report.flipped = uint8_t(side);
                    if (targets[side] == nullptr)
                        continue;
                    MessageData data;
                    data.SetData<ContactReport*>(&report, kind.message.parameterType);
                    targets[side]->SendMessage(kind.message, data);
                }
            }
        }
        // The reports wait for the next step's contacts; spares beyond this step's count go, so one busy step
        // keeps no memory for long.
        while (m_SpareContactReports.size() > m_ContactReports.size())
        {
            ZORVA_DELETE(m_SpareContactReports.back(), m_Label);
            m_SpareContactReports.pop_back();
        }
        for (ContactReport* report : m_ContactReports)
            m_SpareContactReports.push_back(report);
        // The reports now belong to the spare list, so only the pointers are dropped here and the
        // array keeps its room.
        m_ContactReports.resize_uninitialized(0);
    }

    // Joint breaks: the forces are read before any script runs, then each active joint hears of its break, and
    // every joint that still exists goes.
    if (!m_BrokenJoints.empty())
    {
        dynamic_array<float> forces(kMemTempAlloc);
        forces.resize_initialized(m_BrokenJoints.size(), 0.0f);
        for (size_t i = 0; i < m_BrokenJoints.size(); ++i)
        {
            // Each use resolves the ID again, because messages sent in between may have destroyed
            // the joint.
            PhysicsJoint* joint = JointOf(m_BrokenJoints[i]);
            GameObject* gameObject = joint != nullptr ? joint->GetJointComponent().GetGameObjectPtr() : nullptr;
            // The force stays 0 for a joint that is gone or inactive, and forces[i] belongs to
            // m_BrokenJoints[i].
            if (gameObject != nullptr && gameObject->IsActive())
                forces[i] = Magnitude(joint->GetCurrentLinearForce());
        }
        for (size_t i = 0; i < m_BrokenJoints.size(); ++i)
        {
            PhysicsJoint* joint = JointOf(m_BrokenJoints[i]);
            GameObject* gameObject = joint != nullptr ? joint->GetJointComponent().GetGameObjectPtr() : nullptr;
            if (gameObject != nullptr && gameObject->IsActive())
            {
                // Covers just the message. The scope has to end before the joint itself is
                // destroyed below.
                ImmediateDestroyForbidden restrictions;
                MessageData data;
                data.SetData<float>(forces[i], kJointBreak.parameterType);
                gameObject->SendMessage(kJointBreak, data);
            }
            // The handler may have destroyed the joint, so the pointer from before the message is
            // not reused. A joint on an inactive object got no message but is destroyed all the
            // same.
            joint = JointOf(m_BrokenJoints[i]);
            if (joint != nullptr && joint->GetJointComponent().GetGameObjectPtr() != nullptr)
                DestroyObjectWithChecks(&joint->GetJointComponent(), false);
        }
        m_BrokenJoints.clear_dealloc();
    }

    m_StayPairs.Purge();
    m_OtherPairs.Purge();
}

// Ends the collider's pairs in both maps without sending exit messages. The keys come from the
// index, so shapes the collider no longer has are covered too.
void PhysicsScene::ForgetPairsOfCollider(const Collider& collider)
{
    dynamic_array<TriggerPairKey> keys(kMemTempAlloc);
    for (TriggerPairMap* map : {&m_OtherPairs, &m_StayPairs})
    {
        keys.resize_uninitialized(0);
        map->TakeKeysOf(&collider, keys);
        for (const TriggerPairKey& key : keys)
            map->MarkRemovedOrAdd(key);
    }
}

void PhysicsScene::ForgetPairsOfRigidbody(const PhysicsBody& body)
{
    const PxRigidDynamic* actor = body.GetKitActor();
    // Without an actor the body has no shapes to go through.
    if (actor == nullptr)
        return;
    const PxU32 count = actor->getNbShapes();
    PxShape* stackShapes[kShapeStackBuffer];
    dynamic_array<PxShape*> heapShapes(kMemTempAlloc);
    PxShape** shapes = stackShapes;
    // Up to 249 shapes use the stack array; from 250 on the list goes to temporary memory.
    if (count >= kShapeStackBuffer)
    {
        heapShapes.resize_uninitialized(count);
        shapes = heapShapes.data();
    }
    // The loop trusts the number written rather than the count asked for.
    const PxU32 written = actor->getShapes(shapes, count, 0);
    for (PxU32 i = 0; i < written; ++i)
        if (const Collider* collider = ColliderOf(shapes[i]))
            ForgetPairsOfCollider(*collider);
}

namespace
{
// Copies the selected live pairs into the stay map and leaves them in the other one, which is why
// exits mark both maps. The loop walks one map and inserts into the other, so its iteration is not
// disturbed. A pair already in the stay map is not listed again.
template <class Selects> void TrackStayPairs(TriggerPairMap& other, TriggerPairMap& stay, Selects selects)
{
    for (auto& [key, entry] : other.Entries())
        if (!entry.removed && entry.trigger != nullptr && entry.other != nullptr &&
            (selects(*entry.trigger) || selects(*entry.other)))
            stay.Insert(key, entry.trigger, entry.other);
}
} // namespace

// Picks the pairs in which the collider is on either side, as trigger or as the other.
void PhysicsScene::TrackStayPairsOfCollider(const Collider& collider)
{
    TrackStayPairs(m_OtherPairs, m_StayPairs, [&](const Collider& c) { return &c == &collider; });
}

void PhysicsScene::TrackStayPairsOfRigidbody(const PhysicsBody& body)
{
    // The attachment is read now, so colliders that joined the body after their pair began count
    // as well.
    TrackStayPairs(m_OtherPairs, m_StayPairs, [&](const Collider& c) { return c.GetAttachedRigidbody() == &body; });
}
