/*
 * Implements classes, reference counts, autorelease pools and protocols. Classes enter a shared
 * registry as they are constructed, and lookups by name go through it. A message passes through
 * NSObject::Message, which asks the class tables first and then hands the message to the recorder.
 * Pools belong to one thread and need no lock, while the registry, each class and each protocol
 * have their own mutex. Where two are held together, the registry's is taken first.
 */
#include "Metal/NSObject.h"

#include "Metal/MTLFramework.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace
{
std::atomic<uint64_t> s_LiveObjects{0};
// Starts at 1, which leaves 0 free to mean no object in a violation.
std::atomic<uint64_t> s_NextNumber{1};

struct ClassRegistry
{
    std::mutex mutex;
    // The classes are not owned: the registry holds bare addresses, so a class must outlive every
    // lookup. The protocols below are owned.
    std::map<std::string, ObjCClass*, std::less<>> classes;
    std::map<std::string, std::unique_ptr<Protocol>, std::less<>> protocols;
};

ClassRegistry& Registry()
{
    static ClassRegistry s_Registry;
    return s_Registry;
}

// The pools of one thread, innermost last. Objects autoreleased with no pool open wait for the thread's end.
struct ThreadPools
{
    std::vector<std::vector<NSObject*>> pools;
    std::vector<NSObject*> withoutPool;
    ~ThreadPools()
    {
        while (!pools.empty())
            Drain();
        // Emptied after the pools, because an object autoreleased while the last pool drains ends
        // up in this list.
        std::vector<NSObject*> objects;
        objects.swap(withoutPool);
        for (NSObject* object : objects)
            object->release();
    }
    void Drain()
    {
        // The list is taken out and its pool removed before the first release. A destructor that
        // autoreleases then adds to the next pool out instead of growing the vector being walked.
        std::vector<NSObject*> objects = std::move(pools.back());
        pools.pop_back();
        for (NSObject* object : objects)
            object->release();
    }
};

ThreadPools& Pools()
{
    thread_local ThreadPools s_Pools;
    return s_Pools;
}
} // namespace

ObjCClass::ObjCClass(const char* name, const ObjCClass* superclass, std::vector<const char*> selectors,
                     Allocator allocator, std::vector<const char*> properties)
    : ios::FrameworkClass(name), m_Superclass(superclass), m_Allocator(allocator),
      m_MadeSelectors(selectors.begin(), selectors.end()), m_MadeProperties(properties.begin(), properties.end()),
      m_Selectors(m_MadeSelectors), m_Properties(m_MadeProperties)
{
    ClassRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // A second class of the same name replaces the first in the registry.
    registry.classes[className()] = this;
}

bool ObjCClass::instancesRespondToSelector(std::string_view selector) const
{
    // Each class is locked only for its own lookup. A selector withdrawn from a subclass is still
    // answered if a superclass lists it.
    for (const ObjCClass* cls = this; cls != nullptr; cls = cls->m_Superclass)
    {
        std::lock_guard<std::mutex> lock(cls->m_Mutex);
        if (cls->m_Selectors.find(selector) != cls->m_Selectors.end())
            return true;
    }
    return false;
}

bool ObjCClass::hasProperty(std::string_view name) const
{
    for (const ObjCClass* cls = this; cls != nullptr; cls = cls->m_Superclass)
    {
        std::lock_guard<std::mutex> lock(cls->m_Mutex);
        if (cls->m_Properties.find(name) != cls->m_Properties.end())
            return true;
    }
    return false;
}

NSObject* ObjCClass::alloc() const
{
    if (m_Allocator == nullptr)
        return nullptr;
    NSObject* object = m_Allocator();
    // Recorded after the object is made, since the recording needs its number.
    if (MTLRecorder::IsRecording())
        MTLRecorder::Record(*object, "alloc", {});
    return object;
}

NSObject* ObjCClass::newObject() const
{
    NSObject* object = alloc();
    return object != nullptr ? object->init() : nullptr;
}

void ObjCClass::withdrawSelector(const std::string& selector)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Selectors.erase(selector);
}

void ObjCClass::addSelector(const std::string& selector)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Selectors.insert(selector);
}

void ObjCClass::withdrawProperty(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Properties.erase(name);
}

void ObjCClass::restore()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // This also drops selectors that addSelector put in, not only undoes withdrawals.
    m_Selectors = m_MadeSelectors;
    m_Properties = m_MadeProperties;
}

ObjCClass* ObjCClass::Named(std::string_view name)
{
    // Comes before the lock: a class constructed in there locks the registry mutex itself, and a
    // std::mutex cannot be locked twice by one thread.
    MTLRegisterClasses();
    ClassRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.classes.find(name);
    return found != registry.classes.end() ? found->second : nullptr;
}

void ObjCClass::RestoreAll()
{
    MTLRegisterClasses();
    ClassRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (auto& entry : registry.classes)
        entry.second->restore();
    for (auto& entry : registry.protocols)
        entry.second->restore();
}

