/*
 * Converts script structures and objects to and from a native memory layout, and delegates to and
 * from native function pointers. A layout is built once per class from its registered fields and
 * cached on the class; it holds either one entry per field or an error message that the
 * conversions raise. The public calls check the class and pointer, fetch the layout, and then copy
 * the whole value or convert field by field, recursing into nested structures. Converting to
 * native may allocate buffers and take counted object handles, which stay with the native memory
 * until a cleanup over the same layout releases them. The handle table is shared by all threads
 * under one mutex.
 */
#include "Tarvik/Marshal.h"

#include "Tarvik/Array.h"
#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tarvik
{

MarshalDirectiveException::MarshalDirectiveException()
{
    // The literal does not fit a signed 32-bit integer, so it is cast and stored as a negative
    // number. Both constructors set it, so the code does not depend on which one ran.
    m_hresult = static_cast<int32_t>(0x80131535);
}
MarshalDirectiveException::MarshalDirectiveException(String* message, Exception* inner)
    : SystemException(message, inner)
{
    m_hresult = static_cast<int32_t>(0x80131535);
}
const char* MarshalDirectiveException::DefaultMessage() const
{
    return "Marshaling directives are invalid.";
}

namespace detail
{
// How one field crosses. Offsets count from the start of the script value (after the header of an
// object) and of the native buffer.
enum class MarshalFieldKind : uint8_t
{
    Copy,     // same bytes
    Boolean,  // 1 byte in the script value, a 32-bit 0 or 1 in the native layout
    String,   // UTF-8 copy from the marshalling allocator
    Delegate, // native function pointer
    Array,    // buffer of the plain elements from the marshalling allocator
    Object,   // counted native handle on the object
    Nested,   // a value type converted field by field
};

// One step of a conversion. The same entry drives both directions and the cleanup, so a new kind
// has to be handled in FieldToNative, FieldFromNative and, if it owns anything, CleanupField.
struct MarshalField
{
    MarshalFieldKind kind;
    int32_t valueOffset;
    int32_t nativeOffset;
    int32_t size;      // Copy: bytes; Array: element size
    Class* fieldClass; // Delegate: the declared delegate type; Array: the element class
    // Set for Nested only. Points to the layout cached on the nested class, which this entry does
    // not own.
    const MarshalLayout* nested;
};

// Not changed once published on its class, so threads read it without a lock.
struct MarshalLayout
{
    int32_t nativeSize = 0;
    int32_t nativeAlignment = 1;
    int32_t valueSize = 0;
    // The value's bytes are its native layout: one copy converts it.
    bool plain = false;
    // A field that cannot convert: the message raised in both directions (empty when every field converts).
    std::string error;
    std::vector<MarshalField> fields;
};

namespace
{
// Rounds a non-negative offset up to a multiple of the alignment: 5 with alignment 4 gives 8, and
// 8 stays 8.
int32_t AlignUp(int32_t offset, int32_t alignment)
{
    return (offset + alignment - 1) / alignment * alignment;
}

// The codes whose values cross byte for byte. Boolean is left out because it widens from 1 byte to
// 4, and Char crosses as its own bytes without any text conversion.
bool IsPlainCode(TypeCode code)
{
    switch (code)
    {
    case TypeCode::Char:
    case TypeCode::I1:
    case TypeCode::U1:
    case TypeCode::I2:
    case TypeCode::U2:
    case TypeCode::I4:
    case TypeCode::U4:
    case TypeCode::I8:
    case TypeCode::U8:
    case TypeCode::R4:
    case TypeCode::R8:
    case TypeCode::I:
    case TypeCode::U:
        return true;
    default:
        return false;
    }
}

// A value type with fields of its own to lay out, as opposed to a number, an enumeration or a
// Boolean.
bool IsStructure(const Class* klass)
{
    return klass->IsValueType() && !klass->IsEnum() && !IsPlainCode(klass->Code()) &&
           klass->Code() != TypeCode::Boolean;
}

// Numbers, enumerations, pointers and value types whose native layout is their bytes.
bool IsPlainValue(Class* klass)
{
    if (klass->IsEnum() || IsPlainCode(klass->Code()))
        return true;
    // Asking for the layout builds it when needed, so testing an array's element type can build
    // that type's layout first.
    return IsStructure(klass) && MarshalLayoutOf(klass)->plain;
}

std::string ReferenceFieldError(const Field* field, const Class* owner)
{
    return std::string("Cannot marshal field '") + field->Name() + "' of type '" + owner->Name() +
           "': Reference type field marshaling is not supported.";
}

std::string NestedFieldError(const Field* field, const Class* owner)
{
    return std::string("Cannot marshal field '") + field->Name() + "' of type '" + owner->Name() + "'.";
}

// The instance fields of the class and its bases, base first, each class's in declaration order.
void CollectFields(const Class* klass, std::vector<const Field*>& fields)
{
    if (klass == nullptr)
        return;
    // The recursion ends at the null parent of the root class. Going to the parent first puts
    // inherited fields ahead of the class's own in the native layout.
    CollectFields(klass->GetParent(), fields);
    for (const Field* field : klass->Fields())
        if (!field->IsStatic())
            fields.push_back(field);
}

// Walks the fields in order and gives each the next native offset that suits its alignment. For a
// byte, an int and a byte the native offsets are 0, 4 and 8; the end at 9 rounds up to a size of
// 12. The first field that cannot convert stops the walk and leaves only an error.
MarshalLayout* BuildLayout(Class* klass)
{
    auto* layout = new MarshalLayout;
    std::vector<const Field*> fields;
    if (klass->IsValueType())
    {
        for (const Field* field : klass->Fields())
            if (!field->IsStatic())
                fields.push_back(field);
        layout->valueSize = klass->ValueSize();
    }
    else
    {
        CollectFields(klass, fields);
        // The 16 bytes are the object header, which does not cross.
        layout->valueSize = klass->InstanceSize() - 16;
    }

    int32_t cursor = 0;
    // Starts false for classes, so an object is always converted field by field, even when its
    // bytes would match.
    bool sameBytes = klass->IsValueType();
    for (const Field* field : fields)
    {
        Class* type = field->GetType()->GetClass();
        // Registered offsets include the 16-byte header, for value types too, so it is taken off
        // to count from the start of the value. Copy is the starting kind; the branches below
        // change it where needed.
        MarshalField entry{MarshalFieldKind::Copy, field->Offset() - 16, 0, 0, nullptr, nullptr};
        // The default of 8 and 8 suits the kinds that cross as one pointer: strings, arrays,
        // delegates and object handles. Those branches leave it alone.
        int32_t alignment = 8;
        int32_t nativeBytes = 8;
        if (type->IsEnum() || IsPlainCode(type->Code()))
        {
            // A scalar is aligned to its own size, so an 8-byte number starts at a multiple of 8.
            entry.size = nativeBytes = alignment = type->ValueSize();
        }
        else if (type->Code() == TypeCode::Boolean)
        {
            entry.kind = MarshalFieldKind::Boolean;
            nativeBytes = alignment = 4;
        }
        else if (IsStructure(type))
        {
            const MarshalLayout* nested = MarshalLayoutOf(type);
            // The nested message is not carried over: the error names the field of this class
            // through which the problem was reached.
            if (!nested->error.empty())
            {
                layout->error = NestedFieldError(field, klass);
                break;
            }
            nativeBytes = nested->nativeSize;
            alignment = nested->nativeAlignment;
            // A plain nested structure becomes a single Copy of all its bytes, with no call into
            // its own layout at conversion time.
            if (nested->plain)
                entry.size = nativeBytes;
            else
            {
                entry.kind = MarshalFieldKind::Nested;
                entry.nested = nested;
            }
        }
        else if (type->Code() == TypeCode::String)
            entry.kind = MarshalFieldKind::String;
        else if (type->IsArray() && type->Rank() == 1 && IsPlainValue(type->GetElementClass()))
        {
            entry.kind = MarshalFieldKind::Array;
            entry.fieldClass = type->GetElementClass();
            entry.size = entry.fieldClass->ArrayElementSize();
        }
        else if (type->DerivesFrom(DelegateBase::StaticClass()))
        {
            entry.kind = MarshalFieldKind::Delegate;
            entry.fieldClass = type;
        }
        else if (type == Object::StaticClass() || type->IsInterface())
            entry.kind = MarshalFieldKind::Object;
        else
        {
            layout->error = ReferenceFieldError(field, klass);
            break;
        }
        entry.nativeOffset = AlignUp(cursor, alignment);
        cursor = entry.nativeOffset + nativeBytes;
        layout->nativeAlignment = std::max(layout->nativeAlignment, alignment);
        // One field that converts or lies at a different native offset is enough to rule out the
        // single copy. A Boolean does so even at offset 0.
        sameBytes = sameBytes && entry.kind == MarshalFieldKind::Copy && entry.nativeOffset == entry.valueOffset;
        layout->fields.push_back(entry);
    }
    if (!layout->error.empty())
    {
        // With no fields and plain still false, a cleanup over a layout with an error does
        // nothing; the converting calls test the error first and raise it.
        layout->fields.clear();
        return layout;
    }
    // The end is padded to the largest field alignment, so structures placed one after another
    // keep their fields aligned.
    layout->nativeSize = AlignUp(cursor, layout->nativeAlignment);
    // The sizes must agree too, padding included; otherwise one copy would cover too much or too
    // little, and array elements would lie at different distances.
    layout->plain = sameBytes && layout->nativeSize == layout->valueSize;
    return layout;
}

// ---- Native handles on objects ----
// The stand-in for the component-object row of the field table: an object crosses as a counted native
// handle that keeps it alive; the same object gives the same handle, one reference more each time.
struct ObjectHandleRecord
{
    // One per conversion that handed out this handle; at zero the record goes.
    int32_t references;
    GCHandle handle;
    Object* object;
};

// Two indexes over the same records, changed together under the mutex: by handle for the way back
// and the release, by object so that an object has one handle at a time.
struct ObjectHandles
{
    std::mutex mutex;
    std::unordered_map<const void*, ObjectHandleRecord*> byRecord;
    std::unordered_map<const Object*, ObjectHandleRecord*> byObject;
};

ObjectHandles& Handles()
{
    static ObjectHandles handles;
    return handles;
}

// The record's address is the native handle. The strong handle keeps the object alive while it is
// in the table, so its address cannot come to mean another object there. Each call adds one
// reference that a cleanup must give back.
void* ObjectToNative(Object* object)
{
    if (object == nullptr)
        return nullptr;
    ObjectHandles& handles = Handles();
    std::lock_guard<std::mutex> lock(handles.mutex);
    auto found = handles.byObject.find(object);
    if (found != handles.byObject.end())
    {
        ++found->second->references;
        return found->second;
    }
    auto* record = new ObjectHandleRecord{1, NewStrongHandle(object), object};
    handles.byObject.emplace(object, record);
    handles.byRecord.emplace(record, record);
    return record;
}

// Looks the object up without changing the count, so the native field still owes its release
// afterwards. The pointer serves only as a search key and is not read through, so a foreign
// pointer raises an exception.
Object* ObjectFromNative(const void* native)
{
    if (native == nullptr)
        return nullptr;
    ObjectHandles& handles = Handles();
    {
        // The inner block releases the mutex before the exception below is raised.
        std::lock_guard<std::mutex> lock(handles.mutex);
        auto found = handles.byRecord.find(native);
        if (found != handles.byRecord.end())
            return found->second->object;
    }
    Throw<NotSupportedException>("A native interface pointer cannot become a script object here: the runtime "
                                 "has no component-object interop.");
}

// Pointers not in the table are ignored. With one object in two fields the count is 2: the first
// release leaves 1 and returns, the second reaches 0 and removes the record.
void ReleaseObjectHandle(void* native)
{
    ObjectHandles& handles = Handles();
    std::lock_guard<std::mutex> lock(handles.mutex);
    auto found = handles.byRecord.find(native);
    if (found == handles.byRecord.end() || --found->second->references > 0)
        return;
    // Taken out of the iterator first, since the erase invalidates it; the record's object is then
    // still needed as the key for the other map.
    ObjectHandleRecord* record = found->second;
    handles.byRecord.erase(found);
    handles.byObject.erase(record->object);
    FreeHandle(record->handle);
    delete record;
}

// ---- Field conversions ----

template <class T> T ReadWord(const void* base, int32_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const char*>(base) + offset, sizeof(T));
    return value;
}
template <class T> void WriteWord(void* base, int32_t offset, T value)
{
    std::memcpy(static_cast<char*>(base) + offset, &value, sizeof(T));
}

// Releases what FieldToNative stored for one field, judging by the pointer now in the native
// memory. Each released pointer is set to null, so a second cleanup finds nothing to free.
void CleanupField(const MarshalField& field, void* native)
{
    switch (field.kind)
    {
    case MarshalFieldKind::String:
    case MarshalFieldKind::Array:
        if (void* block = ReadWord<void*>(native, field.nativeOffset))
        {
            MarshalFree(block);
            WriteWord<void*>(native, field.nativeOffset, nullptr);
        }
        break;
    case MarshalFieldKind::Object:
        if (void* handle = ReadWord<void*>(native, field.nativeOffset))
        {
            ReleaseObjectHandle(handle);
            WriteWord<void*>(native, field.nativeOffset, nullptr);
        }
        break;
    case MarshalFieldKind::Nested:
        MarshalCleanup(field.nested, static_cast<char*>(native) + field.nativeOffset);
        break;
    // Copy and Boolean own nothing, and a delegate's function pointer is left in place: no
    // reference was counted for it here.
    default:
        break;
    }
}

void FieldToNative(const MarshalField& field, const char* value, char* native)
{
    const char* from = value + field.valueOffset;
    char* to = native + field.nativeOffset;
    switch (field.kind)
    {
    case MarshalFieldKind::Copy:
        std::memcpy(to, from, static_cast<std::size_t>(field.size));
        break;
    case MarshalFieldKind::Boolean:
        // Any non-zero byte becomes exactly 1, written as 4 bytes.
        WriteWord<int32_t>(to, 0, *reinterpret_cast<const uint8_t*>(from) != 0 ? 1 : 0);
        break;
    case MarshalFieldKind::String:
        WriteWord<char*>(to, 0, StringToUtf8Alloc(ReadWord<String*>(from, 0)));
        break;
    case MarshalFieldKind::Delegate:
    {
        auto* d = ReadWord<DelegateBase*>(from, 0);
        // The null test is needed because GetFunctionPointerForDelegate raises for null, while a
        // null field crosses as a null pointer.
        WriteWord<void*>(to, 0, d == nullptr ? nullptr : Marshal::GetFunctionPointerForDelegate(d));
        break;
    }
    case MarshalFieldKind::Array:
    {
        auto* array = ReadWord<ArrayBase*>(from, 0);
        void* buffer = nullptr;
        if (array != nullptr)
        {
            // The element count is not written to the native side: an array of 3 four-byte
            // integers becomes a bare 12-byte buffer. A null array becomes a null pointer.
            std::size_t bytes = static_cast<std::size_t>(array->Length()) * static_cast<std::size_t>(field.size);
            buffer = MarshalAlloc(bytes);
            if (buffer == nullptr)
                Throw<OutOfMemoryException>();
            std::memcpy(buffer, array->Data(), bytes);
        }
        WriteWord<void*>(to, 0, buffer);
        break;
    }
    case MarshalFieldKind::Object:
        WriteWord<void*>(to, 0, ObjectToNative(ReadWord<Object*>(from, 0)));
        break;
    case MarshalFieldKind::Nested:
        MarshalToNative(field.nested, from, to);
        break;
    }
}

// Reads one field back without releasing anything: strings, buffers and handles remain with the
// native memory until its cleanup.
void FieldFromNative(const MarshalField& field, const char* native, char* value)
{
    const char* from = native + field.nativeOffset;
    char* to = value + field.valueOffset;
    switch (field.kind)
    {
    case MarshalFieldKind::Copy:
        std::memcpy(to, from, static_cast<std::size_t>(field.size));
        break;
    case MarshalFieldKind::Boolean:
        *reinterpret_cast<uint8_t*>(to) = ReadWord<int32_t>(from, 0) != 0 ? 1 : 0;
        break;
    case MarshalFieldKind::String:
    {
        const char* text = ReadWord<const char*>(from, 0);
        WriteWord<String*>(to, 0, text == nullptr ? nullptr : String::New(text));
        break;
    }
    case MarshalFieldKind::Delegate:
    {
        void* function = ReadWord<void*>(from, 0);
        DelegateBase* d = nullptr;
        // The declared field type decides the class of the delegate, since a bare function pointer
        // does not carry one.
        if (function != nullptr)
            d = Marshal::GetDelegateForFunctionPointer(function, field.fieldClass->GetSystemType());
        WriteWord<DelegateBase*>(to, 0, d);
        break;
    }
    case MarshalFieldKind::Array:
    {
        const void* buffer = ReadWord<const void*>(from, 0);
        if (buffer == nullptr)
            break; // the script array stays as it was
        // The length comes from the array already in the script value, so the native buffer must
        // hold at least that many elements. A field with an array of 3 integers reads 12 bytes
        // into that same array, and others holding it see the change; a null field gets a new
        // array of one element.
        auto* array = ReadWord<ArrayBase*>(to, 0);
        if (array == nullptr)
        {
            array = ArrayBase::New(field.fieldClass, 1);
            WriteWord<ArrayBase*>(to, 0, array);
        }
        std::memcpy(array->Data(), buffer,
                    static_cast<std::size_t>(array->Length()) * static_cast<std::size_t>(field.size));
        break;
    }
    case MarshalFieldKind::Object:
        WriteWord<Object*>(to, 0, ObjectFromNative(ReadWord<const void*>(from, 0)));
        break;
    case MarshalFieldKind::Nested:
        MarshalFromNative(field.nested, from, to);
        break;
    }
}

[[noreturn]] void RaiseLayoutError(const MarshalLayout* layout)
{
    Throw<MarshalDirectiveException>(String::New(layout->error));
}
} // namespace

const MarshalLayout* MarshalLayoutOf(Class* klass)
{
    // Made once per class: a flag tested before and set after a build that depends only on the class's
    // registered fields, so two threads that build at once build the same and one of them publishes.
    std::atomic<const MarshalLayout*>& slot = klass->MarshalLayoutSlot();
    // The acquire load pairs with the releasing exchange below, so a thread that sees the pointer
    // also sees the finished field list.
    if (const MarshalLayout* layout = slot.load(std::memory_order_acquire))
        return layout;
    MarshalLayout* built = BuildLayout(klass);
    const MarshalLayout* expected = nullptr;
    // On failure the exchange puts the winner's pointer into expected, which is what the loser
    // returns. Deleting the losing layout leaves nested layouts alone, as those belong to their
    // own classes.
    if (!slot.compare_exchange_strong(expected, built, std::memory_order_acq_rel))
    {
        delete built;
        return expected;
    }
    return built;
}

// The native memory must have room for the layout's nativeSize bytes. Old pointers there are
// overwritten without being released; callers that want them released clean up first.
void MarshalToNative(const MarshalLayout* layout, const void* value, void* native)
{
    if (!layout->error.empty())
        RaiseLayoutError(layout);
    if (layout->plain)
    {
        std::memcpy(native, value, static_cast<std::size_t>(layout->valueSize));
        return;
    }
    // Counts finished fields. If the third one raises, done is 2 and the first two are released.
    // The failing field is left out because its pointer was not yet written, and a nested
    // structure has already undone its own part.
    std::size_t done = 0;
    try
    {
        for (; done < layout->fields.size(); ++done)
            FieldToNative(layout->fields[done], static_cast<const char*>(value), static_cast<char*>(native));
    }
    catch (...)
    {
        // A conversion of the runtime failed: what the fields before it allocated is given back.
        for (std::size_t i = 0; i < done; ++i)
            CleanupField(layout->fields[i], native);
        throw;
    }
}

void MarshalFromNative(const MarshalLayout* layout, const void* native, void* value)
{
    if (!layout->error.empty())
        RaiseLayoutError(layout);
    if (layout->plain)
    {
        std::memcpy(value, native, static_cast<std::size_t>(layout->valueSize));
        return;
    }
    // Nothing is rolled back here: when a field raises, the fields before it keep their new
    // values.
    for (const MarshalField& field : layout->fields)
        FieldFromNative(field, static_cast<const char*>(native), static_cast<char*>(value));
}

// Raises for a layout that cannot convert, where the plain cleanup would quietly do nothing. The
// memory must already hold a structure of this layout or zeros, because its pointer fields are
// read and released.
void MarshalCleanupBeforeWrite(const MarshalLayout* layout, void* native)
{
    if (!layout->error.empty())
        RaiseLayoutError(layout);
    MarshalCleanup(layout, native);
}

void MarshalCleanup(const MarshalLayout* layout, void* native)
{
    if (layout->plain)
        return;
    for (const MarshalField& field : layout->fields)
        CleanupField(field, native);
}
} // namespace detail

