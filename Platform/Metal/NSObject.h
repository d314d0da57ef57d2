#pragma once
// The platform object runtime as far as our Metal layer needs it. Objects are reference counted: alloc, new,
// copy and the new... messages hand out one reference, release gives one back, autorelease hands one to the
// innermost autorelease pool of the thread, which gives it back when the pool ends. Every object belongs to a
// class, which answers respondsToSelector: from a table that tests can narrow; the classes whose objects are
// made from outside (descriptors) make them with alloc and new. A message that the receiver's class does not
// answer ends the process, as "unrecognized selector sent to instance" does on the device. Protocols answer
// protocol_getMethodDescription from their method lists, which tests can narrow as well.

#include "Metal/MTLRecorder.h"
#include "iOS/Bundle.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class NSObject;

class ObjCClass final : public ios::FrameworkClass
{
public:
    typedef NSObject* (*Allocator)();

    ObjCClass(const char* name, const ObjCClass* superclass, std::vector<const char*> selectors,
              Allocator allocator = nullptr, std::vector<const char*> properties = {});

    const ObjCClass* superclass() const { return m_Superclass; }
    // instancesRespondToSelector:, through the superclasses.
    bool instancesRespondToSelector(std::string_view selector) const;
    // class_getProperty: answers.
    bool hasProperty(std::string_view name) const;
    // alloc and new (recorded); nil for a class whose objects only the layer makes.
    NSObject* alloc() const;
    NSObject* newObject() const;

    // Tests narrow and widen the tables (class_addMethod widens); restore gives back the tables the class was
    // made with.
    void withdrawSelector(const std::string& selector);
    void addSelector(const std::string& selector);
    void withdrawProperty(const std::string& name);
    void restore();

    // objc_getClass.
    static ObjCClass* Named(std::string_view name);
    // Every class and protocol back as it was made.
    static void RestoreAll();

private:
    friend class Protocol;
    typedef std::set<std::string, std::less<>> NameSet;

    const ObjCClass* m_Superclass;
    Allocator m_Allocator;
    const NameSet m_MadeSelectors;
    const NameSet m_MadeProperties;
    mutable std::mutex m_Mutex;
    NameSet m_Selectors;
    NameSet m_Properties;
};

class NSObject
{
public:
    NSObject* retain()
    {
        m_RetainCount.fetch_add(1, std::memory_order_relaxed);
        return this;
    }
    void release();
    // The innermost pool of this thread releases it; without a pool, the thread's end does.
    NSObject* autorelease();
    uint32_t retainCount() const { return m_RetainCount.load(std::memory_order_relaxed); }

    // init: alloc'd objects are ready as they are.
    NSObject* init();

    const ObjCClass& objCClass() const { return *m_Class; }
    const std::string& className() const { return m_Class->className(); }
    bool respondsToSelector(std::string_view selector) const { return m_Class->instancesRespondToSelector(selector); }
    bool isKindOfClass(const ObjCClass& cls) const;
    // Numbers objects in the order they were made; recordings name objects by it.
    uint64_t objectNumber() const { return m_Number; }
    // "MTLBuffer#12": the class and the object number.
    std::string description() const { return className() + "#" + std::to_string(m_Number); }
    // The label of objects that take one (setLabel:); empty for others.
    const std::string& label() const { return m_Label; }

    // Objects of the runtime alive now, over every class and thread.
    static uint64_t LiveObjectCount();

protected:
    explicit NSObject(const ObjCClass& cls);
    // A copy: a new object with one reference; the label is copied.
    NSObject(const NSObject& other);
    NSObject& operator=(const NSObject&) = delete;
    virtual ~NSObject();

    // Every message that changes something or asks for work passes here: the class must answer it, and a
    // recording keeps it.
    void Message(const char* selector, std::vector<MTLRecordedValue> arguments = {}) const;
    void SetLabelMessage(const std::string& label);

private:
    const ObjCClass* m_Class;
    uint64_t m_Number;
    std::atomic<uint32_t> m_RetainCount{1};
    std::string m_Label;
};

template <class T> T* Retain(T* object)
{
    if (object != nullptr)
        object->retain();
    return object;
}
template <class T> T* Autorelease(T* object)
{
    if (object != nullptr)
        object->autorelease();
    return object;
}
template <class T> void Release(T* object)
{
    if (object != nullptr)
        object->release();
}

// A strong reference: holds one reference while it lives.
template <class T> class StrongRef
{
public:
    StrongRef() = default;
    StrongRef(T* object) : m_Object(Retain(object)) {}
    StrongRef(const StrongRef& other) : m_Object(Retain(other.m_Object)) {}
    StrongRef(StrongRef&& other) noexcept : m_Object(std::exchange(other.m_Object, nullptr)) {}
    ~StrongRef() { Release(m_Object); }
    StrongRef& operator=(StrongRef other) noexcept
    {
        std::swap(m_Object, other.m_Object);
        return *this;
    }
    // Takes over a reference the caller owns (from alloc, new or copy).
    static StrongRef Adopt(T* object)
    {
        StrongRef ref;
        ref.m_Object = object;
        return ref;
    }
    T* get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }
    bool operator==(const StrongRef& other) const { return m_Object == other.m_Object; }

private:
    T* m_Object = nullptr;
};

// @autoreleasepool: the objects autoreleased on this thread while it lives are released when it ends.
class NSAutoreleasePool
{
public:
    NSAutoreleasePool();
    ~NSAutoreleasePool();
    NSAutoreleasePool(const NSAutoreleasePool&) = delete;
    NSAutoreleasePool& operator=(const NSAutoreleasePool&) = delete;
};

class NSError final : public NSObject
{
public:
    static const ObjCClass& Class();
    // errorWithDomain:code:userInfo: with the description as its only entry; autoreleased.
    static NSError* errorWithDomain(const std::string& domain, NSInteger code, const std::string& description);
    const std::string& domain() const { return m_Domain; }
    NSInteger code() const { return m_Code; }
    const std::string& localizedDescription() const { return m_Description; }
    // The layer gives no reason beyond the description.
    const std::string& localizedFailureReason() const { return m_FailureReason; }

private:
    NSError(std::string domain, NSInteger code, std::string description);
    std::string m_Domain;
    NSInteger m_Code;
    std::string m_Description;
    std::string m_FailureReason;
};

struct objc_method_description
{
    const char* name; // null when the protocol does not declare the method
    const char* types;
};

// A protocol: the instance methods its class declares as required, a list tests can narrow.
class Protocol
{
public:
    explicit Protocol(const ObjCClass& cls) : m_Class(cls) {}
    const std::string& name() const { return m_Class.className(); }
    // The selector's stored name, or null.
    const char* requiredInstanceMethod(std::string_view selector) const;
    void withdrawMethod(const std::string& selector);
    void restore();

private:
    const ObjCClass& m_Class;
    mutable std::mutex m_Mutex;
    std::set<std::string, std::less<>> m_Withdrawn;
};

Protocol* objc_getProtocol(const char* name);
objc_method_description protocol_getMethodDescription(const Protocol* protocol, const char* selector,
                                                      bool isRequiredMethod, bool isInstanceMethod);
