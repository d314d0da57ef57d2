#pragma once
// Instantiate: run-time copies of engine objects. A game object is copied with its whole transform
// subtree, a component with its whole game object; anything else alone. References between copied objects
// point at the copies, references outside the copied set stay. Clones awake only once all are complete.

#include <utility>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Transform;

// (source instance ID, clone instance ID), sorted by source once every clone exists.
typedef dynamic_array<std::pair<InstanceID, InstanceID>> CloneRemapTable;

Object* CloneObject(Object& source);
Object* CloneObjectWithParent(Object& source, Transform& parent, bool instantiateInWorldSpace);
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);
Object* InstantiateObjectWithParent(Object& source, Transform& parent, const Vector3f& position,
                                    const Quaternionf& rotation);

// The steps the four share: the clone of the source, not yet awake; then awake and activation.
Object* CloneObjectImpl(Object& source, Transform* parent, CloneRemapTable& table);
Object* AwakeAndActivateClonedObjects(Object* result, const CloneRemapTable& table);
