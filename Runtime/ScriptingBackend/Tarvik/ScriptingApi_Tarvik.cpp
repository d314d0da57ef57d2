// The runtime facade on Tarvik: the one engine file that includes the runtime's headers (its header takes
// only the runtime's inline call path).
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingFieldAttributes.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Director/Core/HPlayable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/TextUtil.h"
#include "Runtime/Utilities/UTF8.h"
#include "Runtime/Utilities/Word.h"

#include "Tarvik/Array.h"
#include "Tarvik/Domain.h"
#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/HttpClient.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Liveness.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/String.h"
#include "Tarvik/Task.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Handles are the runtime's records under opaque names.
inline Tarvik::Object* O(ScriptingObjectPtr p)
{
    return reinterpret_cast<Tarvik::Object*>(p);
}
// The S overloads turn runtime records back into engine handles, and the record's type picks the
// overload. These casts convert nothing and check nothing, so a null stays null and a wrong handle
// type goes unnoticed.
inline ScriptingObjectPtr S(Tarvik::Object* p)
{
    return reinterpret_cast<ScriptingObjectPtr>(p);
}
inline Tarvik::Class* C(ScriptingClassPtr p)
{
    return reinterpret_cast<Tarvik::Class*>(p);
}
inline ScriptingClassPtr S(Tarvik::Class* p)
{
    return reinterpret_cast<ScriptingClassPtr>(p);
}
inline const Tarvik::Method* M(ScriptingMethodPtr p)
{
    return reinterpret_cast<const Tarvik::Method*>(p);
}
inline ScriptingMethodPtr S(const Tarvik::Method* p)
{
    return reinterpret_cast<ScriptingMethodPtr>(p);
}
inline Tarvik::Field* F(ScriptingFieldPtr p)
{
    return reinterpret_cast<Tarvik::Field*>(p);
}
inline ScriptingFieldPtr S(Tarvik::Field* p)
{
    return reinterpret_cast<ScriptingFieldPtr>(p);
}
inline const Tarvik::Type* T(ScriptingTypePtr p)
{
    return reinterpret_cast<const Tarvik::Type*>(p);
}
inline ScriptingTypePtr S(const Tarvik::Type* p)
{
    return reinterpret_cast<ScriptingTypePtr>(p);
}
inline Tarvik::Image* I(ScriptingImagePtr p)
{
    return reinterpret_cast<Tarvik::Image*>(p);
}
inline ScriptingImagePtr S(Tarvik::Image* p)
{
    return reinterpret_cast<ScriptingImagePtr>(p);
}
inline const Tarvik::CustomAttributes* A(ScriptingCustomAttrsPtr p)
{
    return reinterpret_cast<const Tarvik::CustomAttributes*>(p);
}
inline ScriptingCustomAttrsPtr S(const Tarvik::CustomAttributes* p)
{
    return reinterpret_cast<ScriptingCustomAttrsPtr>(p);
}
// Casts the address of the engine's slot, not its content, so the runtime writes an exception
// straight into the caller's variable.
inline Tarvik::Exception** E(ScriptingExceptionPtr* slot)
{
    return reinterpret_cast<Tarvik::Exception**>(slot);
}

// Every object handed back to engine code passes through the reference store into a local first.
inline ScriptingObjectPtr Returned(Tarvik::Object* object)
{
    ScriptingObjectPtr local;
    ScriptingObjectRef::Store(&local, S(object));
    return local;
}

// Engine and runtime each have their own value for "no handle". Widen and Narrow translate between
// the two, so neither side sees the other's marker; a real handle passes through with its value
// unchanged.
constexpr uint64_t kEmpty = ScriptingGCHandle::kEmptyHandle;
inline uint64_t Widen(Tarvik::GCHandle handle)
{
    return handle == Tarvik::kInvalidHandle ? kEmpty : handle;
}
inline Tarvik::GCHandle Narrow(uint64_t handle)
{
    return handle == kEmpty ? Tarvik::kInvalidHandle : static_cast<Tarvik::GCHandle>(handle);
}
} // namespace

// ---- Domain, threads, images ----

ScriptingDomainPtr ScriptingCreateRootDomain(const ScriptingDomainSettings& settings)
{
    // The locale belongs to the whole process, so from here on it also governs the C library's
    // number formatting and character functions in engine code.
    std::setlocale(LC_ALL, "");
    Tarvik::DomainOptions options;
    // Settings may be null one by one, as may single arguments. Each null is swapped for a
    // literal, so the options are not built from a null pointer.
    options.name = settings.name != nullptr ? settings.name : "";
    for (int i = 0; i < settings.argc; ++i)
        options.arguments.emplace_back(settings.argv[i] != nullptr ? settings.argv[i] : "");
    options.configDirectory = settings.configDirectory != nullptr ? settings.configDirectory : "";
    options.dataDirectory = settings.dataDirectory != nullptr ? settings.dataDirectory : "";
    options.debuggerOptions = settings.debuggerOptions != nullptr ? settings.debuggerOptions : "";
    return reinterpret_cast<ScriptingDomainPtr>(Tarvik::CreateRootDomain(std::move(options)));
}