NSObject::NSObject(const ObjCClass& cls) : m_Class(&cls), m_Number(s_NextNumber.fetch_add(1))
{
    s_LiveObjects.fetch_add(1, std::memory_order_relaxed);
}

// Delegates to the main constructor, so the copy gets its own number, counts as a live object and
// starts with one reference whatever the source's count is.
NSObject::NSObject(const NSObject& other) : NSObject(*other.m_Class)
{
    m_Label = other.m_Label;
}

NSObject::~NSObject()
{
    s_LiveObjects.fetch_sub(1, std::memory_order_relaxed);
}

void NSObject::release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes what other threads wrote before their own release visible to
    // the destructor.
    if (m_RetainCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

NSObject* NSObject::autorelease()
{
    // The count stays as it is: the caller's reference moves to the pool. Autoreleasing twice
    // therefore costs two references.
    ThreadPools& pools = Pools();
    if (pools.pools.empty())
        pools.withoutPool.push_back(this);
    else
        pools.pools.back().push_back(this);
    return this;
}

NSObject* NSObject::init()
{
    return this;
}

bool NSObject::isKindOfClass(const ObjCClass& cls) const
{
    // Classes are compared by address, not by name.
    for (const ObjCClass* at = m_Class; at != nullptr; at = at->superclass())
        if (at == &cls)
            return true;
    return false;
}

uint64_t NSObject::LiveObjectCount()
{
    return s_LiveObjects.load(std::memory_order_relaxed);
}

void NSObject::Message(const char* selector, std::vector<MTLRecordedValue> arguments) const
{
    // Checked before recording, so a message the class does not answer ends the process without
    // entering the recording.
    if (!respondsToSelector(selector))
    {
        std::fprintf(stderr, "-[%s %s]: unrecognized selector sent to instance %llu\n", className().c_str(), selector,
                     static_cast<unsigned long long>(m_Number));
        std::abort();
    }
    if (MTLRecorder::IsRecording())
        MTLRecorder::Record(*this, selector, std::move(arguments));
}

void NSObject::SetLabelMessage(const std::string& label)
{
    Message("setLabel:", {label});
    m_Label = label;
}

NSAutoreleasePool::NSAutoreleasePool()
{
    Pools().pools.emplace_back();
}

NSAutoreleasePool::~NSAutoreleasePool()
{
    // Drains whichever pool is innermost on the calling thread, so pools must end in reverse order
    // of opening and on the thread that opened them.
    Pools().Drain();
}

const ObjCClass& NSError::Class()
{
    static const ObjCClass s_Class("NSError", nullptr, {});
    return s_Class;
}

NSError::NSError(std::string domain, NSInteger code, std::string description)
    : NSObject(Class()), m_Domain(std::move(domain)), m_Code(code), m_Description(std::move(description))
{
}

NSError* NSError::errorWithDomain(const std::string& domain, NSInteger code, const std::string& description)
{
    // The pool owns the only reference; a caller that keeps the error beyond the pool must retain
    // it.
    return Autorelease(new NSError(domain, code, description));
}

const char* Protocol::requiredInstanceMethod(std::string_view selector) const
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Withdrawn.find(selector) != m_Withdrawn.end())
            return nullptr;
    }
    // Searches the list the class was made with, which is const and so needs no class lock.
    // Withdrawing a selector from the class leaves the protocol unchanged, and the returned
    // pointer stays valid as long as the class.
    const auto found = m_Class.m_MadeSelectors.find(selector);
    return found != m_Class.m_MadeSelectors.end() ? found->c_str() : nullptr;
}

void Protocol::withdrawMethod(const std::string& selector)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Withdrawn.insert(selector);
}

void Protocol::restore()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Withdrawn.clear();
}

Protocol* objc_getProtocol(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Named takes the registry lock itself, so it has to return before the lock below is taken.
    ObjCClass* cls = ObjCClass::Named(name);
    if (cls == nullptr)
        return nullptr;
    ClassRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // The first request creates the entry and later ones return the same Protocol, so withdrawn
    // methods stay withdrawn until restore.
    std::unique_ptr<Protocol>& protocol = registry.protocols[name];
    if (protocol == nullptr)
        protocol = std::make_unique<Protocol>(*cls);
    return protocol.get();
}

objc_method_description protocol_getMethodDescription(const Protocol* protocol, const char* selector,
                                                      bool isRequiredMethod, bool isInstanceMethod)
{
    // Our protocols declare required instance methods only.
    if (protocol == nullptr || selector == nullptr || !isRequiredMethod || !isInstanceMethod)
        return objc_method_description{nullptr, nullptr};
    const char* name = protocol->requiredInstanceMethod(selector);
    // Every declared method gets the same type string, so it tells that the method exists and not
    // what its signature is.
    return objc_method_description{name, name != nullptr ? "v@:" : nullptr};
}