namespace
{
// The script value of an object: a boxed value's value, or the fields after an object's header.
void* ValueOf(Object* structure)
{
    return reinterpret_cast<char*>(structure) + 16;
}

Class* StructureClass(SystemType* type, const char* parameterName)
{
    // An object that is not a System.Type gives null as well, and so raises the same exception as
    // a null argument.
    Class* klass = ClassFromSystemType(type);
    if (klass == nullptr)
        Throw<ArgumentNullException>(parameterName);
    return klass;
}
} // namespace

// The gate in front of the conversions. Accepts structures and concrete classes; numbers,
// enumerations, Booleans, strings, arrays and delegates are refused as a whole, though most may
// appear as fields. The layout returned may still carry a field error, which is for the caller to
// deal with.
const detail::MarshalLayout* Marshal::CheckedLayout(Class* klass, void* ptr)
{
    if (ptr == nullptr)
        Throw<ArgumentNullException>("ptr");
    if (klass->IsArray() || klass->IsInterface() || klass->IsAbstract() || klass->IsGenericDefinition() ||
        klass->Code() == TypeCode::String || klass->DerivesFrom(DelegateBase::StaticClass()) ||
        (klass->IsValueType() && !detail::IsStructure(klass)))
        Throw<ArgumentException>(String::New("Type '" + klass->FullName() +
                                             "' cannot be marshaled as a structure; no meaningful size or offset can "
                                             "be computed."),
                                 String::New("structure"));
    return detail::MarshalLayoutOf(klass);
}

