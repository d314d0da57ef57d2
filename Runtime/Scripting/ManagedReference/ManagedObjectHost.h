#pragma once
// Engine objects that carry a script instance (script components and other script hosts) mark their
// class with the managed-host attribute. Its value is the accessor that hands out the object's host
// interface, through which serialization and the awake queue reach the object's SerializableManagedRef.

#include "Runtime/BaseClasses/Object.h"

class SerializableManagedRef;

class IManagedObjectHost
{
public:
    virtual SerializableManagedRef* GetManagedReference() = 0;
    // Whether the script instance's fields can be described by the type-tree pass.
    virtual bool CanDescribeScriptFields() { return true; }

protected:
    ~IManagedObjectHost() = default;
};

typedef IManagedObjectHost* (*ManagedObjectHostAccessor)(Object& object);

extern AttributeType kManagedObjectHostAttribute;

// The host interface of an object whose class carries the attribute with a non-null accessor, else null.
IManagedObjectHost* GetManagedObjectHost(Object& object);
SerializableManagedRef* GetManagedReference(Object& object);
bool HasManagedReferenceHost(const Object& object);
bool HasManagedReferenceHost(const RuntimeType* type);