void ScriptingSetApplicationConfiguration(ScriptingDomainPtr domain, const char* text)
{
    reinterpret_cast<Tarvik::Domain*>(domain)->SetApplicationConfiguration(text != nullptr ? text : "");
}

void ScriptingShutdownRootDomain(int exitCode)
{
    Tarvik::ShutdownRootDomain(exitCode);
}

ScriptingImagePtr ScriptingOpenAssembly(ScriptingDomainPtr domain, const char* fileName)
{
    // Either null gives null instead of a call through a null domain, so the result of
    // GetScriptingDomain can be passed on unchecked.
    if (domain == nullptr || fileName == nullptr)
        return nullptr;
    return S(reinterpret_cast<Tarvik::Domain*>(domain)->OpenAssembly(fileName));
}

ScriptingDomainPtr GetScriptingDomain()
{
    return reinterpret_cast<ScriptingDomainPtr>(Tarvik::GetRootDomain());
}

ScriptingThreadPtr ScriptingThreadAttach(ScriptingDomainPtr domain)
{
    return reinterpret_cast<ScriptingThreadPtr>(Tarvik::ThreadAttach(reinterpret_cast<Tarvik::Domain*>(domain)));
}

bool ScriptingIsThreadAttached()
{
    return Tarvik::IsThreadAttached();
}

ScriptingImagePtr ScriptingCorlibImage()
{
    return S(Tarvik::CorlibImage());
}

ScriptingImagePtr ScriptingImageFromFileName(const char* fileName)
{
    return fileName == nullptr ? nullptr : S(Tarvik::FindImage(fileName));
}

int ScriptingImageGetClassCount(ScriptingImagePtr image)
{
    return I(image)->ClassCount();
}

// Together with ScriptingImageGetClassCount this walks an image by index. Neither the image nor
// the index is checked here.
ScriptingClassPtr ScriptingImageGetClassAt(ScriptingImagePtr image, int index)
{
    return S(I(image)->ClassAt(index));
}

ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass)
{
    return S(C(klass)->GetImage());
}

// ---- Classes ----

ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name)
{
    // Accepting a null image lets the result of ScriptingImageFromFileName go straight in: an
    // assembly that is not found ends as a null class.
    if (image == nullptr)
        return nullptr;
    return S(I(image)->ClassFromName(nameSpace, name));
}

ScriptingClassPtr ScriptingClassLookup(const char* assemblyFileName, const char* nameSpace, const char* name)
{
    // This lookup goes through the manager, not through an image handle, so it gives null while no
    // manager exists.
    const MonoManager* manager = GetMonoManager();
    return manager != nullptr ? manager->GetScriptingClass(assemblyFileName, nameSpace, name) : nullptr;
}

const char* ScriptingClassGetName(ScriptingClassPtr klass)
{
    return C(klass)->Name();
}

const char* ScriptingClassGetNamespace(ScriptingClassPtr klass)
{
    return C(klass)->Namespace();
}

const char* ScriptingClassGetAssemblyName(ScriptingClassPtr klass)
{
    Tarvik::Image* image = C(klass)->GetImage();
    return image != nullptr ? image->Name().c_str() : "";
}

ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass)
{
    return S(C(klass)->GetParent());
}

ScriptingClassPtr ScriptingClassGetDeclaringType(ScriptingClassPtr klass)
{
    return S(C(klass)->GetDeclaringType());
}

ScriptingTypePtr ScriptingClassGetElementType(ScriptingClassPtr klass)
{
    // A class that names itself as its element is treated like one without an element: both give
    // null. Callers can therefore take a non-null result to mean a real element type.
    Tarvik::Class* element = C(klass)->GetElementClass();
    return element == nullptr || element == C(klass) ? nullptr : S(element->GetType());
}

ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass)
{
    return S(C(klass)->GetType());
}

ScriptingObjectPtr ScriptingClassGetSystemType(ScriptingClassPtr klass)
{
    // A null class gives a null type object, which GetPlayableHandleType relies on when it has no
    // class to report.
    return klass == nullptr ? nullptr : Returned(C(klass)->GetSystemType());
}

ScriptingClassPtr ScriptingClassFromSystemType(ScriptingObjectPtr systemType)
{
    return systemType == nullptr ? nullptr : S(Tarvik::ClassFromSystemType(O(systemType)));
}

ScriptingClassPtr ScriptingTypeGetClass(ScriptingTypePtr type)
{
    return S(T(type)->GetClass());
}

ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr type)
{
    return S(T(type)->GetClassOrElementClass());
}

int ScriptingTypeGetCode(ScriptingTypePtr type)
{
    return static_cast<int>(T(type)->Code());
}

bool ScriptingTypeIsByRef(ScriptingTypePtr type)
{
    return T(type)->IsByRef();
}

bool ScriptingTypeIsOutParameter(ScriptingTypePtr type)
{
    // The out mark counts only on a by-reference parameter; a by-value parameter that carries the
    // mark still gives false.
    return T(type)->IsByRef() && T(type)->IsOut();
}

core::string ScriptingTypeGetAssemblyQualifiedName(ScriptingTypePtr type)
{
    std::string name = T(type)->AssemblyQualifiedName();
    return core::string(name.data(), name.size());
}

