// Metadata of script code: images (assemblies, by file name), classes, fields, methods, type
// descriptions and custom attributes. Records are created once (by the registration macros of
// Registration.h, or on demand for array and generic instance classes) and live for the process;
// they are plain C++ memory and never hold the only reference to a script object.
#pragma once

#include "Tarvik/Call.h"
#include "Tarvik/Object.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tarvik
{

class Class;
class Field;
class Image;
class Method;
class SystemType;
class Object;
class String;
template <class T> class Array;

namespace detail
{
struct ClassDescription;
struct MarshalLayout;
Class* CreateClass(const ClassDescription& description);
} // namespace detail
Class* ArrayClassOf(Class* elementClass);

// Element type codes, numbered as ECMA-335 numbers them.
enum class TypeCode : uint8_t
{
    Void = 0x01,
    Boolean = 0x02,
    Char = 0x03,
    I1 = 0x04,
    U1 = 0x05,
    I2 = 0x06,
    U2 = 0x07,
    I4 = 0x08,
    U4 = 0x09,
    I8 = 0x0a,
    U8 = 0x0b,
    R4 = 0x0c,
    R8 = 0x0d,
    String = 0x0e,
    ValueType = 0x11,
    Class = 0x12,
    Array = 0x14,
    GenericInst = 0x15,
    I = 0x18,
    U = 0x19,
    Object = 0x1c,
    SzArray = 0x1d,
};

// Attribute bits, with their ECMA-335 values.
namespace TypeAttributes
{
constexpr uint32_t Public = 0x1;
constexpr uint32_t NestedPublic = 0x2;
constexpr uint32_t Interface = 0x20;
constexpr uint32_t Abstract = 0x80;
constexpr uint32_t Sealed = 0x100;
constexpr uint32_t Serializable = 0x2000;
} // namespace TypeAttributes

namespace FieldAttributes
{
constexpr uint32_t Private = 0x1;
constexpr uint32_t Public = 0x6;
constexpr uint32_t Static = 0x10;
constexpr uint32_t InitOnly = 0x20;
constexpr uint32_t NotSerialized = 0x80;
} // namespace FieldAttributes

namespace MethodAttributes
{
constexpr uint32_t Private = 0x1;
constexpr uint32_t Public = 0x6;
constexpr uint32_t Static = 0x10;
constexpr uint32_t Virtual = 0x40;
constexpr uint32_t HideBySig = 0x80;
constexpr uint32_t Abstract = 0x400;
constexpr uint32_t SpecialName = 0x800;
constexpr uint32_t RTSpecialName = 0x1000;
} // namespace MethodAttributes

// Flags of Class::FindMethod.
namespace MethodSearch
{
constexpr int Instance = 1;      // instance methods only
constexpr int Static = 2;        // static methods only
constexpr int NoParameters = 4;  // methods without parameters only
constexpr int ThisClassOnly = 8; // do not look at base classes
} // namespace MethodSearch

// A type as it appears in a signature: a class, passed by value or by reference (and then maybe `out`).
class Type
{
public:
    Class* GetClass() const { return m_class; }
    // For an array type the element class, otherwise the class itself.
    Class* GetClassOrElementClass() const;
    TypeCode Code() const;
    bool IsByRef() const { return m_byRef; }
    bool IsOut() const { return m_out; }
    // "Namespace.Outer/Inner", with "[]" for arrays, "<...>" for generic arguments and "&" by reference.
    std::string Name() const;
    // "Namespace.Outer+Inner, Assembly".
    std::string AssemblyQualifiedName() const;

private:
    friend class Class;
    friend Class* detail::CreateClass(const detail::ClassDescription& description);
    Class* m_class = nullptr;
    bool m_byRef = false;
    bool m_out = false;
};

// The custom attributes of a class, method or field: each is made when asked for, as script code sees it.
class CustomAttributes
{
public:
    struct Entry
    {
        Class* attributeClass;
        Object* (*create)();
    };

    bool Has(Class* attributeClass) const;
    // A new instance of the first attribute of that class (or a derived one); null when there is none.
    Object* Get(Class* attributeClass) const;
    // New instances of every attribute, in declaration order.
    Array<Object*>* Construct() const;
    std::span<const Entry> Entries() const { return m_entries; }

    void Add(Entry entry) { m_entries.push_back(entry); }

private:
    std::vector<Entry> m_entries;
};

class Field
{
public:
    const char* Name() const { return m_name; }
    const Type* GetType() const { return m_type; }
    Class* GetParent() const { return m_parent; }
    uint32_t Flags() const { return m_flags; }
    bool IsStatic() const { return (m_flags & FieldAttributes::Static) != 0; }
    // Bytes from the object start, header included (from the value start for value types' own fields
    // plus 16, as for boxed values). Meaningless for static fields.
    int32_t Offset() const { return m_offset; }
    // Address of a static field's storage; null for instance fields.
    void* StaticAddress() const { return m_staticAddress; }
    // Null when the field has no custom attributes.
    const CustomAttributes* Attributes() const { return m_attributes.Entries().empty() ? nullptr : &m_attributes; }

private:
    template <class T> friend class ClassBuilder;
    friend class FieldBuilder;
    const char* m_name = "";
    const Type* m_type = nullptr;
    Class* m_parent = nullptr;
    uint32_t m_flags = FieldAttributes::Public;
    int32_t m_offset = 0;
    void* m_staticAddress = nullptr;
    CustomAttributes m_attributes;
};

// The record starts with its head (Call.h): the call wrapper, the class and the kind bits.
class Method : private detail::MethodHead
{
public:
    const char* Name() const { return m_name; }
    Class* GetClass() const { return m_class; }
    int32_t ParamCount() const { return static_cast<int32_t>(m_params.size()); }
    // Null when the index is not below the count.
    const Type* ParamType(int32_t index) const;
    const Type* ReturnType() const { return m_return; }
    uint32_t Flags() const { return m_flags; }
    bool IsStatic() const { return (m_flags & MethodAttributes::Static) != 0; }
    bool IsInstance() const { return !IsStatic(); }
    bool IsVirtual() const { return (m_flags & MethodAttributes::Virtual) != 0; }
    bool IsConstructor() const { return (m_kind & kKindConstructor) != 0; }
    // Static methods and constructors run the class's static constructor first.
    bool InitializesClass() const { return (m_kind & kKindInitializesClass) != 0; }
    bool ChecksTarget() const { return (m_kind & kKindChecksTarget) != 0; }
    // No call wrapper, or class initialisation before the call.
    bool NeedsSlowCall() const { return (m_kind & kKindSlowCall) != 0; }
    // An open generic method (a template that was not instantiated) has no call wrapper.
    bool IsGenericDefinition() const { return m_genericDefinition; }
    bool IsGenericInstance() const { return m_genericInstance; }
    const CustomAttributes* Attributes() const { return m_attributes.Entries().empty() ? nullptr : &m_attributes; }
    Invoker GetInvoker() const { return m_invoker; }
    // The C++ function the call wrapper calls (a function or member function pointer).
    struct FunctionBytes
    {
        alignas(16) unsigned char bytes[16];
    };
    const void* FunctionStorage() const { return m_function.bytes; }

private:
    template <class T> friend class ClassBuilder;
    friend class MethodBuilder;
    friend class Registry;
    friend class Class;
    // Derived from the name, flags and wrapper once, when registration sets them, so that a call tests one
    // bit instead of comparing the name.
    void UpdateKind();

    const char* m_name = "";
    std::vector<const Type*> m_params;
    const Type* m_return = nullptr;
    uint32_t m_flags = MethodAttributes::Public | MethodAttributes::HideBySig;
    bool m_genericDefinition = false;
    bool m_genericInstance = false;
    FunctionBytes m_function{};
    CustomAttributes m_attributes;
};

// A loaded assembly: the classes registered under one file name ("ZorvaEngine.CoreModule.dll").
class Image
{
public:
    const std::string& FileName() const { return m_fileName; }
    // The file name without folder and extension.
    const std::string& Name() const { return m_name; }
    int32_t ClassCount() const;
    Class* ClassAt(int32_t index) const;
    // Exact lookup; a nested class is found under its enclosing class's namespace and "Outer/Inner". When a
    // name was registered twice, the later class is found.
    Class* ClassFromName(std::string_view nameSpace, std::string_view name) const;

private:
    friend class Registry;
    friend Class* detail::CreateClass(const detail::ClassDescription& description);
    // Adds the classes registered since the last look-up to the name index (under the registry's mutex).
    void IndexNewClasses() const;
    void IndexClass(Class* klass) const;

    std::string m_fileName;
    std::string m_name;
    std::vector<Class*> m_classes;
    // The name index, built on the first look-up rather than per registration: an open-addressed table of
    // the latest class of each lookup name (earlier ones chained through the class records), and how many of
    // m_classes it holds.
    mutable std::vector<Class*> m_nameSlots;
    mutable std::size_t m_nameSlotsUsed = 0;
    mutable std::size_t m_indexedClasses = 0;
};

// The adjusting entries of a value type: how a boxed value reaches its type's own Equals, GetHashCode and
// ToString. Each takes the value's address (the box plus its header); a null entry keeps the runtime's
// default (bytes compared and hashed, the class name as text).
struct BoxedEntries
{
    bool (*equals)(const void* value, Object* other) = nullptr;
    int32_t (*getHashCode)(const void* value) = nullptr;
    String* (*toString)(const void* value) = nullptr;
};

namespace detail
{
// What a registration knows about a class when the class record is created. Members (fields,
// methods, attributes, interfaces) come later, from `describe`, on first use. The record keeps the image,
// namespace and name pointers as they are: they must live as long as the process (literals do).
struct ClassDescription
{
    const char* image = "";
    const char* nameSpace = "";
    const char* name = "";
    Class* parent = nullptr;
    Class* declaringType = nullptr;
    Class* genericDefinition = nullptr;
    std::vector<Class*> genericArguments;
    TypeCode code = TypeCode::Class;
    uint32_t flags = TypeAttributes::Public;
    int32_t instanceSize = 16;
    int32_t valueSize = 8;
    bool valueType = false;
    bool isEnum = false;
    bool isInterface = false;
    bool isGenericDefinition = false;
    bool hasReferences = true; // instances (or values) may hold references the collector must see
    bool hasFinalizer = false;
    Class* enumUnderlying = nullptr;
    // Builds the C++ part of an uninitialised object in zeroed memory (tag constructor); null for
    // classes that cannot be instantiated this way (abstract, interfaces, strings, arrays).
    Object* (*construct)(void* memory) = nullptr;
    void (*describe)(Class* klass) = nullptr;
    BoxedEntries boxed;
};

Class* CreateClass(const ClassDescription& description);
} // namespace detail

class Class : public detail::ClassHead
{
public:
    // The engine's user-data slot lies at this offset inside every class record.
    static constexpr std::size_t kUserDataOffset = 0;

    const char* Name() const { return m_name; }
    const char* Namespace() const { return m_namespace; }
    // "Namespace.Outer/Inner".
    std::string FullName() const;
    Image* GetImage() const { return m_image; }
    Class* GetParent() const { return m_parent; }
    Class* GetDeclaringType() const { return m_declaringType; }
    uint32_t Flags() const;
    TypeCode Code() const { return m_code; }
    const Type* GetType() const { return &m_thisType; }
    const Type* GetByRefType() const { return &m_byRefType; }
    const Type* GetOutType() const { return &m_outType; }

    bool IsValueType() const { return m_valueType; }
    bool IsEnum() const { return m_isEnum; }
    bool IsInterface() const { return m_isInterface; }
    bool IsAbstract() const { return (Flags() & TypeAttributes::Abstract) != 0; }
    bool IsGenericDefinition() const { return m_isGenericDefinition; }
    bool IsGenericInstance() const { return m_genericDefinition != nullptr; }
    bool IsArray() const { return m_rank > 0; }
    // Instances (values, for value types; elements, for arrays) may hold references.
    bool HasReferences() const;
    bool HasFinalizer() const { return m_hasFinalizer; }

    // Bytes of an instance, header included (for a value type: the boxed size).
    int32_t InstanceSize() const { return m_instanceSize; }
    // Bytes a value of this class takes in a field, argument or array element: the value's size for
    // value types, 8 for references, 0 for void, -1 as unsigned for codes without a size.
    int32_t ValueSize() const { return m_valueSize; }
    int32_t ArrayElementSize() const { return m_valueSize; }
    Class* GetEnumUnderlying() const { return m_enumUnderlying; }

    // Arrays: element class and rank; the array class of this element class (made on demand).
    Class* GetElementClass() const { return m_elementClass; }
    int32_t Rank() const { return m_rank; }
    Class* GetArrayClass();

    Class* GetGenericDefinition() const { return m_genericDefinition; }
    std::span<Class* const> GenericArguments() const { return m_genericArguments; }

    // Members declared by this class itself, in registration order.
    std::span<Field* const> Fields() const;
    std::span<Method* const> Methods() const;
    std::span<Class* const> NestedTypes() const;
    std::span<Class* const> Interfaces() const;
    const CustomAttributes* Attributes() const;

    // Exact name; this class first, then each base class.
    Field* FindField(std::string_view name) const;
    // Method search: count -1 means any parameter count; paramTypes (when given) are compared by
    // identity; open generic methods are skipped; flags are MethodSearch bits. Without ThisClassOnly the
    // search continues in the base classes (without parameter types). isInstance receives the found
    // method's instance flag.
    Method* FindMethod(std::string_view name, int32_t paramCount, int flags = 0,
                       const Type* const* paramTypes = nullptr, bool* isInstance = nullptr) const;

    // The class is `other`, derives from it, implements it (when it is an interface), or `other` is
    // System.Object.
    bool IsSubclassOf(const Class* other) const;
    // The class is `other` or has it in its base-class chain; interfaces do not count.
    bool DerivesFrom(const Class* other) const;
    bool Implements(const Class* iface) const;

    // The System.Type object of the class (one per class, never collected).
    SystemType* GetSystemType();

    // Makes an uninitialised object's C++ part; null for classes without one.
    Object* (*Constructor() const)(void*) { return m_construct; }
    // Value types: the entries a boxed value of this class calls for System.Object's virtual members.
    const BoxedEntries& Boxed() const { return m_boxed; }

    // Runs the registered member description once (registration is lazy, so records of classes that
    // refer to each other can be made in any order).
    void EnsureDescribed() const;

    // Where the runtime keeps the class's native layout (Marshal.h): null until first made.
    std::atomic<const detail::MarshalLayout*>& MarshalLayoutSlot() const { return m_marshalLayout; }

private:
    friend Class* detail::CreateClass(const detail::ClassDescription& description);
    friend Class* ArrayClassOf(Class* elementClass);
    friend class Registry;
    friend class Type;
    friend class Image;
    template <class T> friend class ClassBuilder;
    Class() = default;

    // The names are the registration's own literals, or kept for the process (KeepName), never copies.
    const char* m_name = "";
    const char* m_namespace = "";
    const char* m_lookupNamespace = ""; // a nested class is found under its outermost class's namespace
    const char* m_lookupName = "";      // and its path "Outer/Inner"
    // The class registered before this one under the same lookup name in the image (the name index's chain).
    Class* m_earlierSameName = nullptr;
    Image* m_image = nullptr;
    Class* m_parent = nullptr;
    Class* m_declaringType = nullptr;
    Class* m_elementClass = nullptr;
    std::atomic<Class*> m_arrayClass{nullptr};
    Class* m_enumUnderlying = nullptr;
    Class* m_genericDefinition = nullptr;
    std::vector<Class*> m_genericArguments;
    Type m_thisType;
    Type m_byRefType;
    Type m_outType;
    TypeCode m_code = TypeCode::Class;
    uint32_t m_flags = 0;
    int32_t m_instanceSize = 16;
    int32_t m_valueSize = 8;
    int32_t m_rank = 0;
    bool m_valueType = false;
    bool m_isEnum = false;
    bool m_isInterface = false;
    bool m_isGenericDefinition = false;
    bool m_hasReferences = true;
    bool m_hasFinalizer = false;
    Object* (*m_construct)(void*) = nullptr;
    BoxedEntries m_boxed;
    void (*m_describe)(Class*) = nullptr;
    mutable std::once_flag m_describeOnce;
    std::vector<Field*> m_fields;
    std::vector<Method*> m_methods;
    std::vector<Class*> m_nested;
    std::vector<Class*> m_interfaces;
    CustomAttributes m_attributes;
    std::atomic<SystemType*> m_systemType{nullptr};
    // Class initialisation: the static constructor and whether it ran (see Invoke.h).
    void (*m_staticConstructor)() = nullptr;
    std::atomic<int> m_initState{0};
    // Builds the C++ part of an array of this element class (see Array.h).
    std::atomic<Object* (*)(void*)> m_arrayConstruct{nullptr};
    mutable std::atomic<const detail::MarshalLayout*> m_marshalLayout{nullptr};
};

// Images by file name ("mscorlib.dll" is the core library's).
Image* FindImage(std::string_view fileName);
// An image under that file name even when no class is registered in it (an assembly that only forwards
// to others still opens); the existing one when it is known.
Image* RegisterImage(std::string_view fileName);
Image* CorlibImage();
// The array class of an element class; only one-dimensional arrays are made by this runtime.
Class* ArrayClassOf(Class* elementClass);
// The class of generic definition `definition` instantiated with `arguments` (made once); an interface when
// `isInterface` is set (parent, size and constructor then play no part).
Class* GenericInstanceOf(Class* definition, std::span<Class* const> arguments, Class* parent, void (*describe)(Class*),
                         int32_t instanceSize, Object* (*construct)(void*), bool hasFinalizer,
                         bool isInterface = false);
// A generic class definition (an open template) registered under an image, namespace and name such as
// "List`1"; made once.
Class* GenericDefinition(const char* image, const char* nameSpace, const char* name, Class* parent);

// Marks objects of `klass` and every class derived from it (now or later) as destroyed when `test`
// says so: checked references (Ref<T>) then raise NullReferenceException for them.
void SetDestroyedTest(Class* klass, bool (*test)(const Object* object));

// The class of a primitive or built-in code (Void, Boolean ... Double, I, U, String, Object).
Class* PrimitiveClass(TypeCode code);

} // namespace Tarvik