void Marshal::StructureToPtr(Object* structure, void* ptr, bool deleteOld)
{
    if (structure == nullptr)
        Throw<ArgumentNullException>("structure");
    const detail::MarshalLayout* layout = CheckedLayout(structure->GetClass(), ptr);
    // Has to come before the write, which would overwrite the only pointers to the old strings,
    // buffers and handles.
    if (deleteOld)
        detail::MarshalCleanupBeforeWrite(layout, ptr);
    detail::MarshalToNative(layout, ValueOf(structure), ptr);
}

// Fills the existing object in place; for a boxed structure that changes the value inside the box.
void Marshal::PtrToStructure(void* ptr, Object* structure)
{
    if (structure == nullptr)
        Throw<ArgumentNullException>("structure");
    detail::MarshalFromNative(CheckedLayout(structure->GetClass(), ptr), ptr, ValueOf(structure));
}

Object* Marshal::PtrToStructure(void* ptr, SystemType* structureType)
{
    Class* klass = StructureClass(structureType, "structureType");
    const detail::MarshalLayout* layout = CheckedLayout(klass, ptr);
    // Tested before the object is created, so no constructor runs for a type that cannot convert.
    if (!layout->error.empty())
        detail::RaiseLayoutError(layout);
    Exception* error = nullptr;
    // The constructor runs before the fields are read, so an array it creates sets how many
    // elements are copied into it.
    Object* structure = NewObjectAndConstruct(klass, &error);
    // The call reports an exception through the slot, so it is raised again here, ahead of the
    // test for a missing object.
    if (error != nullptr)
        Raise(error);
    if (structure == nullptr)
        Throw<MissingMethodException>(String::New("Cannot create an instance of " + klass->FullName() + "."));
    detail::MarshalFromNative(layout, ptr, ValueOf(structure));
    return structure;
}