// The caller owns the returned text and must release it with ScriptingFree, since it comes from
// the runtime's marshalling allocator and not from an engine memory label.
char* ScriptingTypeGetName(ScriptingTypePtr type)
{
    std::string name = T(type)->Name();
    char* copy = static_cast<char*>(Tarvik::MarshalAlloc(name.size() + 1));
    // The local string dies on return, hence the copy. The extra byte takes the terminator: a name
    // of 5 characters copies 6 bytes.
    std::memcpy(copy, name.c_str(), name.size() + 1);
    return copy;
}

void ScriptingFree(void* block)
{
    Tarvik::MarshalFree(block);
}

bool ScriptingClassIsValueType(ScriptingClassPtr klass)
{
    return C(klass)->IsValueType();
}

bool ScriptingClassIsEnum(ScriptingClassPtr klass)
{
    return C(klass)->IsEnum();
}

bool ScriptingClassIsGeneric(ScriptingClassPtr klass)
{
    return C(klass)->IsGenericDefinition();
}

bool ScriptingClassIsGenericInstance(ScriptingClassPtr klass)
{
    return C(klass)->IsGenericInstance();
}

bool ScriptingClassIsInterface(ScriptingClassPtr klass)
{
    return C(klass)->IsInterface();
}

bool ScriptingClassIsAbstract(ScriptingClassPtr klass)
{
    return C(klass)->IsAbstract();
}

ScriptingClassPtr ScriptingClassGetEnumUnderlyingClass(ScriptingClassPtr klass)
{
    return C(klass)->IsEnum() ? S(C(klass)->GetEnumUnderlying()) : nullptr;
}

uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass)
{
    return C(klass)->Flags();
}

int ScriptingClassGetInstanceSize(ScriptingClassPtr klass)
{
    return C(klass)->InstanceSize();
}

int ScriptingClassGetArrayElementSize(ScriptingClassPtr klass)
{
    return C(klass)->ArrayElementSize();
}

int ScriptingClassGetValueSize(ScriptingClassPtr klass)
{
    Tarvik::Class* k = C(klass);
    // An enum is measured by its underlying type, so one based on System.Byte gives 1. Without a
    // known underlying type the enum's own value size is used.
    if (k->IsEnum() && k->GetEnumUnderlying() != nullptr)
        return k->GetEnumUnderlying()->ValueSize();
    return k->ValueSize();
}

bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr other)
{
    return C(klass)->IsSubclassOf(C(other));
}

bool ScriptingClassDerivesFrom(ScriptingClassPtr klass, ScriptingClassPtr other)
{
    return C(klass)->DerivesFrom(C(other));
}

ScriptingClassPtr ScriptingClassGetArrayClass(ScriptingClassPtr elementClass, int dimensions)
{
    // This runtime makes one-dimensional arrays only.
    return dimensions == 1 ? S(Tarvik::ArrayClassOf(C(elementClass))) : nullptr;
}

namespace
{
// Where the engine's pointer lies inside a runtime class record, in bytes. While it is negative,
// ScriptingClassSetEngineType stores nothing and ScriptingClassGetEngineType gives null.
int32_t s_ClassUserDataOffset = -1;
} // namespace

// Reports the runtime's own offset but does not put it to use: the value must be passed to
// ScriptingSetClassUserDataOffset before engine types can be stored on classes.
int32_t ScriptingGetClassUserDataOffset()
{
    return static_cast<int32_t>(Tarvik::Class::kUserDataOffset);
}

void ScriptingSetClassUserDataOffset(int32_t offset)
{
    s_ClassUserDataOffset = offset;
}

int32_t ScriptingClassUserDataOffset()
{
    return s_ClassUserDataOffset;
}

void ScriptingClassSetEngineType(ScriptingClassPtr klass, const void* engineType)
{
    if (klass == nullptr || s_ClassUserDataOffset < 0)
        return;
    // Copies the pointer itself, not what it points to, into the class record. The class does not
    // own the engine type, which must stay alive as long as the class can be asked for it.
    std::memcpy(reinterpret_cast<char*>(C(klass)) + s_ClassUserDataOffset, &engineType, sizeof(engineType));
}

const void* ScriptingClassGetEngineType(ScriptingClassPtr klass)
{
    // Stays null for a null class and for an unset offset, so a caller cannot tell these from a
    // class without an engine type.
    const void* engineType = nullptr;
    if (klass != nullptr && s_ClassUserDataOffset >= 0)
        std::memcpy(&engineType, reinterpret_cast<const char*>(C(klass)) + s_ClassUserDataOffset, sizeof(engineType));
    return engineType;
}

bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    // A member without attributes may have no description at all, so null means "has none" here
    // and in the method and field versions below.
    const Tarvik::CustomAttributes* attrs = C(klass)->Attributes();
    return attrs != nullptr && attrs->Has(C(attributeClass));
}

bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    const Tarvik::CustomAttributes* attrs = M(method)->Attributes();
    return attrs != nullptr && attrs->Has(C(attributeClass));
}

bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    const Tarvik::CustomAttributes* attrs = F(field)->Attributes();
    return attrs != nullptr && attrs->Has(C(attributeClass));
}

// ---- Class members ----

