/*
 * Keeps the runtime's class, image, method and type records and answers look-ups on them.
 * CreateClass makes a record and lists it in its image; array classes and generic instances are
 * made by it too, but are found again through their element class or a map. A class's fields,
 * methods and interfaces are read through accessors that first run its describe function, once, in
 * EnsureDescribed. The registry's mutex guards creation and name look-up, while type objects and
 * array classes are published through atomics, so that later reads of them take no lock.
 */
#include "Tarvik/Metadata.h"

#include "Tarvik/Array.h"
#include "Tarvik/GC.h"
#include "Tarvik/Internal.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Tarvik
{

// Recursive because its holders call each other: GenericDefinition keeps it while
// GetOrCreateImage, ClassFromName and CreateClass lock it again. As a local static it exists from
// its first use, so registrations that run before main can already lock it.
std::recursive_mutex& Registry::Mutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

std::vector<Class*>& Registry::AllClasses()
{
    static std::vector<Class*> classes;
    return classes;
}

std::vector<Image*>& Registry::Images()
{
    static std::vector<Image*> images;
    return images;
}

Image* Registry::GetOrCreateImage(std::string_view fileName)
{
    std::lock_guard lock(Mutex());
    // Registrations come image by image, in runs: the last image found is asked first.
    static Image* last = nullptr;
    if (last != nullptr && last->m_fileName == fileName)
        return last;
    for (Image* image : Images())
    {
        if (image->m_fileName == fileName)
            return last = image;
    }
    auto* image = new Image();
    image->m_fileName = std::string(fileName);
    // Without a slash, npos + 1 wraps to 0 and the whole name is taken. Only the last dot cuts:
    // "lib/System.Core.dll" gives "System.Core".
    std::string name = image->m_fileName.substr(image->m_fileName.find_last_of('/') + 1);
    std::size_t dot = name.find_last_of('.');
    image->m_name = dot == std::string::npos ? name : name.substr(0, dot);
    Images().push_back(image);
    return last = image;
}

// ---- Images ----

int32_t Image::ClassCount() const
{
    std::lock_guard lock(Registry::Mutex());
    return static_cast<int32_t>(m_classes.size());
}

Class* Image::ClassAt(int32_t index) const
{
    std::lock_guard lock(Registry::Mutex());
    if (index < 0 || static_cast<std::size_t>(index) >= m_classes.size())
        return nullptr;
    return m_classes[static_cast<std::size_t>(index)];
}

namespace
{
// The namespace is left out of the hash: classes of one name in different namespaces share a slot
// and are told apart along m_earlierSameName.
std::size_t NameHash(std::string_view name)
{
    return std::hash<std::string_view>{}(name);
}

// A kept name against a looked-up one, without measuring the kept one first.
bool SameName(const char* kept, std::string_view name)
{
    for (char c : name)
    {
        if (*kept == '\0' || *kept != c)
            return false;
        ++kept;
    }
    // The loop refuses a kept "Int" for "Int32" at the '3'; this test refuses a kept "Int32" for
    // "Int".
    return *kept == '\0';
}
} // namespace

// Linear probing in a table whose size is a power of two, so the mask stands in for a modulo: with
// 16 slots, hash 35 starts at slot 3. The loop has no bound of its own; it ends because
// IndexNewClasses keeps at least half of the slots empty.
void Image::IndexClass(Class* klass) const
{
    const std::size_t mask = m_nameSlots.size() - 1;
    for (std::size_t i = NameHash(klass->m_lookupName) & mask;; i = (i + 1) & mask)
    {
        Class*& slot = m_nameSlots[i];
        if (slot == nullptr)
        {
            klass->m_earlierSameName = nullptr;
            slot = klass;
            ++m_nameSlotsUsed;
            return;
        }
        if (std::strcmp(slot->m_lookupName, klass->m_lookupName) == 0)
        {
            // The newer class takes over the slot and points at the older one, so a look-up meets
            // it first. No slot is added, so m_nameSlotsUsed stays as it is.
            klass->m_earlierSameName = slot;
            slot = klass;
            return;
        }
    }
}

void Image::IndexNewClasses() const
{
    if (m_indexedClasses == m_classes.size())
        return;
    // Sized once for every class registered so far, at most half full; when later registrations fill it, it
    // is built again twice as large, in registration order, so each chain stays newest first.
    std::size_t needed = m_nameSlotsUsed + (m_classes.size() - m_indexedClasses);
    // `needed` takes each new class for a new name, so it may be too high but not too low. 100
    // classes with distinct names ask for 200 slots and get 256; 20 more still fit, while 30 more
    // ask for 260 and lead to 512.
    if (needed * 2 > m_nameSlots.size())
    {
        std::size_t size = 16;
        while (size < needed * 2)
            size *= 2;
        m_nameSlots.assign(size, nullptr);
        m_nameSlotsUsed = 0;
        // Starting again from 0 makes the loop below enter the older classes too; IndexClass
        // rewrites their chain links as it goes.
        m_indexedClasses = 0;
    }
    for (; m_indexedClasses < m_classes.size(); ++m_indexedClasses)
        IndexClass(m_classes[m_indexedClasses]);
}

Class* Image::ClassFromName(std::string_view nameSpace, std::string_view name) const
{
    std::lock_guard lock(Registry::Mutex());
    IndexNewClasses();
    // An image without classes never gets a table, and the mask below needs at least one slot.
    if (m_nameSlots.empty())
        return nullptr;
    const std::size_t mask = m_nameSlots.size() - 1;
    for (std::size_t i = NameHash(name) & mask;; i = (i + 1) & mask)
    {
        const Class* slot = m_nameSlots[i];
        if (slot == nullptr)
            return nullptr;
        if (!SameName(slot->m_lookupName, name))
            continue;
        // The latest registration of a name wins, as for internal calls: a test module's stand-in for a class
        // of a linked module shadows it.
        for (Class* k = const_cast<Class*>(slot); k != nullptr; k = k->m_earlierSameName)
        {
            if (SameName(k->m_lookupNamespace, nameSpace))
                return k;
        }
        // A name has a single slot, so when its chain holds no class of this namespace, probing
        // further could not find one.
        return nullptr;
    }
}

Image* FindImage(std::string_view fileName)
{
    std::lock_guard lock(Registry::Mutex());
    for (Image* image : Registry::Images())
    {
        if (image->FileName() == fileName)
            return image;
    }
    return nullptr;
}

Image* RegisterImage(std::string_view fileName)
{
    return Registry::GetOrCreateImage(fileName);
}

Image* CorlibImage()
{
    return Corlib().object->GetImage();
}

// ---- Class records ----

namespace
{
// Class records live as long as the process: they are cut from blocks of a few dozen records instead of taking
// one heap block each (most are made before main, thousands of them). Under the registry's mutex.
void* ClassRecordMemory()
{
    constexpr std::size_t kRecordsPerBlock = 64;
    static unsigned char* next = nullptr;
    static std::size_t left = 0;
    if (left == 0)
    {
        next = static_cast<unsigned char*>(::operator new(sizeof(Class) * kRecordsPerBlock));
        left = kRecordsPerBlock;
    }
    --left;
    void* memory = next;
    next += sizeof(Class);
    return memory;
}
// A block starts at operator new's default alignment and its records follow each other at
// sizeof(Class); these two conditions keep each record aligned.
static_assert(sizeof(Class) % alignof(Class) == 0 && alignof(Class) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

// A copy of a name made at run time ("Element[]", "Outer/Inner") that lives as long as the process, packed
// into shared blocks. Under the registry's mutex.
const char* KeepName(std::string_view first, std::string_view second = {}, std::string_view third = {})
{
    constexpr std::size_t kBlockSize = 4096;
    static char* next = nullptr;
    static std::size_t left = 0;
    const std::size_t size = first.size() + second.size() + third.size() + 1;
    char* name;
    if (size > kBlockSize / 4)
        name = static_cast<char*>(::operator new(size)); // (rare) long names get a block of their own
    else
    {
        // What is left of the old block is given up: at most 1023 bytes, since sizes above 1024 do
        // not come here.
        if (size > left)
        {
            next = static_cast<char*>(::operator new(kBlockSize));
            left = kBlockSize;
        }
        name = next;
        next += size;
        left -= size;
    }
    char* out = name;
    for (std::string_view part : {first, second, third})
    {
        // An empty part may be a null view (no namespace), which memcpy may not be given.
        if (!part.empty())
            std::memcpy(out, part.data(), part.size());
        out += part.size();
    }
    *out = '\0';
    return name;
}
} // namespace

// Name and namespace are kept as pointers, not copied, so they must last as long as the record:
// literals, or what KeepName returns. The parent and the declaring type need their records first,
// because the finalizer flag and the destroyed test are taken from the one, and the image and
// look-up name from the other.
Class* detail::CreateClass(const ClassDescription& description)
{
    std::lock_guard lock(Registry::Mutex());
    auto* k = new (ClassRecordMemory()) Class();
    k->m_name = description.name;
    k->m_namespace = description.nameSpace;
    k->m_parent = description.parent;
    k->m_declaringType = description.declaringType;
    k->m_genericDefinition = description.genericDefinition;
    k->m_genericArguments = description.genericArguments;
    k->m_code = description.code;
    k->m_flags = description.flags;
    k->m_instanceSize = description.instanceSize;
    k->m_valueSize = description.valueType ? description.valueSize : (description.code == TypeCode::Void ? 0 : 8);
    k->m_valueType = description.valueType;
    k->m_isEnum = description.isEnum;
    k->m_isInterface = description.isInterface;
    k->m_isGenericDefinition = description.isGenericDefinition;
    k->m_hasReferences = description.hasReferences;
    k->m_hasFinalizer =
        description.hasFinalizer || (description.parent != nullptr && description.parent->m_hasFinalizer);
    k->m_enumUnderlying = description.enumUnderlying;
    k->m_construct = description.construct;
    k->m_boxed = description.boxed;
    k->m_describe = description.describe;
    // The record holds its own Type for each form of the class: by value, by reference, and out,
    // which is also by reference. FindMethod compares parameter types by address, so a parameter
    // must point at one of these and not at a copy.
    k->m_thisType.m_class = k;
    k->m_byRefType.m_class = k;
    k->m_byRefType.m_byRef = true;
    k->m_outType.m_class = k;
    k->m_outType.m_byRef = true;
    k->m_outType.m_out = true;
    k->userData = nullptr;
    k->isDestroyed = description.parent != nullptr ? description.parent->isDestroyed : nullptr;

    // A nested class is looked up under the namespace of its outermost class and a path of names:
    // Inner in Middle in Outer gets "Outer/Middle/Inner", because the declaring class's look-up
    // name already holds the path so far.
    if (description.declaringType != nullptr)
    {
        k->m_image = description.declaringType->m_image;
        k->m_lookupNamespace = description.declaringType->m_lookupNamespace;
        k->m_lookupName = KeepName(description.declaringType->m_lookupName, "/", description.name);
        k->m_flags = (k->m_flags & ~TypeAttributes::Public) | TypeAttributes::NestedPublic;
        description.declaringType->m_nested.push_back(k);
    }
    else
    {
        k->m_image = description.image != nullptr && description.image[0] != '\0'
                         ? Registry::GetOrCreateImage(description.image)
                         : nullptr;
        k->m_lookupNamespace = k->m_namespace;
        k->m_lookupName = k->m_name;
    }
    // Instances of generic definitions and array classes are not entries of their image.
    if (k->m_image != nullptr && description.genericDefinition == nullptr)
        k->m_image->m_classes.push_back(k); // indexed by name on the next look-up
    Registry::AllClasses().push_back(k);
    return k;
}

void Class::EnsureDescribed() const
{
    if (m_describe == nullptr)
        return;
    // A describe function must not ask its own class for Fields(), Methods(), Flags() or anything
    // else that comes back here: entering call_once again on the same flag from inside it
    // deadlocks. Other threads wait until the description is complete.
    std::call_once(m_describeOnce, [this] { m_describe(const_cast<Class*>(this)); });
}

uint32_t Class::Flags() const
{
    EnsureDescribed();
    return m_flags;
}

bool Class::HasReferences() const
{
    // ArrayClassOf does not fill in m_hasReferences, so an array answers from its element: true
    // for String[] and for an array of arrays, false for Int32[], and for a structure whatever the
    // structure says.
    if (m_rank > 0)
        return !m_elementClass->m_valueType || m_elementClass->HasReferences();
    return m_hasReferences;
}

std::span<Field* const> Class::Fields() const
{
    // Gives the class's own fields in the order they were added; FindField is what goes on to the
    // base classes.
    EnsureDescribed();
    return m_fields;
}

std::span<Method* const> Class::Methods() const
{
    EnsureDescribed();
    return m_methods;
}

std::span<Class* const> Class::NestedTypes() const
{
    std::lock_guard lock(Registry::Mutex());
    return m_nested;
}

std::span<Class* const> Class::Interfaces() const
{
    EnsureDescribed();
    return m_interfaces;
}

const CustomAttributes* Class::Attributes() const
{
    EnsureDescribed();
    // A class without attributes gives null, not an empty set, so callers must test the pointer.
    return m_attributes.Entries().empty() ? nullptr : &m_attributes;
}

// Builds names such as "System.Int32[]", "Space.Outer/Inner" and
// "System.Func`2<System.Int32,System.String>". An array returns early, as its name is that of its
// element plus brackets. ReflectionName writes nested and generic types differently, so the two
// are not interchangeable.
std::string Class::FullName() const
{
    std::string name;
    if (m_rank > 0)
        return m_elementClass->FullName() + "[]";
    if (m_declaringType != nullptr)
        name = m_declaringType->FullName() + "/" + m_name;
    else
        name = m_namespace[0] == '\0' ? std::string(m_name) : std::string(m_namespace) + "." + m_name;
    if (!m_genericArguments.empty())
    {
        name += '<';
        for (std::size_t i = 0; i < m_genericArguments.size(); ++i)
        {
            if (i > 0)
                name += ',';
            name += m_genericArguments[i]->FullName();
        }
        name += '>';
    }
    return name;
}

// Searches from the class upwards, so a field hides one of the same name in a base class.
Field* Class::FindField(std::string_view name) const
{
    for (const Class* k = this; k != nullptr; k = k->m_parent)
    {
        for (Field* field : k->Fields())
        {
            if (name == field->Name())
                return field;
        }
    }
    return nullptr;
}

// Returns the first match, from this class up through its bases unless ThisClassOnly is set. A
// paramCount of -1 accepts any count and ignores paramTypes; otherwise paramTypes, if given, must
// hold paramCount entries. Generic definitions are passed over. When nothing matches, the result
// is null and *isInstance is left untouched.
Method* Class::FindMethod(std::string_view name, int32_t paramCount, int flags, const Type* const* paramTypes,
                          bool* isInstance) const
{
    for (const Class* k = this; k != nullptr; k = k->m_parent)
    {
        for (Method* m : k->Methods())
        {
            if (name != m->Name())
                continue;
            if (paramCount != -1)
            {
                if (m->ParamCount() != paramCount)
                    continue;
                if (paramTypes != nullptr && paramCount > 0 &&
                    !std::equal(m->m_params.begin(), m->m_params.end(), paramTypes))
                    continue;
            }
            if (m->IsGenericDefinition())
                continue;
            // With none of these three flags, the first method that fits by name and parameters is
            // taken, static or not.
            if ((flags & (MethodSearch::Instance | MethodSearch::Static | MethodSearch::NoParameters)) == 0)
            {
                if (isInstance != nullptr)
                    *isInstance = false;
                return m;
            }
            // The filters add up: a method must pass each one whose flag is set.
            if ((flags & MethodSearch::Instance) != 0 && m->IsStatic())
                continue;
            if ((flags & MethodSearch::Static) != 0 && !m->IsStatic())
                continue;
            if ((flags & MethodSearch::NoParameters) != 0 && m->ParamCount() != 0)
                continue;
            if (isInstance != nullptr)
                *isInstance = m->IsInstance();
            return m;
        }
        if ((flags & MethodSearch::ThisClassOnly) != 0)
            return nullptr;
        paramTypes = nullptr; // base classes are matched on name and count only
    }
    return nullptr;
}

namespace detail
{
bool ClassDerivesFrom(const Class* klass, const Class* base)
{
    return klass != nullptr && klass->DerivesFrom(base);
}

void CastsDisagree(const Object* object, const Class* target)
{
    // Written to stderr before the abort, since this function does not return and the two names
    // are the only trace of which cast failed.
    std::fprintf(stderr, "Tarvik: the class record of %s and its C++ type disagree on a cast to %s\n",
                 object->GetClass()->FullName().c_str(), target->FullName().c_str());
    std::abort();
}
} // namespace detail

// A class counts as derived from itself. Interfaces are not followed here, and a null `other`
// gives false.
bool Class::DerivesFrom(const Class* other) const
{
    for (const Class* k = this; k != nullptr; k = k->m_parent)
    {
        if (k == other)
            return true;
    }
    return false;
}

bool Class::Implements(const Class* iface) const
{
    for (const Class* k = this; k != nullptr; k = k->m_parent)
    {
        for (Class* i : k->Interfaces())
        {
            // Interfaces may extend others, so each one is asked in turn. A class therefore needs
            // only its direct interfaces listed: if it lists A and A lists B, it implements B.
            if (i == iface || i->Implements(iface))
                return true;
        }
    }
    return false;
}

// Wider than DerivesFrom: it also accepts interfaces, and holds for the root object class whatever
// the parent chain. That matters for generic interface instances, which GenericInstanceOf creates
// without a parent.
bool Class::IsSubclassOf(const Class* other) const
{
    if (other == nullptr)
        return false;
    if (other == this || other == Corlib().object)
        return true;
    if (other->m_isInterface && Implements(other))
        return true;
    return DerivesFrom(other);
}

Class* Class::GetArrayClass()
{
    return ArrayClassOf(this);
}

namespace
{
// The class's type object, made on first use. Out of line: every signal fired asks for its class's type, and
// the path where it exists then needs no frame of its own.
[[gnu::noinline]] SystemType* MakeSystemType(Class* klass, std::atomic<SystemType*>& slot)
{
    std::lock_guard lock(Registry::Mutex());
    // Another thread may have made the object while this one waited for the mutex, hence the
    // second look. Relaxed is enough here because the slot is written only under the same mutex.
    SystemType* type = slot.load(std::memory_order_relaxed);
    if (type == nullptr)
    {
        type = New<SystemType>();
        type->m_typeClass = klass;
        // Type objects live as long as their class record, which the collector does not see.
        NewStrongHandle(type);
        // Stored last: GetSystemType reads the slot without the mutex, and its acquire load pairs
        // with this release, so a thread that sees the pointer also sees m_typeClass set.
        slot.store(type, std::memory_order_release);
    }
    return type;
}
} // namespace

SystemType* Class::GetSystemType()
{
    SystemType* type = m_systemType.load(std::memory_order_acquire);
    return type != nullptr ? type : MakeSystemType(this, m_systemType);
}

const Type* Method::ParamType(int32_t index) const
{
    if (index < 0 || index >= ParamCount())
        return nullptr;
    return m_params[static_cast<std::size_t>(index)];
}

// No vtable pointer: the head is the record's first word, where InvokeInline reads it.
static_assert(!std::is_polymorphic_v<Method>);

// Sums up the method in a few bits and the key made from them, and must run again when the name,
// static flag, invoker or parameters change. A static method or a constructor initializes its
// class and takes the slow call; an instance method of a reference type checks its target; one of
// a value type has no bit set. A missing invoker adds the slow call to either.
void Method::UpdateKind()
{
    const bool constructor = std::strcmp(m_name, ".ctor") == 0;
    const bool initializes = constructor || IsStatic();
    m_kind = static_cast<uint8_t>((constructor ? kKindConstructor : 0) | (initializes ? kKindInitializesClass : 0) |
                                  (!initializes && !m_class->IsValueType() ? kKindChecksTarget : 0) |
                                  (initializes || m_invoker == nullptr ? kKindSlowCall : 0));
    // Saturates to fit one byte: 300 parameters are recorded as 255, so 255 means "255 or more".
    m_paramCount = static_cast<uint8_t>(std::min<size_t>(m_params.size(), 255));
    // Made from the two values above, so it has to come after them.
    m_readyKey = ReadyKey(m_kind, m_paramCount);
}

// ---- Types ----

Class* Type::GetClassOrElementClass() const
{
    // Takes off one array level only: Int32[][] gives Int32[], not Int32.
    return m_class->IsArray() ? m_class->GetElementClass() : m_class;
}

TypeCode Type::Code() const
{
    return m_class->Code();
}

std::string Type::Name() const
{
    return m_class->FullName() + (m_byRef ? "&" : "");
}

namespace
{
// Writes nested types with '+' and puts each generic argument in brackets with its image name:
// "System.Collections.Generic.List`1[[System.Int32, mscorlib]]". Two arguments come out as "[[A,
// x],[B, y]]", which is why the opening bracket inside the loop depends on i.
std::string ReflectionName(const Class* k)
{
    if (k->IsArray())
        return ReflectionName(k->GetElementClass()) + "[]";
    std::string name;
    if (k->GetDeclaringType() != nullptr)
        name = ReflectionName(k->GetDeclaringType()) + "+" + k->Name();
    else
        name = k->Namespace()[0] == '\0' ? std::string(k->Name()) : std::string(k->Namespace()) + "." + k->Name();
    if (!k->GenericArguments().empty())
    {
        name += '[';
        for (std::size_t i = 0; i < k->GenericArguments().size(); ++i)
        {
            Class* a = k->GenericArguments()[i];
            name +=
                (i > 0 ? ",[" : "[") + ReflectionName(a) + ", " + (a->GetImage() ? a->GetImage()->Name() : "") + "]";
        }
        name += ']';
    }
    return name;
}
} // namespace

// The by-reference mark belongs to the type name, so it goes before the image: "System.Int32&,
// mscorlib". A class without an image gets no suffix.
std::string Type::AssemblyQualifiedName() const
{
    Image* image = m_class->IsArray() ? m_class->GetElementClass()->GetImage() : m_class->GetImage();
    return ReflectionName(m_class) + (m_byRef ? "&" : "") + (image != nullptr ? ", " + image->Name() : "");
}

// ---- Custom attributes ----

bool CustomAttributes::Has(Class* attributeClass) const
{
    for (const Entry& e : m_entries)
    {
        // Asking for a base attribute class also finds the attributes derived from it. Nothing is
        // created for the answer.
        if (e.attributeClass->IsSubclassOf(attributeClass))
            return true;
    }
    return false;
}

// The entry added first wins when several match. Its create function runs on each call; no result
// is kept here.
Object* CustomAttributes::Get(Class* attributeClass) const
{
    for (const Entry& e : m_entries)
    {
        if (e.attributeClass->IsSubclassOf(attributeClass))
            return e.create();
    }
    return nullptr;
}

Array<Object*>* CustomAttributes::Construct() const
{
    auto* all = Array<Object*>::New(static_cast<int64_t>(m_entries.size()));
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        (*all)[static_cast<int64_t>(i)] = m_entries[i].create();
    return all;
}

// ---- Derived classes ----

Class* ArrayClassOf(Class* elementClass)
{
    // Checked once without the lock for the common case and again under it, so that two threads
    // asking at the same time end up with one array class.
    Class* existing = elementClass->m_arrayClass.load(std::memory_order_acquire);
    if (existing != nullptr)
        return existing;
    std::lock_guard lock(Registry::Mutex());
    existing = elementClass->m_arrayClass.load(std::memory_order_relaxed);
    if (existing != nullptr)
        return existing;
    detail::ClassDescription description;
    description.nameSpace = elementClass->Namespace();
    description.name = KeepName(elementClass->Name(), "[]");
    description.parent = ArrayBase::StaticClass();
    description.code = TypeCode::SzArray;
    description.flags = TypeAttributes::Public | TypeAttributes::Sealed | TypeAttributes::Serializable;
    description.instanceSize = static_cast<int32_t>(sizeof(ArrayBase));
    Class* k = detail::CreateClass(description);
    // Arrays belong to their element's image without being one of its entries.
    k->m_image = elementClass->m_image;
    k->m_elementClass = elementClass;
    k->m_rank = 1;
    // Published only now, with element class and rank set: a thread that found the record earlier
    // through the unlocked load above could take it for a class that is not an array.
    elementClass->m_arrayClass.store(k, std::memory_order_release);
    return k;
}

void detail::SetArrayConstructor(Class* elementClass, Object* (*construct)(void*))
{
    Registry::ArrayConstruct(elementClass).store(construct, std::memory_order_release);
}

// Look-up and creation happen under one hold of the mutex, so two callers cannot both create the
// definition. When the name already exists, the given parent is ignored.
Class* GenericDefinition(const char* image, const char* nameSpace, const char* name, Class* parent)
{
    std::lock_guard lock(Registry::Mutex());
    Image* img = Registry::GetOrCreateImage(image);
    if (Class* existing = img->ClassFromName(nameSpace, name))
        return existing;
    // Callers may build the name ("Func`3"): the record keeps a copy, made once per definition.
    detail::ClassDescription description;
    description.image = image;
    description.nameSpace = KeepName(nameSpace);
    description.name = KeepName(name);
    description.parent = parent;
    description.isGenericDefinition = true;
    return detail::CreateClass(description);
}

// Gives one record per definition and argument list. Only the first call for a combination has its
// parent, describe function, size and constructor used; later calls get the existing record
// whatever they pass.
Class* GenericInstanceOf(Class* definition, std::span<Class* const> arguments, Class* parent, void (*describe)(Class*),
                         int32_t instanceSize, Object* (*construct)(void*), bool hasFinalizer, bool isInterface)
{
    std::lock_guard lock(Registry::Mutex());
    // Never destroyed, as the class records it points at are not.
    static auto& instances = *new std::map<std::vector<Class*>, Class*>();
    // The definition comes first and the arguments follow in order, so Func`2 with Int32, String
    // and Func`2 with String, Int32 are separate keys.
    std::vector<Class*> key{definition};
    key.insert(key.end(), arguments.begin(), arguments.end());
    auto found = instances.find(key);
    if (found != instances.end())
        return found->second;
    detail::ClassDescription description;
    description.image = definition->GetImage() != nullptr ? definition->GetImage()->FileName().c_str() : "";
    description.nameSpace = definition->Namespace();
    description.name = definition->Name();
    description.parent = parent;
    // This also keeps the instance out of its image's class list, so ClassFromName goes on finding
    // the definition, whose name the instance shares.
    description.genericDefinition = definition;
    description.genericArguments.assign(arguments.begin(), arguments.end());
    description.code = TypeCode::GenericInst;
    description.instanceSize = instanceSize;
    description.construct = construct;
    description.describe = describe;
    description.hasFinalizer = hasFinalizer;
    // An interface has neither a base class nor instances, so the parent and constructor set above
    // are dropped again.
    if (isInterface)
    {
        description.parent = nullptr;
        description.construct = nullptr;
        description.isInterface = true;
        description.flags |= TypeAttributes::Interface | TypeAttributes::Abstract;
    }
    Class* k = detail::CreateClass(description);
    instances.emplace(std::move(key), k);
    return k;
}

// Covers the class itself and everything derived from it so far, replacing a test set earlier on a
// derived class. To give a derived class its own test, set the base class's first.
void SetDestroyedTest(Class* klass, bool (*test)(const Object* object))
{
    std::lock_guard lock(Registry::Mutex());
    for (Class* k : Registry::AllClasses())
    {
        if (k->DerivesFrom(klass))
            k->isDestroyed = test;
    }
    // Classes made later inherit the test from their parent at creation.
}

Class* PrimitiveClass(TypeCode code)
{
    if (code == TypeCode::Object)
        return Corlib().object;
    if (code == TypeCode::String)
        return String::StaticClass();
    return Corlib().primitives[static_cast<int>(code)];
}

// ---- Registration helpers ----

Field* detail::NewField(Class* klass)
{
    // The order of these calls is the order Fields() reports.
    auto* f = new Field();
    Registry::Fields(klass).push_back(f);
    return f;
}

// The record comes back unfilled; its kind, stored parameter count and ready key mean nothing
// until UpdateKind has run on it. When two methods fit a FindMethod search equally, the one added
// first is returned.
Method* detail::NewMethod(Class* klass)
{
    auto* m = new Method();
    Registry::Methods(klass).push_back(m);
    return m;
}

void detail::AddInterface(Class* klass, Class* iface)
{
    Registry::Interfaces(klass).push_back(iface);
}
void detail::AddClassFlags(Class* klass, uint32_t flags)
{
    // Adds bits to those CreateClass stored; it cannot clear any.
    Registry::Flags(klass) |= flags;
}
void detail::AddClassAttribute(Class* klass, CustomAttributes::Entry entry)
{
    Registry::Attributes(klass).Add(entry);
}
void detail::SetStaticConstructor(Class* klass, void (*constructor)())
{
    // A class has one static constructor: a second call replaces the first.
    Registry::StaticConstructor(klass) = constructor;
}
Class* detail::ValueTypeClass()
{
    return Corlib().valueType;
}
Class* detail::EnumClass()
{
    return Corlib().enumType;
}

} // namespace Tarvik