// Releases what the fields own and sets those pointers to null; the block at ptr itself stays
// allocated. A type with a field that cannot convert has an empty field list, so nothing happens.
void Marshal::DestroyStructure(void* ptr, SystemType* structureType)
{
    Class* klass = StructureClass(structureType, "structureType");
    detail::MarshalCleanup(CheckedLayout(klass, ptr), ptr);
}

void* Marshal::GetFunctionPointerForDelegate(DelegateBase* d)
{
    if (d == nullptr)
        Throw<ArgumentNullException>("d");
    return d->ToFunctionPointer();
}

DelegateBase* Marshal::GetDelegateForFunctionPointer(void* ptr, SystemType* t)
{
    if (ptr == nullptr)
        Throw<ArgumentNullException>("ptr");
    Class* klass = ClassFromSystemType(t);
    if (klass == nullptr)
        Throw<ArgumentNullException>("t");
    // The two base classes pass the DerivesFrom test or name no signature of their own, so they
    // are excluded by name; a concrete delegate type is needed to choose the wrapper.
    if (!klass->DerivesFrom(DelegateBase::StaticClass()) || klass->IsAbstract() ||
        klass == DelegateBase::StaticClass() || klass == MulticastDelegate::StaticClass())
        Throw<ArgumentException>("Type must derive from Delegate.", "t");
    // The wrapper goes with the delegate class and is null when its signature cannot be marshaled.
    // The native address is then bound to it in the new delegate.
    void* wrapper = detail::NativeCallWrapperOf(klass);
    if (wrapper == nullptr)
        Throw<MarshalDirectiveException>(
            String::New("A delegate of type '" + klass->FullName() +
                        "' cannot call a native function: a parameter or its result cannot be marshaled."));
    return DelegateBase::FromNativeFunction(klass, wrapper, ptr);
}

} // namespace Tarvik