void ScriptingClassGetMethods(ScriptingClassPtr klass, dynamic_array<ScriptingMethodPtr>& out)
{
    // Results are appended and the array is not cleared first, so one array can gather the methods
    // of several classes. The field and nested type versions work the same way.
    for (const Tarvik::Method* m : C(klass)->Methods())
        out.push_back(S(m));
}

// Steps through the methods one call at a time. The caller starts with *state set to null and
// passes the same class and state until null comes back.
ScriptingMethodPtr ScriptingClassIterateMethods(ScriptingClassPtr klass, void** state)
{
    std::span<Tarvik::Method* const> methods = C(klass)->Methods();
    // The state is no pointer but an index stored in one. With two methods the calls give
    // methods[0], methods[1] and then null, while the index goes 0, 1, 2 and stays at 2, so
    // further calls give null too.
    auto next = reinterpret_cast<uintptr_t>(*state);
    if (next >= methods.size())
        return nullptr;
    *state = reinterpret_cast<void*>(next + 1);
    return S(methods[next]);
}

void ScriptingClassGetFields(ScriptingClassPtr klass, dynamic_array<ScriptingFieldPtr>& out)
{
    for (Tarvik::Field* f : C(klass)->Fields())
        out.push_back(S(f));
}

void ScriptingClassGetNestedTypes(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out)
{
    for (Tarvik::Class* k : C(klass)->NestedTypes())
        out.push_back(S(k));
}

ScriptingFieldPtr ScriptingClassGetField(ScriptingClassPtr klass, const char* name)
{
    return S(C(klass)->FindField(name));
}

ScriptingMethodPtr ScriptingClassFindMethod(ScriptingClassPtr klass, const char* name, int paramCount, int flags,
                                            const ScriptingTypePtr* paramTypes, bool* isInstance)
{
    // The array of type handles is reread as an array of runtime type pointers without a copy,
    // which holds only as long as a handle is nothing but the record's address.
    return S(C(klass)->FindMethod(name, paramCount, flags, reinterpret_cast<const Tarvik::Type* const*>(paramTypes),
                                  isInstance));
}

ScriptingMethodPtr ScriptingClassFindMethod(ScriptingClassPtr klass, const char* name, int paramCount)
{
    // The short form passes no flags and no parameter types, so overloads with the same name and
    // parameter count are not told apart by the caller.
    return ScriptingClassFindMethod(klass, name, paramCount, 0, nullptr, nullptr);
}

const char* ScriptingMethodGetName(ScriptingMethodPtr method)
{
    return M(method)->Name();
}

ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr method)
{
    return S(M(method)->GetClass());
}

int ScriptingMethodGetParamCount(ScriptingMethodPtr method)
{
    return M(method)->ParamCount();
}

ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method)
{
    return S(M(method)->ReturnType());
}

ScriptingTypePtr ScriptingMethodGetParamType(ScriptingMethodPtr method, int index)
{
    return S(M(method)->ParamType(index));
}

bool ScriptingMethodIsInstance(ScriptingMethodPtr method)
{
    return M(method)->IsInstance();
}

ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    return S(Tarvik::GetVirtualMethod(O(object), M(method)));
}

const char* ScriptingFieldGetName(ScriptingFieldPtr field)
{
    return F(field)->Name();
}

uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field)
{
    return F(field)->Flags();
}

ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field)
{
    return S(F(field)->GetParent());
}

ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field)
{
    return S(F(field)->GetType());
}

int ScriptingFieldGetOffset(ScriptingFieldPtr field)
{
    return F(field)->Offset();
}

// ---- Custom attributes ----

ScriptingCustomAttrsPtr ScriptingCustomAttrsFromClass(ScriptingClassPtr klass)
{
    return S(C(klass)->Attributes());
}

ScriptingCustomAttrsPtr ScriptingCustomAttrsFromMethod(ScriptingMethodPtr method)
{
    return S(M(method)->Attributes());
}

ScriptingCustomAttrsPtr ScriptingCustomAttrsFromField(ScriptingFieldPtr field)
{
    return S(F(field)->Attributes());
}

bool ScriptingCustomAttrsHas(ScriptingCustomAttrsPtr attrs, ScriptingClassPtr attributeClass)
{
    // A member without attributes gives a null description, and the query functions take that as
    // "nothing found", so callers need no check of their own.
    return attrs != nullptr && A(attrs)->Has(C(attributeClass));
}

ScriptingObjectPtr ScriptingCustomAttrsGet(ScriptingCustomAttrsPtr attrs, ScriptingClassPtr attributeClass)
{
    return attrs == nullptr ? nullptr : Returned(A(attrs)->Get(C(attributeClass)));
}

ScriptingArrayPtr ScriptingCustomAttrsConstruct(ScriptingCustomAttrsPtr attrs)
{
    return attrs == nullptr ? nullptr : Returned(A(attrs)->Construct());
}

void ScriptingCustomAttrsFree(ScriptingCustomAttrsPtr)
{
    // Descriptions belong to their member's record on this runtime.
}

// ---- Objects ----

ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass)
{
    // Gives an object on which no constructor has run; ScriptingObjectNewAndConstruct adds that
    // step.
    return klass == nullptr ? nullptr : Returned(Tarvik::NewObject(C(klass)));
}

