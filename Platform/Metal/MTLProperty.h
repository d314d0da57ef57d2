/*
 * Generates the accessors and storage of Metal-style properties inside classes that have
 * NSObject's Message. The setters first pass the selector and the new value to Message, then
 * change the member, so a call is reported even when the value stays the same. The variants differ
 * in what they store: a plain value, a strong reference to the caller's object, or a copy of it
 * held in MTLCopied. The getters report nothing and hand out object pointers without giving the
 * caller a reference of its own.
 */
#pragma once
// How the layer's classes declare Metal properties: `name()` reads one, `setName(value)` is the message
// "setName:" (recorded) and keeps the value. Object properties hold their object strongly; copy properties
// keep a copy, as Metal's copy properties (vertex descriptors, stencil descriptors) do. Each macro ends in the
// private member, so that a default value can follow it.

#include "Metal/NSObject.h"

// The member of a copy property: a copy of its owner holds a copy of the object too.
template <class T> class MTLCopied
{
public:
    // Starts out empty, so the getter of a copy property returns null until a value is set.
    MTLCopied() = default;
    // Copies the object and not just the reference, so changing the object in one owner leaves the
    // other owner's unchanged. An empty source gives an empty copy. Declaring this constructor
    // also suppresses the implicit move constructor, so constructing from a temporary or moved
    // owner copies the object as well.
    MTLCopied(const MTLCopied& other) : m_Ref(StrongRef<T>::Adopt(other.m_Ref ? other.m_Ref->copy() : nullptr)) {}
    // Takes over the reference it is given and copies nothing; MTL_COPY_PROPERTY has already
    // called copy() on the value. An empty reference clears the property.
    MTLCopied& operator=(StrongRef<T> ref)
    {
        m_Ref = std::move(ref);
        return *this;
    }
    // The pointer stays owned by this member; a caller that needs it beyond the next assignment
    // must hold its own reference.
    T* get() const { return m_Ref.get(); }

private:
    StrongRef<T> m_Ref;
};

// MTL_PROPERTY(NSUInteger, width, Width) = 1; declares width(), setWidth(value) and the member
// m_width starting at 1, and reports the selector "setWidth:". The two spellings must match by
// hand, since the macro cannot change case. Type has to convert to a recorded value for the braces
// around it, and must not contain a bare comma, which would split the macro arguments. Access is
// private after the macro, so members that follow need their own access label.
#define MTL_PROPERTY(Type, name, Name)                                                                                 \
public:                                                                                                                \
    Type name() const                                                                                                  \
    {                                                                                                                  \
        return m_##name;                                                                                               \
    }                                                                                                                  \
    void set##Name(Type value)                                                                                         \
    {                                                                                                                  \
        Message("set" #Name ":", {value});                                                                             \
        m_##name = value;                                                                                              \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type m_##name

// The cast picks the recorded value made from an NSObject, which notes class name and object
// number, or nil for null. It needs the full definition of Type, derived from NSObject; a forward
// declaration is not enough. Changes made later to the caller's object are visible through the
// getter, because both refer to the same one.
#define MTL_OBJECT_PROPERTY(Type, name, Name)                                                                          \
public:                                                                                                                \
    Type* name() const                                                                                                 \
    {                                                                                                                  \
        return m_##name.get();                                                                                         \
    }                                                                                                                  \
    void set##Name(Type* value)                                                                                        \
    {                                                                                                                  \
        Message("set" #Name ":", {static_cast<const NSObject*>(value)});                                               \
        m_##name = value;                                                                                              \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    StrongRef<Type> m_##name

// The message names the object the caller passed, while the member gets the result of its copy(),
// so the getter returns a different pointer from the one set. Later changes to the caller's object
// do not reach the property, but changes made through the getter's pointer do. Null is reported as
// nil and empties the property. The result of copy() goes in through Adopt, unlike the plain
// pointer assignment of MTL_OBJECT_PROPERTY.
#define MTL_COPY_PROPERTY(Type, name, Name)                                                                            \
public:                                                                                                                \
    Type* name() const                                                                                                 \
    {                                                                                                                  \
        return m_##name.get();                                                                                         \
    }                                                                                                                  \
    void set##Name(Type* value)                                                                                        \
    {                                                                                                                  \
        Message("set" #Name ":", {static_cast<const NSObject*>(value)});                                               \
        m_##name = StrongRef<Type>::Adopt(value != nullptr ? value->copy() : nullptr);                                 \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    MTLCopied<Type> m_##name

// label and setLabel:.
#define MTL_LABEL_PROPERTY                                                                                             \
public:                                                                                                                \
    void setLabel(const std::string& label)                                                                            \
    {                                                                                                                  \
        SetLabelMessage(label);                                                                                        \
    }