TARVIK_REGISTER(Tarvik::MarshalDirectiveException, "mscorlib.dll", "System.Runtime.InteropServices",
                "MarshalDirectiveException")
{
}

TARVIK_REGISTER(Tarvik::Marshal, "mscorlib.dll", "System.Runtime.InteropServices", "Marshal")
{
    using Tarvik::Marshal;
    // The casts pick one overload each. PtrToStructure is registered twice under one name, and the
    // two entries differ in their parameter and return types.
    r.Method("StructureToPtr", static_cast<void (*)(Tarvik::Object*, void*, bool)>(&Marshal::StructureToPtr));
    r.Method("PtrToStructure", static_cast<void (*)(void*, Tarvik::Object*)>(&Marshal::PtrToStructure));
    r.Method("PtrToStructure", static_cast<Tarvik::Object* (*)(void*, Tarvik::SystemType*)>(&Marshal::PtrToStructure));
    r.Method("DestroyStructure", static_cast<void (*)(void*, Tarvik::SystemType*)>(&Marshal::DestroyStructure));
    r.Method("GetFunctionPointerForDelegate", &Marshal::GetFunctionPointerForDelegate);
    r.Method("GetDelegateForFunctionPointer", static_cast<Tarvik::DelegateBase* (*)(void*, Tarvik::SystemType*)>(
                                                  &Marshal::GetDelegateForFunctionPointer));
}