ScriptingObjectPtr ScriptingObjectNewAndConstruct(ScriptingClassPtr klass, ScriptingExceptionPtr* exception)
{
    // The slot is cleared before anything can fail. With a null class the constructor step is
    // skipped, and without this line the caller would read whatever the slot held before.
    if (exception != nullptr)
        *exception = nullptr;
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    if (object != nullptr)
        ScriptingObjectRunDefaultConstructor(object, exception);
    // The object is returned even when its constructor threw, so a non-null result does not prove
    // success; the exception slot does.
    return object;
}

bool ScriptingObjectRunDefaultConstructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception)
{
    // The runtime writes into a local, and the caller's slot is then filled through the reference
    // store. The store also happens when nothing was thrown, which resets an old value in the
    // slot. A caller that passes null loses the exception and has just the return value to go by.
    Tarvik::Exception* local = nullptr;
    bool done = Tarvik::RunDefaultConstructor(O(object), &local);
    if (exception != nullptr)
        ScriptingObjectRef::Store(exception, S(local));
    return done;
}

ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object)
{
    return S(O(object)->GetClass());
}

void* ScriptingObjectUnbox(ScriptingObjectPtr boxed)
{
    // The value lies directly behind the object header. The result points into the box, so writes
    // change the boxed value and the pointer must not outlive the box. The object is not checked
    // for null or for being a box.
    return reinterpret_cast<char*>(boxed) + kScriptingObjectHeaderSize;
}

ScriptingObjectPtr ScriptingObjectBox(ScriptingClassPtr valueClass, const void* value)
{
    Tarvik::Object* box = Tarvik::NewObject(C(valueClass));
    if (box == nullptr)
        return nullptr;
    // The class decides how many bytes are read: for System.Int32 the value pointer must lead to
    // at least 4. The value is copied, so later changes to the source do not reach the box.
    std::memcpy(Tarvik::Unbox(box), value, static_cast<size_t>(C(valueClass)->ValueSize()));
    return Returned(box);
}

void* ScriptingObjectGetCachedPtr(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    void* native;
    // The engine object's address is the first field behind the header of a wrapper. The object's
    // class is not checked, so on any other kind of object this would read unrelated data as a
    // pointer.
    std::memcpy(&native, reinterpret_cast<char*>(wrapper) + kScriptingObjectHeaderSize, sizeof(native));
    return native;
}

void ScriptingObjectSetCachedPtr(ScriptingObjectPtr wrapper, void* native)
{
    // Unlike the getter, this does not accept a null wrapper. Storing null unlinks the wrapper,
    // after which ScriptingObjectGetCachedPtr gives null.
    std::memcpy(reinterpret_cast<char*>(wrapper) + kScriptingObjectHeaderSize, &native, sizeof(native));
}

ScriptingObjectPtr ScriptingMethodInvoke(ScriptingMethodPtr method, void* target, const ScriptingArguments& arguments,
                                         ScriptingExceptionPtr* exception, bool convert)
{
    // The runtime clears the slot and writes the exception into it: the reference store's plain write.
    // Parameters past the block's count read null.
    void* const* pointers = arguments.GetArgumentPointers();
    // Must be declared outside the block below, because the invocation reads it through pointers
    // after that block has ended.
    void* padded[ScriptingArguments::kMaxArgs];
    // A method may take more parameters than the block holds. With 3 parameters and 1 argument,
    // entry 0 is copied and all later ones become null, so the callee does not read past the
    // block's arguments. A block with enough arguments is used in place.
    if (ScriptingMethodGetParamCountInline(method) > arguments.GetCount())
    {
        const int count = arguments.GetCount();
        for (int i = 0; i < ScriptingArguments::kMaxArgs; ++i)
            padded[i] = i < count ? pointers[i] : nullptr;
        pointers = padded;
    }
    // On the converting path the entries must be script objects, as the cast shows. It gets the
    // original argument count, not the padded one, so the runtime can still see how many were
    // really passed.
    if (convert)
        return S(Tarvik::InvokeConverted(M(method), target, reinterpret_cast<Tarvik::Object* const*>(pointers),
                                         arguments.GetCount(), E(exception)));
    return ScriptingMethodInvokeArguments(method, target, pointers, exception);
}

// ---- Strings ----

ScriptingStringPtr ScriptingStringNew(const char* utf8)
{
    return Returned(Tarvik::String::New(utf8));
}

ScriptingStringPtr ScriptingStringNewLen(const char* utf8, size_t byteCount)
{
    return Returned(Tarvik::String::NewLen(utf8, byteCount));
}

ScriptingStringPtr ScriptingStringNewUTF16(const uint16_t* units, int length)
{
    return Returned(Tarvik::String::NewUtf16(reinterpret_cast<const char16_t*>(units), length));
}

int ScriptingStringGetLength(ScriptingStringPtr string)
{
    int32_t length;
    // Reads the length field in place instead of calling the runtime. It counts UTF-16 units, so a
    // character stored as a surrogate pair counts as 2. The string must not be null.
    std::memcpy(&length, reinterpret_cast<const char*>(string) + kScriptingStringLengthOffset, sizeof(length));
    return length;
}

const uint16_t* ScriptingStringGetChars(ScriptingStringPtr string)
{
    // No copy is made: the pointer leads into the string object and is good only while that object
    // lives. Use it with ScriptingStringGetLength, because the text may contain zero units.
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const char*>(string) + kScriptingStringCharsOffset);
}

namespace
{
constexpr int kMaxStackUnits = 499;

// One conversion buffer: on the stack up to 499 units, else one temporary block, freed on every way out.
class Utf8Buffer
{
public:
    explicit Utf8Buffer(int units, const char* file, int line)
    {
        // Four bytes per unit is more than enough: a single unit needs at most 3 bytes in UTF-8,
        // and a surrogate pair needs 4 for its two units.
        size_t bytes = 4 * static_cast<size_t>(units);
        // 499 units need 1996 bytes and stay on the stack; 500 units take a block of 2000 bytes.
        if (units > kMaxStackUnits)
            m_Data = static_cast<char*>(AllocateWithLabel(bytes, 1, kMemTempAlloc, 0, file, line));
        else
            m_Data = m_Stack;
    }
    ~Utf8Buffer()
    {
        // The address tells which storage is in use, so no separate flag is needed, and the stack
        // storage must not reach the allocator.
        if (m_Data != m_Stack)
            FreeWithLabel(m_Data, kMemTempAlloc);
    }
    // A copied buffer would free the same block twice, or point into the stack storage of the
    // other object.
    Utf8Buffer(const Utf8Buffer&) = delete;
    Utf8Buffer& operator=(const Utf8Buffer&) = delete;
    char* Data() { return m_Data; }

private:
    char* m_Data;
    // The size is rounded up to a multiple of 16: 1996 + 15 is 2011, which divided by 16 gives
    // 125, so 2000 bytes.
    alignas(16) char m_Stack[(4 * kMaxStackUnits + 15) / 16 * 16];
};

// Converts through a temporary buffer into a string with its own memory. The file and line are
// handed on to the allocator as the source of a heap buffer. Null and empty strings both give an
// empty result, so the caller cannot tell them apart.
core::string ToUtf8(ScriptingStringPtr string, const char* file, int line)
{
    if (string == nullptr)
        return core::string(kMemString);
    int length = ScriptingStringGetLength(string);
    if (length <= 0)
        return core::string(kMemString);
    Utf8Buffer buffer(length, file, line);
    size_t written = 0;
    ConvertUTF16ToUTF8(ScriptingStringGetChars(string), static_cast<size_t>(length), buffer.Data(), written);
    // The written count sets the length, not a terminator, so zero characters inside the text
    // survive. One unit for "é" reserves 4 bytes and uses 2. The result is built before the
    // buffer's destructor releases the bytes.
    return core::string(buffer.Data(), written, kMemString);
}
} // namespace

core::string ScriptingStringToUtf8(ScriptingStringPtr string)
{
    return ToUtf8(string, __FILE__, __LINE__);
}

core::string ScriptingStringToUtf8Inline(const ScriptingStringPtr* slot)
{
    // The inline twin: its heap buffer names the inline native API as its source.
    return ToUtf8(*slot, "Runtime/ScriptingBackend/Tarvik/ScriptingNativeApi_Tarvik.inline", __LINE__);
}

void BorrowScriptString(UTF16String& text, ScriptingStringPtr string)
{
    // Borrowing keeps a pointer to the script string's own characters, so that string must stay
    // alive as long as the text is used. Null becomes an empty borrowed range, since the length
    // cannot be read from a null string.
    if (string == nullptr)
        text.BorrowExternal(nullptr, 0);
    else
        text.BorrowExternal(ScriptingStringGetChars(string), ScriptingStringGetLength(string));
}

// ---- Arrays ----

ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, int, int64_t length)
{
    // The runtime refuses a length out of range with its overflow exception, which must not unwind
    // through engine frames: engine code gets null.
    try
    {
        // The second parameter has no name and no effect: the array has one dimension whatever is
        // passed.
        return Returned(Tarvik::ArrayBase::New(C(elementClass), length));
    }
    catch (const Tarvik::ThrownException&)
    {
        return nullptr;
    }
}

// ---- References and the collector ----

uint64_t ScriptingGCHandleNewWeak(ScriptingObjectPtr object)
{
    return Widen(Tarvik::NewWeakHandle(O(object)));
}

uint64_t ScriptingGCHandleNewStrong(ScriptingObjectPtr object)
{
    return Widen(Tarvik::NewStrongHandle(O(object)));
}

ScriptingObjectPtr ScriptingGCHandle::ResolveTarget(uint64_t handle)
{
    // The empty handle is answered here without asking the runtime. The target comes back through
    // Returned, as other objects handed to engine code do.
    return handle == kEmpty ? nullptr : Returned(Tarvik::HandleTarget(Narrow(handle)));
}

void ScriptingGCHandleFree(const uint64_t* handle)
{
    // Freeing an empty handle does nothing. The caller's variable is not changed, so its owner
    // must set it to the empty value afterwards; a second call with the old value would free the
    // handle again.
    if (*handle != kEmpty)
        Tarvik::FreeHandle(Narrow(*handle));
}

void ScriptingGCCollect()
{
    Tarvik::GC::Collect();
}

void ScriptingRunPendingFinalizers()
{
    // Without this check the call would reach the collector before the runtime has been
    // initialized; in that state the function does nothing.
    if (Tarvik::IsRuntimeInitialized())
        Tarvik::GC::RunPendingFinalizers();
}

bool ScriptingGCCollectALittle()
{
    return Tarvik::GC::CollectALittle();
}

size_t ScriptingGCGetUsedSize()
{
    return Tarvik::GC::UsedSize();
}

size_t ScriptingGCGetHeapSize()
{
    return Tarvik::GC::HeapSize();
}

bool ScriptingGCIsIncremental()
{
    return Tarvik::GC::IsIncremental();
}

void ScriptingGCSetTimeSlice(int64_t nanoseconds)
{
    Tarvik::GC::SetTimeSlice(nanoseconds);
}

int64_t ScriptingGCGetTimeSlice()
{
    return Tarvik::GC::GetTimeSlice();
}

// The engine's callbacks take engine pointer types; calling them through the runtime's own function types
// would be undefined, so the walk calls these adapters, which hold the engine's callbacks.
struct ScriptingLivenessState
{
    // Null until LivenessBegin has returned, because the runtime needs this record's address
    // before it can give back the walk.
    Tarvik::LivenessWalk* walk = nullptr;
    ScriptingLivenessBatchCallback onBatch;
    ScriptingLivenessWorldCallback onEnd;
    ScriptingLivenessWorldCallback onBegin;
    void* userData;

    static void Batch(Tarvik::Object** objects, int32_t count, void* self)
    {
        // The runtime passes back the pointer it was given at the start, which is this record and
        // not the engine's user data; the adapter then supplies the engine's own pointer.
        ScriptingLivenessState* state = static_cast<ScriptingLivenessState*>(self);
        state->onBatch(reinterpret_cast<ScriptingObjectPtr*>(objects), count, state->userData);
    }
    static void End(void* self)
    {
        ScriptingLivenessState* state = static_cast<ScriptingLivenessState*>(self);
        state->onEnd(state->userData);
    }
    static void Begin(void* self)
    {
        ScriptingLivenessState* state = static_cast<ScriptingLivenessState*>(self);
        state->onBegin(state->userData);
    }
};

ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClassPtr filter, int batchCapacity,
                                               ScriptingLivenessBatchCallback onBatch, void* userData,
                                               ScriptingLivenessWorldCallback onEnd,
                                               ScriptingLivenessWorldCallback onBegin)
{
    // The end callback stands before the begin callback, here and in the call below. Both have the
    // same type, so the compiler would not notice if they were swapped.
    ScriptingLivenessState* state = new ScriptingLivenessState{nullptr, onBatch, onEnd, onBegin, userData};
    // An adapter is passed only where the engine gave a callback. That is why the adapters can
    // call theirs without a null check.
    state->walk = Tarvik::LivenessBegin(C(filter), batchCapacity,
                                        onBatch != nullptr ? &ScriptingLivenessState::Batch : nullptr, state,
                                        onEnd != nullptr ? &ScriptingLivenessState::End : nullptr,
                                        onBegin != nullptr ? &ScriptingLivenessState::Begin : nullptr);
    // The caller now owns the state and must hand it to ScriptingLivenessEnd once. The walks from
    // roots and statics belong between those two calls.
    return state;
}

void ScriptingLivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state)
{
    Tarvik::LivenessFromRoot(O(root), state->walk);
}

void ScriptingLivenessFromStatics(ScriptingLivenessState* state)
{
    Tarvik::LivenessFromStatics(state->walk);
}

void ScriptingLivenessEnd(ScriptingLivenessState* state)
{
    // The walk is ended first because it still holds the state's address as callback data;
    // deleting the state earlier would leave it with a dangling pointer.
    Tarvik::LivenessEnd(state->walk);
    delete state;
}

// ---- Exceptions ----

void RaiseScriptingException(ScriptingExceptionPtr exception)
{
    // This cast does not check the object's class, so the handle must really be an exception.
    // ScriptingExceptionGetMessage, by contrast, tests the type.
    Tarvik::Raise(static_cast<Tarvik::Exception*>(O(exception)));
}

ScriptingExceptionPtr ScriptingExceptionNew(ScriptingClassPtr klass, const char* message)
{
    return Returned(Tarvik::CreateException(C(klass), message));
}

ScriptingExceptionPtr ScriptingArgumentNullExceptionNew(const char* parameterName)
{
    return Returned(Tarvik::New<Tarvik::ArgumentNullException>(parameterName));
}

ScriptingStringPtr ScriptingExceptionGetMessage(ScriptingExceptionPtr exception)
{
    // Null here means that the object is not an exception; the caller then gets a null message and
    // no failure.
    auto* e = Tarvik::As<Tarvik::Exception>(O(exception));
    return e == nullptr ? nullptr : Returned(e->GetMessage());
}

// ---- Playable handles ----

namespace
{
// Finds the script class of a playable. It stays null until SetPlayableScriptClassQuery is called,
// and passing null there takes the query away again.
ScriptingClassPtr (*s_PlayableScriptClass)(const Playable*) = nullptr;
}

void SetPlayableScriptClassQuery(ScriptingClassPtr (*query)(const Playable* playable))
{
    s_PlayableScriptClass = query;
}

bool ValidatePlayableHandle(const HPlayable& handle, ScriptingExceptionPtr* exception)
{
    // A handle has three states: it resolves to a playable, it is the null handle, or it is
    // neither, which means stale. The first two pass. Code that needs a playable must use
    // ValidatePlayableHandleNotNull.
    if (handle.Resolve() != nullptr || handle.IsNull())
        return true;
    // The exception is stored, not raised, so the caller must look at the return value or the
    // slot. With no slot the failure shows only as false.
    if (exception != nullptr)
        ScriptingObjectRef::Store(
            exception,
            CreateArgumentException("The Playable is invalid. It has either been Disposed or was never created."));
    return false;
}

bool ValidatePlayableHandleNotNull(const HPlayable& handle, ScriptingExceptionPtr* exception)
{
    // Staleness is tested first, so a disposed playable and a null handle are reported with
    // different exceptions.
    if (!ValidatePlayableHandle(handle, exception))
        return false;
    if (!handle.IsNull())
        return true;
    if (exception != nullptr)
        ScriptingObjectRef::Store(exception, CreateArgumentNullException("The Playable is null."));
    return false;
}

ScriptingObjectPtr GetPlayableHandleType(const HPlayable& handle, ScriptingExceptionPtr* exception)
{
    if (!ValidatePlayableHandleNotNull(handle, exception))
        return nullptr;
    // The handle was validated above, so Resolve gives a playable here. With no query the class is
    // null and so is the result, without an exception; a null result alone is thus no proof of a
    // bad handle.
    ScriptingClassPtr klass = s_PlayableScriptClass != nullptr ? s_PlayableScriptClass(handle.Resolve()) : nullptr;
    return ScriptingClassGetSystemType(klass);
}

void ExtractLogStackTrace(const core::string&, core::string& strippedStackTrace, core::string& stackTrace, int,
                          core::string& file, int& line, uint32_t mode, int)
{
    // Calling script code needs an attached thread. On this and the other early returns, both
    // trace strings keep what the caller had put in them.
    if ((mode & 0x40000) != 0 || !ScriptingIsThreadAttached())
        return;
    // Looked up anew on every call: the assemblies may have been reloaded since the last entry.
    ScriptingClassPtr klass = ScriptingClassLookup("ZorvaEngine.dll", "ZorvaEngine", "StackTraceUtility");
    if (klass == nullptr)
        return;
    ScriptingMethodPtr method = ScriptingClassFindMethod(klass, "ExtractStackTrace", 0, 0, nullptr, nullptr);
    if (method == nullptr)
        return;

    ScriptingArguments noArguments;
    ScriptingExceptionPtr exception = nullptr;
    // The script method is static and takes nothing, hence the null target and the empty argument
    // block. Its exception is caught in the local slot and does not travel on to the code that is
    // logging.
    ScriptingObjectPtr result = ScriptingMethodInvoke(method, nullptr, noArguments, &exception, false);
    if (exception != nullptr)
    {
        PrintConsole("Failed to extract tarvik stacktrace from Log message\n");
        return;
    }
    // A null result becomes an empty string here, so the check below covers both a missing and an
    // empty trace.
    core::string trace = ScriptingStringToUtf8(result);
    if (trace.empty())
        return;
    stackTrace = trace;
    if ((mode & 0x4000) == 0)
        stackTrace = Format("%s\n[%s line %d]", trace.c_str(), file.c_str(), line);
    // Must come last, since the stripped trace is made from the finished text, including the
    // position line.
    PostprocessScriptingStackTrace(stackTrace.c_str(), strippedStackTrace);
}

// ---- Task delays ----

namespace
{
// Milliseconds of the time manager's real time, which the fixed frame step makes a stepped clock. Rounded, so
// that a step of a whole number of milliseconds gives each frame that exact number.
class FrameTaskClock final : public Tarvik::TaskClock
{
public:
    // A time of 1.005 seconds times 1000 comes out just below 1005 in floating point. Truncation
    // would give 1004, and a delay due at 1005 would fire a frame late.
    int64_t NowMilliseconds() override { return std::llround(TimeManager::GetRealTime() * 1000.0); }
};

// A frame begins: transfers report first, as on an idle machine, then the delays due by now fire.
void BeginSteppedScriptFrame()
{
    Tarvik::SettleHttpTransfers();
    Tarvik::FireDueDelays();
}
} // namespace

void ScriptingSetTaskDelaysOnFrameClock(bool onFrameClock)
{
    // The runtime keeps a pointer to the clock after this call returns, so the object has to be
    // static.
    static FrameTaskClock s_Clock;
    Tarvik::SetTaskClock(onFrameClock ? &s_Clock : nullptr);
    // The three settings have to change together. Held transfer reports are settled by
    // BeginSteppedScriptFrame, so holding them without the frame handler would leave them waiting.
    // Turning the mode off passes null for the clock and the handler and stops the holding.
    Tarvik::SetHttpReportsHeldForSettling(onFrameClock);
    TimeManager::SetSteppedFrameHandler(onFrameClock ? &BeginSteppedScriptFrame : nullptr);
}
