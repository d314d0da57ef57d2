// Reading and writing script objects as JSON. A read parses the whole text into a RapidJSON document first
// (iteratively: nesting costs no stack while parsing) and then walks it into the objects; a write walks the
// objects straight into one text buffer. Both walks count their depth against the settings' limit, so hostile
// nesting ends in an exception, not in a stack overflow.

// As the engine's other JSON code includes RapidJSON: one configuration per program.
#define RAPIDJSON_HAS_STDSTRING 0
// Has to stand before the first RapidJSON include, because the library reads the macro while its
// headers are compiled. The writing below goes through TextOut and not through RapidJSON's writer.
#define RAPIDJSON_WRITE_DEFAULT_FLAGS kWriteNanAndInfFlag
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "Platform/Kits/Json/JsonInternal.h"

#include "Tarvik/Guid.h"
#include "Tarvik/TypeName.h"
#include "Tarvik/Utf8.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <memory>
#include <optional>

namespace Zorva::Kits
{
using json::Kind;
using json::KindOf;
using Tarvik::Class;
using Tarvik::Object;
using Tarvik::String;
using JValue = rapidjson::Value;

namespace json
{
// Declared [[noreturn]], and callers lean on that: after a failed test they go on as if the
// condition held, and switch cases end in a call that leads here.
void ThrowSerialization(const std::string& message)
{
    Tarvik::Raise(Tarvik::New<JsonSerializationException>(String::New(message)));
}
} // namespace json

namespace
{
// Invoke hands a script exception back through its last argument. Raising it again here means that
// a property accessor that fails ends the running read or write instead of yielding an empty
// value.
Object* InvokeChecked(const Tarvik::Method* method, void* target, void* const* args)
{
    Tarvik::Exception* exception = nullptr;
    Object* result = Tarvik::Invoke(method, target, args, &exception);
    if (exception != nullptr)
        Tarvik::Raise(exception);
    return result;
}

std::string ClassName(Class* klass)
{
    return klass->GetType()->Name();
}

const char* JsonKindName(const JValue& v)
{
    switch (v.GetType())
    {
    case rapidjson::kNullType:
        return "null";
    case rapidjson::kFalseType:
    case rapidjson::kTrueType:
        return "boolean";
    case rapidjson::kObjectType:
        return "object";
    case rapidjson::kArrayType:
        return "array";
    case rapidjson::kStringType:
        return "text";
    case rapidjson::kNumberType:
        // ExactNumbers makes a double of a number with a point or an exponent, and of an integer
        // too long for 64 bits, so 5.0 is called a float here and 5 an integer.
        return v.IsDouble() ? "float" : "integer";
    }
    return "value";
}

// Only the first member counts, so a "$type" further down is an ordinary key. Callers rely on the
// position: they take the type name from the first member and then skip exactly that one.
bool IsTypeMember(const JValue& object)
{
    if (object.MemberCount() == 0)
        return false;
    const JValue& name = object.MemberBegin()->name;
    return name.GetStringLength() == 5 && std::memcmp(name.GetString(), "$type", 5) == 0;
}

// The view points into the document and is good as long as the document lives. The length comes
// from the value, so a text with a NUL inside keeps its full length.
std::string_view TextOf(const JValue& v)
{
    return {v.GetString(), v.GetStringLength()};
}

// Where a walk stands in the document, for error messages: "map[2][0].item".
// Every member and element read pushes and pops, so the segments are stored by index into room that only
// grows.
class PathTrack
{
public:
    // Room for the depth of most documents.
    PathTrack() : m_segments(32) {}
    // An index of -1 marks the segment as a key. The view is not copied: its bytes must stay in
    // place until the matching Pop.
    void PushKey(std::string_view key) { Push({key, nullptr, -1}); }
    // A key kept as the string it is: its UTF-8 form is made only for an error's path.
    void PushKey(const String* key) { Push({{}, key, -1}); }
    void PushIndex(int64_t index) { Push({{}, nullptr, index}); }
    // Not reached when a value raises, so segments can be left behind. A kept WriteRoom is
    // therefore cleared before its next use.
    void Pop() { --m_size; }
    void Clear() { m_size = 0; }
    std::string Text() const
    {
        std::string out;
        for (std::size_t i = 0; i < m_size; ++i)
        {
            const Segment& s = m_segments[i];
            // An index never takes a dot, and a key takes one only when something stands before
            // it: a path may read "[3].name" but not ".name".
            if (s.index >= 0)
                out += "[" + std::to_string(s.index) + "]";
            else
            {
                if (!out.empty())
                    out += '.';
                if (s.text != nullptr)
                    out += Tarvik::Utf8Text(s.text).View();
                else
                    out += s.key;
            }
        }
        return out;
    }

private:
    // One of the three says where the walk stands: an index of zero or more, else a script string
    // if there is one, else the UTF-8 view.
    struct Segment
    {
        std::string_view key;
        const String* text; // held by the dictionary being written while its entry is
        int64_t index;
    };
    void Push(Segment segment)
    {
        // The vector's whole size is room and m_size counts what is used. Since it starts at 32,
        // doubling the used count here gives 64, 128 and so on, and is never stuck at zero.
        if (m_size == m_segments.size()) [[unlikely]]
            m_segments.resize(2 * m_size);
        m_segments[m_size++] = segment;
    }
    std::vector<Segment> m_segments;
    std::size_t m_size = 0;
};

// Converter choices per class, for one read or write: the settings' list is fixed while it runs. Every value
// read or written asks, so the choices sit in an open-addressing table on the class address.
class ConverterCache
{
public:
    // Converters are asked in list order, and the first that works in this direction and accepts
    // the class is taken. A class that none accepts is remembered too, with a null converter, so
    // its next value costs one probe.
    JsonConverter* Find(Tarvik::List<JsonConverter*>* converters, Class* klass, bool writing)
    {
        if (converters == nullptr || converters->Count() == 0)
            return nullptr;
        // Made when there is a converter to ask, so a read or write without converters allocates
        // no table. 64 is a power of two, as the mask in Probe requires.
        if (m_choices.empty())
            m_choices.resize(64);
        Choice* free = Probe(klass);
        if (free->klass == klass)
            return free->converter;
        JsonConverter* found = nullptr;
        for (int32_t i = 0; i < converters->Count() && found == nullptr; ++i)
        {
            JsonConverter* converter = (*converters)[i];
            if (converter != nullptr && (writing ? converter->get_CanWrite() : converter->get_CanRead()) &&
                converter->CanConvert(klass->GetSystemType()))
                found = converter;
        }
        // Nothing touches this table while the converters are asked: `free` is still where the choice belongs.
        *free = {klass, found}; // the settings' list keeps the converter reachable
        // Grows once more than half the entries are taken: the 33rd class turns 64 entries into
        // 128. Probe depends on the free rest, or its search for an unknown class would not end.
        // It comes after the store above because growing moves the entries.
        if (2 * ++m_used > m_choices.size())
            Grow();
        return found;
    }

private:
    struct Choice
    {
        Class* klass;
        JsonConverter* converter;
    };

    // The class's entry, or the free entry where it belongs.
    Choice* Probe(Class* klass)
    {
        // The address loses its low four bits, which vary little between aligned objects, and the
        // start is taken from the upper bits of the product, where the multiplication has mixed
        // the whole address. From there the probe goes on linearly.
        const std::size_t mask = m_choices.size() - 1;
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(klass) >> 4) * 0x9E3779B97F4A7C15ull;
        for (std::size_t i = static_cast<std::size_t>(bits >> 40) & mask;; i = (i + 1) & mask)
            if (m_choices[i].klass == klass || m_choices[i].klass == nullptr)
                return &m_choices[i];
    }

    // After the swap `old` holds the previous table and m_choices the larger empty one. Entries
    // are probed afresh because a wider mask changes where they belong; their number stays the
    // same.
    void Grow()
    {
        std::vector<Choice> old(2 * m_choices.size());
        old.swap(m_choices);
        for (const Choice& c : old)
            if (c.klass != nullptr)
                *Probe(c.klass) = c;
    }

    std::vector<Choice> m_choices;
    std::size_t m_used = 0;
};

// Closes a scope when the read or write that opened it ends, however it ends.
struct ScopeClose
{
    // The destructor also runs while an exception unwinds. A reader or node that a script kept
    // then finds the scope closed and raises, instead of following pointers into a session and
    // document that are gone.
    JsonScope* scope;
    ~ScopeClose()
    {
        scope->m_open = false;
        scope->m_read = nullptr;
        scope->m_write = nullptr;
    }
};

// Null stands for default settings. Resolving it once at the entry points lets the sessions use
// the settings without testing them.
JsonSerializerSettings* SettingsOrDefault(JsonSerializerSettings* settings)
{
    return settings != nullptr ? settings : Tarvik::New<JsonSerializerSettings>();
}

// Integer keys and texts: the whole text must be the number.
template <class T> bool ParseWhole(std::string_view text, T& value)
{
    // from_chars accepts no leading space or plus sign and ignores the locale. "12a" stops at the
    // letter and fails the end test, and a number outside the range of T fails through the error
    // code.
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}
} // namespace

// ---- Reading ----

class JsonReadSession
{
public:
    // The type-name mode and depth limit are read once here, so changing the settings during the
    // read has no effect on them. The converter and known-type lists are still reached through the
    // settings.
    JsonReadSession(JsonSerializerSettings* settings, JsonScope* scope)
        : m_settings(settings), m_scope(scope), m_autoTypes(settings->m_typeNameHandling == TypeNameHandling::Auto),
          m_maxDepth(settings->m_maxDepth)
    {
    }

    JsonScope* Scope() const { return m_scope; }

    // Made for the first converter that is called and shared by the later ones. It carries the
    // scope, so nested calls come back to this session and go on with its path, depth and
    // converter choices.
    JsonSerializer* Serializer()
    {
        if (m_serializer == nullptr)
        {
            m_serializer = Tarvik::New<JsonSerializer>();
            m_serializer->m_scope = m_scope;
        }
        return m_serializer;
    }

    // The reader keeps the address of the value and no copy of it. The shared scope is what stops
    // it from being used after the document is gone.
    JsonReader* NewReader(const JValue& v)
    {
        JsonReader* reader = Tarvik::New<JsonReader>();
        reader->m_scope = m_scope;
        reader->m_value = &v;
        return reader;
    }

    std::string Path() const { return m_path.Text(); }

    // The path is added only inside the document: a fault in the root value gives the bare
    // message, one further in ends with something like Path 'map[2].item'.
    [[noreturn]] void Fail(const std::string& what) const
    {
        std::string path = m_path.Text();
        json::ThrowSerialization(path.empty() ? what : what + " Path '" + path + "'.");
    }

    [[noreturn]] void Mismatch(const JValue& v, Class* klass) const
    {
        Fail(std::string("Unexpected JSON ") + JsonKindName(v) + " for " + ClassName(klass) + ".");
    }

    // The value of `declared` read into its storage: the value's bytes for value types, an Object* slot for
    // references.
    // skipped: a converter not asked for this value (it still applies to the values nested in it).
    void ReadValue(const JValue& v, Class* declared, void* slot, JsonConverter* skipped = nullptr)
    {
        // Converters are asked before the kind is looked at, and by the declared class, not by a
        // type name in the document. If the chosen one is `skipped`, no second converter is tried:
        // the value is read by its kind.
        JsonConverter* converter = m_converters.Find(m_settings->m_converters, declared, false);
        if (converter != nullptr && converter != skipped)
        {
            ReadWithConverter(converter, v, declared, slot);
            return;
        }
        Kind kind = KindOf(declared);
        switch (kind)
        {
        case Kind::Record:
            ReadRecord(v, declared, slot);
            return;
        case Kind::Struct:
            // In place: members the document lacks keep what the slot held.
            if (!v.IsObject())
                Mismatch(v, declared);
            Enter();
            // Field offsets count from an object's start, where a boxed value's bytes begin at 16,
            // so the base lies 16 bytes before the slot: a field at offset 20 lands at slot + 4.
            // Property accessors get the slot's own address. A "$type" member is treated as an
            // ordinary key here.
            PopulateMembers(v, declared, static_cast<char*>(slot) - 16, slot, false);
            Leave();
            return;
        case Kind::Array:
            ReadArray(v, declared, slot);
            return;
        case Kind::List:
        case Kind::Dictionary:
        {
            if (v.IsNull())
            {
                *static_cast<Object**>(slot) = nullptr;
                return;
            }
            // A new collection takes the place of the one in the slot, so its elements are not
            // added to the old ones. It is stored after it has been filled: if an element fails,
            // the slot still has its former value.
            Object* collection = Create(declared);
            FillExisting(v, collection);
            *static_cast<Object**>(slot) = collection;
            return;
        }
        case Kind::AnyObject:
            ReadAny(v, declared, slot);
            return;
        case Kind::Interface:
        case Kind::Unsupported:
            // Does not return, so control does not run on into the default case.
            Fail("Members of type " + ClassName(declared) + " cannot be read.");
        default:
            ReadScalar(v, declared, kind, slot);
            return;
        }
    }

    // Fills an existing object as its run-time class: a record's members, a list's new elements, a
    // dictionary's entries.
    void FillExisting(const JValue& v, Object* target)
    {
        // The object's own class decides, not a declared one. As the object already exists, a
        // leading "$type" is passed over without being resolved.
        Class* klass = target->GetClass();
        switch (KindOf(klass))
        {
        case Kind::Record:
            if (!v.IsObject())
                Mismatch(v, klass);
            Enter();
            PopulateMembers(v, klass, reinterpret_cast<char*>(target), target, m_autoTypes && IsTypeMember(v));
            Leave();
            return;
        case Kind::List:
            AppendList(v, target);
            return;
        case Kind::Dictionary:
            FillDictionary(v, target);
            return;
        // Arrays end here too: their length is fixed, so they can be made from JSON but not added
        // to.
        default:
            Fail("Objects of type " + ClassName(klass) + " cannot be filled from JSON.");
        }
    }

private:
    void Enter()
    {
        // The depth counts the objects and collections now open. The test is "greater than", so a
        // limit of 64 admits 64 nested levels and refuses the 65th.
        if (++m_depth > m_maxDepth)
        {
            std::string message = "The reader's MaxDepth of " + std::to_string(m_maxDepth) + " has been exceeded.";
            std::string path = m_path.Text();
            if (!path.empty())
                message += " Path '" + path + "'.";
            Tarvik::Raise(Tarvik::New<JsonReaderException>(String::New(message), -1));
        }
    }
    void Leave() { --m_depth; }

    void ReadWithConverter(JsonConverter* converter, const JValue& v, Class* declared, void* slot)
    {
        // The converter may fill the slot itself, without a reader object or a box. If it declines
        // by returning false, the script-level ReadJson is called and its result goes through the
        // checks in Store.
        if (converter->ReadInPlace(JsonValueRef(m_scope, &v), declared, slot, Serializer()))
            return;
        // What the slot holds now is handed to the converter as the existing value: boxed for a
        // value type, the reference itself otherwise, which may be null.
        Object* existing = declared->IsValueType() ? Tarvik::Box(declared, slot) : *static_cast<Object**>(slot);
        Object* result = converter->ReadJson(NewReader(v), declared->GetSystemType(), existing, Serializer());
        Store(result, declared, slot);
    }

public:
    // ReadJson is free to return any object, so the result is checked against the declared class
    // before raw bytes or a reference reach the slot.
    void Store(Object* result, Class* declared, void* slot)
    {
        if (declared->IsValueType())
        {
            if (result == nullptr)
                Fail("A converter gave null for the value type " + ClassName(declared) + ".");
            Class* given = result->GetClass();
            // An enum and its underlying number may stand for each other, because their bytes are
            // the same. No number is converted: a boxed 64-bit integer is refused where a 32-bit
            // one is declared.
            bool fits = given == declared || (declared->IsEnum() && given == declared->GetEnumUnderlying()) ||
                        (given->IsEnum() && given->GetEnumUnderlying() == declared);
            if (!fits)
                Fail("A converter gave " + ClassName(given) + " where " + ClassName(declared) + " is declared.");
            // The size comes from the declared class, and `fits` has made sure that the box holds
            // a value of that same size.
            std::memcpy(slot, Tarvik::Unbox(result), static_cast<std::size_t>(declared->ValueSize()));
            return;
        }
        if (result != nullptr && !result->GetClass()->IsSubclassOf(declared))
            Fail("A converter gave " + ClassName(result->GetClass()) + " where " + ClassName(declared) +
                 " is declared.");
        if (result != nullptr && KindOf(declared) == Kind::Interface)
            Fail("Members of type " + ClassName(declared) + " cannot be read.");
        *static_cast<Object**>(slot) = result;
    }

private:
    Object* Create(Class* klass)
    {
        // Tested before the constructor runs, so that a class that cannot be made gives an error
        // with the document path. An exception from the constructor itself is passed on unchanged
        // below.
        if (!json::CanCreate(klass))
            Fail("Could not create an instance of " + ClassName(klass) +
                 ": it is abstract or has no parameterless constructor.");
        Tarvik::Exception* exception = nullptr;
        Object* object = Tarvik::NewObjectAndConstruct(klass, &exception);
        if (exception != nullptr)
            Tarvik::Raise(exception);
        if (object == nullptr)
            Fail("Could not create an instance of " + ClassName(klass) + ".");
        return object;
    }

    // A type name from the document: only a registered class that the declared type admits.
    Class* ResolveTypeName(const JValue& name, Class* declared)
    {
        if (!name.IsString())
            Fail("The type name of an object must be a text.");
        std::string_view text = TextOf(name);
        Class* klass = Tarvik::ClassFromAssemblyQualifiedName(text);
        // The name comes from the document, so it is narrowed before anything is made: the class
        // must be known, concrete, closed if generic, and have a constructor.
        bool allowed = klass != nullptr && !klass->IsAbstract() && !klass->IsInterface() &&
                       !klass->IsGenericDefinition() && klass->Constructor() != nullptr;
        if (allowed)
        {
            Kind kind = KindOf(klass);
            // Deriving from System.Object would exclude nothing, so for such a member the class
            // must be listed in the settings' known types. A member of a record type takes records
            // that derive from it and needs no listing.
            if (KindOf(declared) == Kind::AnyObject)
                allowed = (kind == Kind::Record || kind == Kind::Struct) && IsKnownType(klass);
            else
                allowed = kind == Kind::Record && klass->DerivesFrom(declared);
        }
        if (!allowed)
            Fail("Type specified in JSON '" + std::string(text) + "' is not allowed for " + ClassName(declared) + ".");
        return klass;
    }

    // Compares exact classes: listing a base class does not admit the classes derived from it. A
    // null list or a null entry admits nothing.
    bool IsKnownType(Class* klass) const
    {
        Tarvik::List<Tarvik::SystemType*>* known = m_settings->m_knownTypes;
        for (int32_t i = 0; known != nullptr && i < known->Count(); ++i)
            if ((*known)[i] != nullptr && (*known)[i]->TypeClass() == klass)
                return true;
        return false;
    }

    void ReadRecord(const JValue& v, Class* declared, void* slot)
    {
        if (v.IsNull())
        {
            *static_cast<Object**>(slot) = nullptr;
            return;
        }
        if (!v.IsObject())
            Mismatch(v, declared);
        // The declared class is used unless type names are switched on and the object begins with
        // one; only then is the name from the document looked at.
        bool typed = m_autoTypes && IsTypeMember(v);
        Class* klass = typed ? ResolveTypeName(v.MemberBegin()->value, declared) : declared;
        // A new object is made even when the slot already holds one, so members that the document
        // lacks have the values the constructor gave them, not those of the old object.
        Object* object = Create(klass);
        Enter();
        PopulateMembers(v, klass, reinterpret_cast<char*>(object), object, typed);
        Leave();
        *static_cast<Object**>(slot) = object;
    }

    // base: where member offsets count from (the object, or a value's address less 16); target: what
    // property accessors are called on (the object, or the value's address).
    void PopulateMembers(const JValue& v, Class* klass, char* base, void* target, bool skipTypeMember)
    {
        // The document drives the loop, not the contract: keys without a member are ignored,
        // members without a key stay as they are, and a key that occurs twice is read twice, in
        // document order.
        const json::Contract& contract = json::ContractOf(klass);
        for (auto it = v.MemberBegin() + (skipTypeMember ? 1 : 0); it != v.MemberEnd(); ++it)
        {
            std::string_view key = TextOf(it->name);
            const json::Member* member = contract.Find(key);
            if (member == nullptr)
                continue;
            m_path.PushKey(key);
            ReadMember(*member, it->value, base, target);
            m_path.Pop();
        }
    }

    void ReadMember(const json::Member& m, const JValue& v, char* base, void* target)
    {
        if (m.readOnly)
        {
            // Written, not read; but a collection or record it holds is filled in place.
            Kind kind = KindOf(m.type);
            // The member's declared type is tested, so a read-only number, text or array is left
            // alone. A JSON null is passed over as well, because the object held here cannot be
            // replaced.
            if ((kind != Kind::Record && kind != Kind::List && kind != Kind::Dictionary) || v.IsNull())
                return;
            Object* current = m.getter != nullptr ? InvokeChecked(m.getter, target, nullptr)
                                                  : *reinterpret_cast<Object**>(base + m.offset);
            // With nothing held there is nothing to fill: no object is made, because it could not
            // be stored.
            if (current != nullptr)
                FillExisting(v, current);
            return;
        }
        // Without a getter the member is a field, so its storage is read into directly and a
        // struct in it keeps the members that the document does not mention.
        if (m.getter == nullptr)
        {
            ReadValue(v, m.type, base + m.offset);
            return;
        }
        // A property: read into a copy of its current value, then set it.
        Object* current = InvokeChecked(m.getter, target, nullptr);
        if (m.type->IsValueType())
        {
            // The current value is copied into a box of its own, so that a struct property keeps
            // the members the document lacks, as a struct field would. The setter then gets the
            // changed copy.
            Object* box = Tarvik::NewObject(m.type);
            if (current != nullptr)
                std::memcpy(Tarvik::Unbox(box), Tarvik::Unbox(current), static_cast<std::size_t>(m.type->ValueSize()));
            ReadValue(v, m.type, Tarvik::Unbox(box));
            // Arguments follow the runtime's convention: for a value type the address of its
            // bytes, for a reference the reference itself, as in the branch below.
            void* args[1] = {Tarvik::Unbox(box)};
            InvokeChecked(m.setter, target, args);
        }
        else
        {
            // Starts as the current reference so that a converter sees the existing value. Without
            // a converter, ReadValue puts a new object or null in its place.
            Object* value = current;
            ReadValue(v, m.type, &value);
            void* args[1] = {value};
            InvokeChecked(m.setter, target, args);
        }
    }

    void ReadArray(const JValue& v, Class* arrayClass, void* slot)
    {
        if (v.IsNull())
        {
            *static_cast<Object**>(slot) = nullptr;
            return;
        }
        if (!v.IsArray())
            Mismatch(v, arrayClass);
        Class* element = arrayClass->GetElementClass();
        const int32_t size = element->ValueSize();
        // The document is already parsed, so the element count is known and the array gets its
        // exact length at once.
        Tarvik::ArrayBase* array = Tarvik::ArrayBase::New(element, v.Size());
        Enter();
        for (rapidjson::SizeType i = 0; i < v.Size(); ++i)
        {
            m_path.PushIndex(i);
            ReadValue(v[i], element, array->ElementAddress(size, i));
            m_path.Pop();
        }
        // The array is stored in the slot after its last element is read, so a failing element
        // leaves the slot's former array in place.
        Leave();
        *static_cast<Object**>(slot) = array;
    }

    // Appends to a list in place (its items array at 16, count at 24, version at 28).
    void AppendList(const JValue& v, Object* list)
    {
        Class* listClass = list->GetClass();
        if (!v.IsArray())
            Mismatch(v, listClass);
        Class* element = listClass->GenericArguments()[0];
        const int32_t size = element->ValueSize();
        char* raw = reinterpret_cast<char*>(list);
        // The offsets are taken from a list of int32_t and used for lists of any element type. The
        // three references alias the list's own fields, so the changes below act on the list
        // itself.
        auto& items = *reinterpret_cast<Tarvik::ArrayBase**>(raw + Tarvik::List<int32_t>::kItemsOffset);
        auto& count = *reinterpret_cast<int32_t*>(raw + Tarvik::List<int32_t>::kSizeOffset);
        auto& version = *reinterpret_cast<int32_t*>(raw + Tarvik::List<int32_t>::kVersionOffset);
        // Added in 64 bits, so the sum of two large counts is compared before it can wrap around.
        const int64_t needed = static_cast<int64_t>(count) + v.Size();
        if (needed > std::numeric_limits<int32_t>::max())
            Fail("The list would hold too many elements.");
        if (items->Length() < needed)
        {
            // Doubles the room, capped at the largest 32-bit count, but takes at least what is
            // needed: a full list of 4 grows to 8 for 3 new elements and to 14 for 10.
            int64_t capacity = std::max<int64_t>(
                needed, std::min<int64_t>(2 * int64_t{items->Length()}, std::numeric_limits<int32_t>::max()));
            Tarvik::ArrayBase* grown = Tarvik::ArrayBase::New(element, capacity);
            // Copies the elements in use and leaves out the unused tail of the old array. `items`
            // is replaced afterwards, so the old array is still there to copy from.
            std::memcpy(grown->Data(), items->Data(), static_cast<std::size_t>(size) * static_cast<std::size_t>(count));
            items = grown;
        }
        Enter();
        for (rapidjson::SizeType i = 0; i < v.Size(); ++i)
        {
            m_path.PushIndex(i);
            // The element goes into the first free place, and the count rises after it has been
            // read. If it fails, the list holds the elements before it and no half-read one.
            ReadValue(v[i], element, items->ElementAddress(size, count));
            ++count;
            ++version;
            m_path.Pop();
        }
        Leave();
    }

    void FillDictionary(const JValue& v, Object* dictionary)
    {
        Class* klass = dictionary->GetClass();
        if (!v.IsObject())
            Mismatch(v, klass);
        const Tarvik::DictionaryOps* ops = Tarvik::DictionaryOpsOf(klass);
        Class* keyClass = klass->GenericArguments()[0];
        Class* valueClass = klass->GenericArguments()[1];
        // Enum keys are read by number and not by name: "3" is a key, the name of an enum value is
        // not.
        Class* keyNumber = keyClass->IsEnum() ? keyClass->GetEnumUnderlying() : keyClass;
        Kind keyKind = KindOf(keyNumber);
        if (keyKind != Kind::String && keyKind != Kind::Signed && keyKind != Kind::Unsigned)
            Fail("Dictionaries with keys of type " + ClassName(keyClass) + " cannot be read.");
        Enter();
        for (auto it = v.MemberBegin() + (m_autoTypes && IsTypeMember(v) ? 1 : 0); it != v.MemberEnd(); ++it)
        {
            std::string_view name = TextOf(it->name);
            m_path.PushKey(name);
            // Eight aligned bytes hold any key accepted above: a string reference or an integer of
            // up to 64 bits. The dictionary's operations get their address, whatever the key type.
            alignas(8) unsigned char key[8] = {};
            if (keyKind == Kind::String)
            {
                Object* text = String::New(name);
                // Copies the reference itself into the key, not the characters.
                std::memcpy(key, &text, sizeof text);
            }
            else if (!ParseKey(name, keyKind, keyNumber->ValueSize(), key))
                Fail("'" + std::string(name) + "' is not a key of type " + ClassName(keyClass) + ".");
            Object* valueObject = nullptr;
            // Points either at the local reference or at the bytes inside a new box, so that
            // ReadValue and `set` both get the value in its storage form.
            void* value = &valueObject;
            if (valueClass->IsValueType())
            {
                // A box of its own for each entry: a struct value starts afresh and takes nothing
                // over from an entry already in the dictionary.
                valueObject = Tarvik::NewObject(valueClass);
                value = Tarvik::Unbox(valueObject);
            }
            ReadValue(it->value, valueClass, value);
            ops->set(dictionary, key, value);
            m_path.Pop();
        }
        Leave();
    }

    // The text is parsed in the widest type first and then held against the key's size. For a
    // one-byte unsigned key, "300" parses but is refused by StoreUnsigned, and "-1" already fails
    // to parse.
    static bool ParseKey(std::string_view text, Kind kind, int32_t size, unsigned char* out)
    {
        if (kind == Kind::Signed)
        {
            int64_t n;
            if (!ParseWhole(text, n))
                return false;
            return StoreSigned(n, size, out);
        }
        uint64_t n;
        if (!ParseWhole(text, n))
            return false;
        return StoreUnsigned(n, size, out);
    }

    // Writes nothing unless the number fits the size: for one byte, -128 is stored and -129 gives
    // false. Eight bytes take any value, so the default case has no test.
    static bool StoreSigned(int64_t n, int32_t size, void* out)
    {
        switch (size)
        {
        case 1:
            if (n < INT8_MIN || n > INT8_MAX)
                return false;
            *static_cast<int8_t*>(out) = static_cast<int8_t>(n);
            return true;
        case 2:
            if (n < INT16_MIN || n > INT16_MAX)
                return false;
            *static_cast<int16_t*>(out) = static_cast<int16_t>(n);
            return true;
        case 4:
            if (n < INT32_MIN || n > INT32_MAX)
                return false;
            *static_cast<int32_t*>(out) = static_cast<int32_t>(n);
            return true;
        default:
            *static_cast<int64_t*>(out) = n;
            return true;
        }
    }

    // One upper bound is enough because the number cannot be negative: for one byte, 255 is stored
    // and 256 gives false.
    static bool StoreUnsigned(uint64_t n, int32_t size, void* out)
    {
        switch (size)
        {
        case 1:
            if (n > UINT8_MAX)
                return false;
            *static_cast<uint8_t*>(out) = static_cast<uint8_t>(n);
            return true;
        case 2:
            if (n > UINT16_MAX)
                return false;
            *static_cast<uint16_t*>(out) = static_cast<uint16_t>(n);
            return true;
        case 4:
            if (n > UINT32_MAX)
                return false;
            *static_cast<uint32_t*>(out) = static_cast<uint32_t>(n);
            return true;
        default:
            *static_cast<uint64_t*>(out) = n;
            return true;
        }
    }

    // A member declared as System.Object: JSON's own kinds, or a known class named by a type name.
    void ReadAny(const JValue& v, Class* declared, void* slot)
    {
        // Names the slot itself, so the assignments below store directly into it.
        Object*& out = *static_cast<Object**>(slot);
        switch (v.GetType())
        {
        case rapidjson::kNullType:
            out = nullptr;
            return;
        case rapidjson::kFalseType:
        case rapidjson::kTrueType:
            out = Tarvik::Box<bool>(v.GetBool());
            return;
        case rapidjson::kStringType:
            out = String::NewLen(v.GetString(), v.GetStringLength());
            return;
        case rapidjson::kNumberType:
            // Integers come out as 64-bit however small they are, and as unsigned only above the
            // signed range: 5 is a boxed int64_t, 9223372036854775808 a uint64_t, and 5.0 a
            // double.
            if (v.IsInt64())
                out = Tarvik::Box<int64_t>(v.GetInt64());
            else if (v.IsUint64())
                out = Tarvik::Box<uint64_t>(v.GetUint64());
            else
                out = Tarvik::Box<double>(v.GetDouble());
            return;
        case rapidjson::kObjectType:
            if (m_autoTypes && IsTypeMember(v))
            {
                Class* klass = ResolveTypeName(v.MemberBegin()->value, declared);
                // A struct is made without looking for a constructor; a record goes through Create
                // and its checks.
                Object* object = klass->IsValueType() ? Tarvik::NewObject(klass) : Create(klass);
                Enter();
                // Offsets count from the start of the box, as they do for a record, so no shift by
                // 16 is needed here. Accessors of a struct still expect the address of the bytes
                // inside.
                PopulateMembers(v, klass, reinterpret_cast<char*>(object),
                                klass->IsValueType() ? Tarvik::Unbox(object) : object, true);
                Leave();
                out = object;
                return;
            }
            Fail("A JSON object read as System.Object needs a type name.");
        case rapidjson::kArrayType:
            Fail("A JSON array cannot be read as System.Object.");
        }
    }

    void ReadScalar(const JValue& v, Class* klass, Kind kind, void* slot)
    {
        switch (kind)
        {
        case Kind::Boolean:
            // Only true and false are taken: the numbers 0 and 1, texts and null are a mismatch.
            if (!v.IsBool())
                Mismatch(v, klass);
            *static_cast<uint8_t*>(slot) = v.GetBool() ? 1 : 0;
            return;
        case Kind::Char:
        {
            if (!v.IsString())
                Mismatch(v, klass);
            // Converted first because the length has to count UTF-16 units, not bytes: "é" is two
            // bytes but one unit and is accepted, while a character outside the basic plane needs
            // two units and is refused.
            String* text = String::NewLen(v.GetString(), v.GetStringLength());
            if (text->Length() != 1)
                Fail("A character must be a text of one character.");
            *static_cast<char16_t*>(slot) = text->Chars()[0];
            return;
        }
        case Kind::Signed:
        case Kind::Unsigned:
        case Kind::Enum:
            ReadInteger(v, klass, slot);
            return;
        case Kind::Single:
        case Kind::Double:
        {
            double value;
            // Whole numbers are accepted too: 3 is read as 3.0. A text passes where ParseFloatWord
            // knows it, which covers the words that PutFloat writes for values without a JSON
            // number.
            if (v.IsNumber())
                value = v.GetDouble();
            else if (v.IsString() && json::ParseFloatWord(TextOf(v)))
                value = *json::ParseFloatWord(TextOf(v));
            else
                Mismatch(v, klass);
            // The number is held as a double up to here and is rounded to single precision in this
            // one step.
            if (kind == Kind::Single)
                *static_cast<float*>(slot) = static_cast<float>(value);
            else
                *static_cast<double*>(slot) = value;
            return;
        }
        case Kind::String:
            // Numbers and booleans are turned into their texts: 12 gives "12" and true gives
            // "true". The signed test comes before the unsigned one because a small positive
            // number passes both. Objects and arrays are a mismatch.
            if (v.IsNull())
                *static_cast<Object**>(slot) = nullptr;
            else if (v.IsString())
                *static_cast<Object**>(slot) = String::NewLen(v.GetString(), v.GetStringLength());
            else if (v.IsBool())
                *static_cast<Object**>(slot) = String::New(v.GetBool() ? "true" : "false");
            else if (v.IsInt64())
                *static_cast<Object**>(slot) = String::New(std::to_string(v.GetInt64()));
            else if (v.IsUint64())
                *static_cast<Object**>(slot) = String::New(std::to_string(v.GetUint64()));
            else if (v.IsDouble())
                *static_cast<Object**>(slot) = String::New(json::FormatFloat(v.GetDouble(), false));
            else
                Mismatch(v, klass);
            return;
        case Kind::DateTime:
        {
            // Stays empty both for a value that is no text and for a text that does not parse, so
            // the two cases share one error.
            std::optional<Tarvik::DateTime> value;
            if (v.IsString())
                value = json::ParseDateTime(TextOf(v));
            if (!value)
                Fail(std::string("Could not read a date-time from the JSON ") + JsonKindName(v) + ".");
            *static_cast<Tarvik::DateTime*>(slot) = *value;
            return;
        }
        case Kind::TimeSpan:
        {
            std::optional<Tarvik::TimeSpan> value;
            if (v.IsString())
                value = json::ParseTimeSpan(TextOf(v));
            if (!value)
                Fail(std::string("Could not read a time span from the JSON ") + JsonKindName(v) + ".");
            *static_cast<Tarvik::TimeSpan*>(slot) = *value;
            return;
        }
        case Kind::Guid:
            // The parsed identifier goes straight into the slot; the text test comes first, since
            // the string is built from the value's characters.
            if (!v.IsString() || !Tarvik::Guid::TryParse(String::NewLen(v.GetString(), v.GetStringLength()),
                                                         *static_cast<Tarvik::Guid*>(slot)))
                Fail(std::string("Could not read a GUID from the JSON ") + JsonKindName(v) + ".");
            return;
        default:
            Fail("Members of type " + ClassName(klass) + " cannot be read.");
        }
    }

    void ReadInteger(const JValue& v, Class* klass, void* slot)
    {
        // An enum is read as the number beneath it; its names are not accepted. The messages still
        // give the enum's own class.
        Class* number = klass->IsEnum() ? klass->GetEnumUnderlying() : klass;
        const int32_t size = number->ValueSize();
        bool stored = false;
        // A double is refused even when it is whole: neither 5.0 nor 1e3 counts as an integer,
        // because both were parsed as doubles.
        if (!v.IsNumber() || v.IsDouble())
            Mismatch(v, klass);
        // `stored` stays false for a number outside 64 bits of this sign as well as for one too
        // large for the member's size, so -1 for an unsigned member and 300 for a one-byte one end
        // in the same error.
        if (KindOf(number) == Kind::Signed)
            stored = v.IsInt64() && StoreSigned(v.GetInt64(), size, slot);
        else
            stored = v.IsUint64() && StoreUnsigned(v.GetUint64(), size, slot);
        if (!stored)
            Fail("The JSON number is out of the range of " + ClassName(klass) + ".");
    }

    JsonSerializerSettings* m_settings;
    JsonScope* m_scope;
    JsonSerializer* m_serializer = nullptr;
    bool m_autoTypes;
    int32_t m_maxDepth;
    int32_t m_depth = 0;
    PathTrack m_path;
    ConverterCache m_converters;
};

// ---- Writing ----

namespace
{
// Where a write puts its text: one block that only grows. Values are written straight into its room.
class TextBuffer
{
public:
    // Room for `count` more bytes at the end; written bytes are kept with Used.
    char* Room(std::size_t count)
    {
        // The size never exceeds the capacity, so the subtraction cannot wrap. The pointer
        // returned is good until a later call makes the buffer grow.
        if (m_capacity - m_size < count) [[unlikely]]
            Grow(count);
        return m_data.get() + m_size;
    }
    // `end` must lie within the room asked for last. What was written beyond it is simply not
    // counted and gets overwritten.
    void Used(const char* end) { m_size = static_cast<std::size_t>(end - m_data.get()); }
    void Put(char c)
    {
        *Room(1) = c;
        ++m_size;
    }
    void Append(std::string_view text)
    {
        std::memcpy(Room(text.size()), text.data(), text.size());
        m_size += text.size();
    }
    // As Append, copied 16 bytes at a time: up to 15 bytes past `text + count` are read.
    void AppendInBlocks(const char* text, std::size_t count)
    {
        // The last block may write up to 15 bytes beyond the count, hence the 16 extra. For 20
        // bytes, two blocks copy 32, and 20 of them are kept.
        char* at = Room(count + 16);
        for (std::size_t i = 0; i < count; i += 16)
            std::memcpy(at + i, text + i, 16);
        m_size += count;
    }
    std::string_view View() const { return {m_data.get(), m_size}; }
    std::size_t Capacity() const { return m_capacity; }
    void Clear() { m_size = 0; }
    void Release()
    {
        m_data.reset();
        m_size = m_capacity = 0;
    }

private:
    void Grow(std::size_t count)
    {
        // The largest of three sizes: what is needed now, double the present room, and 4096 bytes.
        // Doubling keeps the cost of repeated copying in proportion to the text's final length.
        const std::size_t capacity = std::max({m_size + count, 2 * m_capacity, std::size_t{4096}});
        auto data = std::make_unique_for_overwrite<char[]>(capacity);
        // A new buffer has no block yet, and a null pointer must not be given to memcpy.
        if (m_size != 0)
            std::memcpy(data.get(), m_data.get(), m_size);
        m_data = std::move(data);
        m_capacity = capacity;
    }

    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// What one write needs besides its objects. Each thread keeps one with the room of its largest document so
// far: a game's saves write the same few documents again and again. A write started while the kept one is in
// use (a converter writing a document of its own) gets one of its own.
struct WriteRoom
{
    TextBuffer text;
    // Per open object or array: what comes next in it, and whether it has a value yet.
    struct Level
    {
        // Holds one of TextOut's Context values.
        uint8_t context;
        bool any;
    };
    std::vector<Level> levels;
    // The reference objects from the root down to the one being written, for loop detection.
    std::vector<Object*> open;
    PathTrack path;
    bool inUse = false;
};

class KeptRoom
{
public:
    KeptRoom()
    {
        thread_local WriteRoom t_Room;
        // The flag is what notices a write inside a write: the inner one gets a room on the heap,
        // so the text and levels of the outer one stay untouched.
        if (!t_Room.inUse)
            m_room = &t_Room;
        else
        {
            m_own = std::make_unique<WriteRoom>();
            m_room = m_own.get();
        }
        m_room->inUse = true;
        // Clearing here as well as at the end removes what a write that raised left in the path or
        // the levels. The memory behind them is kept for this write.
        m_room->text.Clear();
        m_room->levels.clear();
        m_room->open.clear();
        m_room->path.Clear();
    }
    ~KeptRoom()
    {
        // A rare large document does not keep its room for the thread's life.
        if (m_room->text.Capacity() > kKeepLimit)
            m_room->text.Release();
        m_room->open.clear(); // the collector does not see this memory: nothing is kept in it
        m_room->inUse = false;
    }
    // A copy would give the same room back twice, and the first to go would release it while the
    // other still writes.
    KeptRoom(const KeptRoom&) = delete;
    KeptRoom& operator=(const KeptRoom&) = delete;
    WriteRoom& Get() { return *m_room; }

private:
    // One mebibyte. It is compared with the capacity and not with the text's length, so room
    // gained by doubling counts as well.
    static constexpr std::size_t kKeepLimit = 1 << 20;
    WriteRoom* m_room = nullptr;
    std::unique_ptr<WriteRoom> m_own;
};

// The document being written, compact or indented by two spaces per level (a new line before each member and
// element, and before the end of a non-empty object or array; ": " after a name). Calls out of order (a
// converter's) are refused before anything of them is written.
class TextOut
{
public:
    // Holds references to the room's buffer and levels, so the room has to outlive this object.
    TextOut(WriteRoom& room, bool indented) : m_text(room.text), m_levels(room.levels), m_indented(indented) {}

    void StartObject()
    {
        // Comes before the brace: it writes the comma, colon or new line that is due, or refuses
        // the call while nothing has been written yet.
        BeginValue();
        m_text.Put('{');
        m_levels.push_back({kObjectName, false});
    }
    void EndObject()
    {
        // The context is kObjectName when no name is waiting for its value. After a name it is
        // kObjectValue, so ending the object there is refused.
        if (m_levels.empty() || m_levels.back().context != kObjectName)
            Refuse("An object is ended where none is open, or a member lacks its value.");
        End('}');
    }
    void StartArray()
    {
        BeginValue();
        m_text.Put('[');
        m_levels.push_back({kArray, false});
    }
    void EndArray()
    {
        if (m_levels.empty() || m_levels.back().context != kArray)
            Refuse("An array is ended where none is open.");
        End(']');
    }
    // A member name already quoted and escaped.
    void QuotedName(std::string_view quoted)
    {
        BeginName();
        m_text.Append(quoted);
    }
    void Name(std::string_view name)
    {
        BeginName();
        // Room is reserved for the worst case, two quotes and six bytes for each byte of the name:
        // 20 for "map", of which 5 are used. WriteQuoted writes there directly, and Used keeps
        // what it wrote.
        m_text.Used(json::WriteQuoted(m_text.Room(json::QuotedRoom(name.size())), name));
    }
    void Name(const String* name)
    {
        BeginName();
        const auto count = static_cast<std::size_t>(name->Length());
        m_text.Used(json::WriteQuoted(m_text.Room(json::QuotedRoom(count)), name->Chars(), count));
    }
    void Null()
    {
        BeginValue();
        PutNull();
    }
    void Bool(bool value)
    {
        BeginValue();
        PutBool(value);
    }
    template <class Integer> void Number(Integer value)
    {
        BeginValue();
        PutNumber(value);
    }
    void Text(std::string_view text)
    {
        BeginValue();
        PutText(text);
    }
    void Text(const String* text)
    {
        BeginValue();
        PutText(text);
    }
    // A text already quoted and escaped.
    void QuotedText(std::string_view quoted)
    {
        BeginValue();
        m_text.Append(quoted);
    }
    // Texts made of characters that need no escapes (dates, time spans, identifiers), written by `write` into
    // room of json::kValueTextRoom.
    template <class Write> void PlainText(Write write)
    {
        BeginValue();
        PutPlainText(write);
    }
    void Float(double value, bool single)
    {
        BeginValue();
        PutFloat(value, single);
    }

    // A member of the innermost object whose value follows at once in a compact document: `,"name":` as given,
    // its comma left out before the object's first member. The value then comes through the Put calls.
    // Up to `slack` bytes past the name are read (not written): the caller's block has them.
    void CompactMember(const char* commaNameColon, std::size_t size)
    {
        WriteRoom::Level& level = m_levels.back();
        // The stored text begins with the comma, so skipping one byte leaves it out: in a new
        // object `,"hp":` becomes `"hp":`. The context stays at kObjectName because the value
        // follows without BeginValue, and a name is due after it.
        const std::size_t skip = level.any ? 0 : 1;
        m_text.AppendInBlocks(commaNameColon + skip, size - skip);
        level.any = true;
    }
    // The next element of the innermost array (or entry of the innermost object) in a compact document: its
    // comma, unless it is the first.
    void CompactElement()
    {
        // Unlike BeginValue, this checks nothing: the caller must have the right object or array
        // open and write one value right after it.
        WriteRoom::Level& level = m_levels.back();
        if (level.any)
            m_text.Put(',');
        level.any = true;
    }
    // A member name of the innermost object in a compact document, as CompactMember takes it but without the
    // colon, which the value's own start writes.
    void CompactName(const char* commaNameColon, std::size_t size)
    {
        WriteRoom::Level& level = m_levels.back();
        const std::size_t skip = level.any ? 0 : 1;
        // One byte less than the stored text drops the colon. With the context set to
        // kObjectValue, BeginValue writes that colon when the value starts, so a nested object or
        // array can follow in the ordinary way.
        m_text.AppendInBlocks(commaNameColon + skip, size - 1 - skip);
        level.any = true;
        level.context = kObjectValue;
    }
    // An entry of the innermost object whose value follows at once in a compact document, by its name.
    void CompactEntry(std::string_view name)
    {
        // Serves for the comma, as elements and entries need the same one. The name then goes
        // through PutText, since Text would call BeginValue and be refused where a name is due.
        CompactElement();
        PutText(name);
        m_text.Put(':');
    }
    void CompactEntry(const String* name)
    {
        CompactElement();
        PutText(name);
        m_text.Put(':');
    }
    bool Indented() const { return m_indented; }
    // Whatever goes before a value written through the Put calls.
    void Value() { BeginValue(); }

    // The values themselves, where the caller has placed them.
    void PutNull() { m_text.Append("null"); }
    void PutBool(bool value) { m_text.Append(value ? std::string_view("true") : std::string_view("false")); }
    template <class Integer> void PutNumber(Integer value)
    {
        // 24 bytes are enough for a 64-bit integer: the longest, -9223372036854775808, has 20
        // characters, so to_chars cannot run out of room.
        char* at = m_text.Room(24);
        m_text.Used(std::to_chars(at, at + 24, value).ptr);
    }
    void PutText(std::string_view text)
    {
        m_text.Used(json::WriteQuoted(m_text.Room(json::QuotedRoom(text.size())), text));
    }
    void PutText(const String* text)
    {
        const auto count = static_cast<std::size_t>(text->Length());
        m_text.Used(json::WriteQuoted(m_text.Room(json::QuotedRoom(count)), text->Chars(), count));
    }
    template <class Write> void PutPlainText(Write write)
    {
        // Two bytes more than `write` may use, for the quotes around its text. Nothing is escaped
        // here, so `write` must give characters that need no escape.
        char* at = m_text.Room(json::kValueTextRoom + 2);
        *at = '"';
        char* end = write(at + 1);
        *end = '"';
        m_text.Used(end + 1);
    }
    // NaN and the infinities as texts, as JSON has no numbers for them.
    void PutFloat(double value, bool single)
    {
        if (!std::isfinite(value)) [[unlikely]]
        {
            PutText(std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity");
            return;
        }
        m_text.Used(json::WriteFiniteFloat(m_text.Room(json::kValueTextRoom), value, single));
    }
    // The root has been started and everything opened has been closed. Both are needed: the first
    // fails if a converter wrote nothing at all, the second if it left an array open.
    bool Complete() const { return m_rootDone && m_levels.empty(); }
    std::string_view Result() const { return m_text.View(); }

private:
    // What the innermost level expects next: a name or the object's end, the value of a name
    // already written, or an element or the array's end. BeginName moves an object from the first
    // to the second, and BeginValue moves it back.
    enum Context : uint8_t
    {
        kObjectName,
        kObjectValue,
        kArray,
    };

    [[noreturn]] static void Refuse(const char* message)
    {
        Tarvik::Raise(Tarvik::New<JsonWriterException>(String::New(message)));
    }

    void NewLine()
    {
        // Two spaces for each open level: inside two levels, a line break and four spaces. End
        // removes its level before coming here, so a closing bracket lines up with the line that
        // opened it.
        const std::size_t indent = 2 * m_levels.size();
        char* at = m_text.Room(indent + 1);
        *at = '\n';
        std::memset(at + 1, ' ', indent);
        m_text.Used(at + 1 + indent);
    }

    // Whatever goes between the value before and this one.
    void BeginValue()
    {
        // With no level open this is the root. It is marked when it starts, not when it ends, so a
        // scalar root needs no further call, and a second root is refused.
        if (m_levels.empty())
        {
            if (m_rootDone)
                Refuse("A second value is written after the document's root.");
            m_rootDone = true;
            return;
        }
        WriteRoom::Level& level = m_levels.back();
        if (level.context == kObjectName)
            Refuse("A value is written where a member name is due.");
        // The comma was already written in front of the name, so the colon is all that is due
        // before this value.
        if (level.context == kObjectValue)
        {
            level.context = kObjectName;
            if (m_indented)
                m_text.Append(": ");
            else
                m_text.Put(':');
            return;
        }
        if (level.any)
            m_text.Put(',');
        level.any = true;
        if (m_indented)
            NewLine();
    }

    void BeginName()
    {
        // One test for two mistakes: a name outside an object, and a second name before the first
        // has its value.
        if (m_levels.empty() || m_levels.back().context != kObjectName)
            Refuse("A member name is written outside an object, or twice.");
        WriteRoom::Level& level = m_levels.back();
        level.context = kObjectValue;
        if (level.any)
            m_text.Put(',');
        level.any = true;
        if (m_indented)
            NewLine();
    }

    void End(char close)
    {
        // Read before the level is removed. An object or array without content gets no line break,
        // so it stays {} or [] in an indented document too.
        const bool any = m_levels.back().any;
        m_levels.pop_back();
        if (m_indented && any)
            NewLine();
        m_text.Put(close);
    }

    TextBuffer& m_text;
    std::vector<WriteRoom::Level>& m_levels;
    const bool m_indented;
    bool m_rootDone = false;
};

// A class's members as a write without converters takes them: the contract, and for each field of a value type
// or of text how it is written (Kind::Unsupported where the value is asked). Made once per class and kept for the
// process, as contracts are; each thread finds them through slots of its own, without a lock.
struct WritePlan
{
    // A value written as one token (an enum as its number): its kind, and the size of its number.
    struct Scalar
    {
        Kind kind;
        int32_t size;
    };
    // One member of a compact document in `packed`, followed by its `,"name":`.
    struct Packed
    {
        // Offset counted from the object's start; meaningful for entries that are written
        // directly, while those marked kSlow are looked up by member number.
        uint32_t offset;
        uint16_t member;   // its index in the contract
        uint8_t kind;      // its Scalar's kind; kSlow where the member takes the general path
        uint8_t size;      // its Scalar's size
        uint32_t nameSize; // the bytes of `,"name":` that follow
    };
    // No Kind has this value, so a single byte can hold either a kind or this mark.
    static constexpr uint8_t kSlow = 0xFF;
    // Bytes read past a name by the copy in blocks: the packed stream ends with as many.
    static constexpr std::size_t kNameSlack = 16;

    // Contracts are kept for the process, so the pointer stays good as long as the plan does.
    const json::Contract* contract;
    // In the order of the contract's members, one for each, so both are read with the same index.
    std::vector<Kind> kinds;
    // The members of a compact document, one after the other in one block, as they are written: a save reads
    // them in one sweep instead of from the contract's members, their texts and their kinds apart.
    std::vector<char> packed;
    // A class of more members than an entry can number is written through the general path.
    bool packable = true;
};

// Values written as one token: a number, a text, a literal.
bool IsScalarKind(Kind kind)
{
    // Enum is left out although it is written as one token: ScalarOf replaces it by the kind of
    // its underlying number before asking.
    switch (kind)
    {
    case Kind::Boolean:
    case Kind::Char:
    case Kind::Signed:
    case Kind::Unsigned:
    case Kind::Single:
    case Kind::Double:
    case Kind::String:
    case Kind::DateTime:
    case Kind::TimeSpan:
    case Kind::Guid:
        return true;
    default:
        return false;
    }
}

// How `fixed` values of `declared` are written as one token; Kind::Unsupported for the others.
WritePlan::Scalar ScalarOf(Kind fixed, Class* declared)
{
    // An enum takes kind and size from the number beneath it: one stored in an unsigned byte
    // becomes {Unsigned, 1}. Structs, which are fixed but not a single token, give Unsupported.
    Class* sized = fixed == Kind::Enum ? declared->GetEnumUnderlying() : declared;
    const Kind token = fixed == Kind::Enum ? KindOf(sized) : fixed;
    return IsScalarKind(token) ? WritePlan::Scalar{token, sized->ValueSize()} : WritePlan::Scalar{Kind::Unsupported, 0};
}

const WritePlan* MakePlan(Class* klass)
{
    auto* made = new WritePlan{&json::ContractOf(klass), {}, {}};
    const std::vector<json::Member>& members = made->contract->members;
    // An entry stores the member's number in 16 bits. Past that the packed stream is left without
    // entries, but the kinds are still collected, because the general path uses them.
    made->packable = members.size() <= UINT16_MAX;
    for (std::size_t i = 0; i < members.size(); ++i)
    {
        const json::Member& m = members[i];
        // A text field holds a text or null: no other class can stand there.
        const bool fixed = m.getter == nullptr && (m.type->IsValueType() || m.type == String::StaticClass());
        const Kind kind = fixed ? KindOf(m.type) : Kind::Unsupported;
        made->kinds.push_back(kind);
        const WritePlan::Scalar scalar = ScalarOf(kind, m.type);
        if (!made->packable)
            continue;
        const std::string name = "," + m.keyText + ":";
        // Entries that are not scalar keep their name here as well: the sweep in WriteMembers
        // writes the name from the stream and fetches just the value in the general way.
        const WritePlan::Packed entry{static_cast<uint32_t>(m.offset), static_cast<uint16_t>(i),
                                      scalar.kind != Kind::Unsupported ? static_cast<uint8_t>(scalar.kind)
                                                                       : WritePlan::kSlow,
                                      static_cast<uint8_t>(scalar.size), static_cast<uint32_t>(name.size())};
        // Copied as raw bytes, because names of any length stand between the entries and leave
        // them unaligned. WriteMembers copies them out the same way instead of pointing at them.
        const char* bytes = reinterpret_cast<const char*>(&entry);
        made->packed.insert(made->packed.end(), bytes, bytes + sizeof entry);
        made->packed.insert(made->packed.end(), name.begin(), name.end());
    }
    // Lets the block copy of the last name read beyond its end without leaving the vector. The
    // sweep subtracts these bytes to find where the entries stop.
    made->packed.insert(made->packed.end(), WritePlan::kNameSlack, '\0');
    return made;
}

const WritePlan& PlanOf(Class* klass)
{
    return json::KeptPerClass<WritePlan>(klass, [klass] { return MakePlan(klass); });
}

// The "D" form of an identifier, as Guid::ToString writes it, without a string object: the 32-bit part and the
// two 16-bit parts most significant byte first, then the eight bytes as they are.
char* WriteGuid(char* at, const Tarvik::Guid& g)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    // With the three numeric parts packed into one number, byte i is a shift away whatever the
    // machine's byte order. The casts to unsigned types stop a negative part from spreading its
    // sign over the others.
    const uint64_t head = static_cast<uint64_t>(static_cast<uint32_t>(g._a)) << 32 |
                          static_cast<uint64_t>(static_cast<uint16_t>(g._b)) << 16 | static_cast<uint16_t>(g._c);
    const uint8_t tail[8] = {g._d, g._e, g._f, g._g, g._h, g._i, g._j, g._k};
    for (int i = 0; i < 16; ++i)
    {
        // Hyphens go before bytes 4, 6, 8 and 10, which gives groups of 8, 4, 4, 4 and 12 digits,
        // 36 characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *at++ = '-';
        const uint8_t byte = i < 8 ? static_cast<uint8_t>(head >> (56 - 8 * i)) : tail[i - 8];
        *at++ = kDigits[byte >> 4];
        *at++ = kDigits[byte & 15];
    }
    return at;
}
} // namespace

class JsonWriteSession
{
public:
    // The path and the list of open objects live in the room passed in, so it must outlive the
    // session. Whether there are converters is settled here, once for the whole write.
    JsonWriteSession(JsonSerializerSettings* settings, WriteRoom& room)
        : m_settings(settings), m_out(room, settings->m_formatting == Formatting::Indented), m_open(room.open),
          m_autoTypes(settings->m_typeNameHandling == TypeNameHandling::Auto), m_maxDepth(settings->m_maxDepth),
          m_anyConverter(settings->m_converters != nullptr && settings->m_converters->Count() != 0), m_path(room.path)
    {
    }

    // Writer and serializer objects handed out do not outlive the write.
    ~JsonWriteSession()
    {
        // No scope was made if no converter ran, and then there is nothing to close.
        if (m_scope != nullptr)
        {
            m_scope->m_open = false;
            m_scope->m_write = nullptr;
        }
    }
    JsonWriteSession(const JsonWriteSession&) = delete;
    JsonWriteSession& operator=(const JsonWriteSession&) = delete;

    TextOut& Out() { return m_out; }

    JsonSerializer* Serializer()
    {
        // Made on first use and then shared by the converters of this write, as is the writer
        // below.
        if (m_serializer == nullptr)
        {
            m_serializer = Tarvik::New<JsonSerializer>();
            m_serializer->m_scope = Scope();
        }
        return m_serializer;
    }

    JsonWriter* Writer()
    {
        if (m_writer == nullptr)
        {
            m_writer = Tarvik::New<JsonWriter>();
            m_writer->m_scope = Scope();
        }
        return m_writer;
    }

    [[noreturn]] void Fail(const std::string& what) const
    {
        std::string path = m_path.Text();
        json::ThrowSerialization(path.empty() ? what : what + " Path '" + path + "'.");
    }

    // A value of `declared` from its storage (a value's bytes, or an Object* slot).
    void WriteValue(Class* declared, const void* slot)
    {
        if (!declared->IsValueType())
        {
            WriteObject(*static_cast<Object* const*>(slot), declared);
            return;
        }
        // For a value type the declared class is also the class of the value, so the converter is
        // chosen by it and no type name is needed.
        if (JsonConverter* converter = FindConverter(declared))
        {
            converter->WriteJson(Writer(), Tarvik::Box(declared, slot), Serializer());
            return;
        }
        WriteOfKind(KindOf(declared), declared, slot, false);
    }

    // A reference (or a boxed value) whose declared type is `declared`.
    void WriteObject(Object* object, Class* declared)
    {
        if (object == nullptr)
        {
            m_out.Null();
            return;
        }
        // The run-time class picks both the converter and the kind, so a derived object in a
        // member of its base type is written with its own members.
        Class* klass = object->GetClass();
        if (JsonConverter* converter = FindConverter(klass))
        {
            converter->WriteJson(Writer(), object, Serializer());
            return;
        }
        // The slot is the boxed bytes for a value and the address of the local reference
        // otherwise, the form WriteOfKind expects. A type name is asked for when the class is not
        // the declared one, but only structs and records write it.
        if (klass->IsValueType())
            WriteOfKind(KindOf(klass), klass, Tarvik::Unbox(object), m_autoTypes && klass != declared);
        else
            WriteOfKind(KindOf(klass), klass, &object, m_autoTypes && klass != declared);
    }

private:
    // Made for the first converter that writes: most writes have none.
    JsonScope* Scope()
    {
        if (m_scope == nullptr)
        {
            m_scope = Tarvik::New<JsonScope>();
            m_scope->m_write = this;
            m_scope->m_open = true;
        }
        return m_scope;
    }

    JsonConverter* FindConverter(Class* klass)
    {
        return m_anyConverter ? m_converters.Find(m_settings->m_converters, klass, true) : nullptr;
    }

    void Enter()
    {
        // Counts as the reader does: at a limit of 64 the 65th nested level fails. It also stops
        // cycles that run through collections alone, which the check for open objects does not
        // see.
        if (++m_depth > m_maxDepth)
            Fail("The writer's MaxDepth of " + std::to_string(m_maxDepth) + " has been exceeded.");
    }
    void Leave() { --m_depth; }

    // A value of a scalar kind (`size`: of a number), where the writer has placed it.
    void PutScalar(Kind kind, int32_t size, const void* slot)
    {
        // The separator before the value must already be written, through Value() or one of the
        // Compact calls, because the Put calls below add none.
        switch (kind)
        {
        case Kind::Boolean:
            m_out.PutBool(*static_cast<const uint8_t*>(slot) != 0);
            return;
        case Kind::Char:
        {
            // One UTF-16 unit takes at most three bytes in UTF-8. The result goes through PutText
            // because the character may need an escape.
            char utf8[8];
            std::size_t n = Tarvik::Utf16ToUtf8(static_cast<const char16_t*>(slot), 1, utf8);
            m_out.PutText(std::string_view(utf8, n));
            return;
        }
        case Kind::Signed:
            m_out.PutNumber(LoadSigned(slot, size));
            return;
        case Kind::Unsigned:
            m_out.PutNumber(LoadUnsigned(slot, size));
            return;
        case Kind::Single:
            m_out.PutFloat(*static_cast<const float*>(slot), true);
            return;
        case Kind::Double:
            m_out.PutFloat(*static_cast<const double*>(slot), false);
            return;
        case Kind::String:
        {
            // The slot holds a reference, so it is loaded before the null test; a null text is
            // written as the literal null and not as an empty text.
            const String* text = *static_cast<String* const*>(slot);
            if (text == nullptr)
                m_out.PutNull();
            else
                m_out.PutText(text);
            return;
        }
        case Kind::DateTime:
        {
            const auto value = *static_cast<const Tarvik::DateTime*>(slot);
            m_out.PutPlainText([value](char* at) { return json::WriteDateTime(at, value); });
            return;
        }
        case Kind::TimeSpan:
        {
            const auto value = *static_cast<const Tarvik::TimeSpan*>(slot);
            m_out.PutPlainText([value](char* at) { return json::WriteTimeSpan(at, value); });
            return;
        }
        case Kind::Guid:
        {
            const auto* value = static_cast<const Tarvik::Guid*>(slot);
            m_out.PutPlainText([value](char* at) { return WriteGuid(at, *value); });
            return;
        }
        // Reached if a kind gets here that IsScalarKind does not accept.
        default:
            Fail("A value that is no single token is written as one.");
        }
    }

    void WriteOfKind(Kind kind, Class* klass, const void* slot, bool typeName)
    {
        if (IsScalarKind(kind))
        {
            m_out.Value();
            // The size matters for integers alone; the other scalar kinds have a fixed form, and
            // their size is passed as 0.
            PutScalar(kind, kind == Kind::Signed || kind == Kind::Unsigned ? klass->ValueSize() : 0, slot);
            return;
        }
        switch (kind)
        {
        case Kind::Enum:
            // Written as its number, which is what ReadInteger expects for an enum.
            WriteOfKind(KindOf(klass->GetEnumUnderlying()), klass->GetEnumUnderlying(), slot, false);
            return;
        case Kind::Struct:
            // The base lies 16 bytes before the value, as in reading, so the same member offsets
            // serve. The null object says that there is no reference to watch for loops.
            WriteMembers(klass, const_cast<char*>(static_cast<const char*>(slot)) - 16, const_cast<void*>(slot),
                         nullptr, typeName);
            return;
        case Kind::Record:
        {
            Object* object = *static_cast<Object* const*>(slot);
            WriteMembers(klass, reinterpret_cast<char*>(object), object, object, typeName);
            return;
        }
        case Kind::Array:
        {
            auto* array = *static_cast<Tarvik::ArrayBase* const*>(slot);
            // No type name is written for arrays, lists and dictionaries, even when one was asked
            // for: the form has no place for it.
            WriteElements(klass->GetElementClass(), array, array->Length());
            return;
        }
        case Kind::List:
        {
            const char* raw = *static_cast<const char* const*>(slot);
            auto* items = *reinterpret_cast<Tarvik::ArrayBase* const*>(raw + Tarvik::List<int32_t>::kItemsOffset);
            // The list's own count is used because its items array may be longer than what is in
            // use.
            int32_t count = *reinterpret_cast<const int32_t*>(raw + Tarvik::List<int32_t>::kSizeOffset);
            WriteElements(klass->GenericArguments()[0], items, count);
            return;
        }
        case Kind::Dictionary:
            WriteDictionary(*static_cast<Object* const*>(slot));
            return;
        // Interfaces and unsupported types end here, and so does a bare System.Object, which has
        // no members and no value to show.
        default:
            Fail("Values of type " + ClassName(klass) + " cannot be written.");
        }
    }

    // Loading through the type of the right size extends the sign: a byte of 0xFF gives -1 here
    // and 255 in LoadUnsigned.
    static int64_t LoadSigned(const void* slot, int32_t size)
    {
        switch (size)
        {
        case 1:
            return *static_cast<const int8_t*>(slot);
        case 2:
            return *static_cast<const int16_t*>(slot);
        case 4:
            return *static_cast<const int32_t*>(slot);
        default:
            return *static_cast<const int64_t*>(slot);
        }
    }
    static uint64_t LoadUnsigned(const void* slot, int32_t size)
    {
        switch (size)
        {
        case 1:
            return *static_cast<const uint8_t*>(slot);
        case 2:
            return *static_cast<const uint16_t*>(slot);
        case 4:
            return *static_cast<const uint32_t*>(slot);
        default:
            return *static_cast<const uint64_t*>(slot);
        }
    }

    // How every value of `declared` is written when that is the same for all of them: a value type or text that
    // no converter takes. Kind::Unsupported where each value is asked on its own.
    Kind FixedKind(Class* declared)
    {
        // Lets a caller settle the kind once before a loop, saving the converter lookup and the
        // kind for each element. Other reference types cannot be settled so, since every element
        // may have a class of its own.
        return (declared->IsValueType() || declared == String::StaticClass()) && FindConverter(declared) == nullptr
                   ? KindOf(declared)
                   : Kind::Unsupported;
    }
    void WriteFixed(Kind fixed, Class* declared, const void* slot)
    {
        if (fixed != Kind::Unsupported)
            WriteOfKind(fixed, declared, slot, false);
        else
            WriteValue(declared, slot);
    }

    void WriteElements(Class* element, Tarvik::ArrayBase* items, int32_t count)
    {
        const int32_t size = element->ValueSize();
        const Kind fixed = FixedKind(element);
        // Counted before the bracket is written, so an array beyond the depth limit fails before
        // any of its text.
        Enter();
        m_out.StartArray();
        // A compact document takes scalar elements one after the other: none can fail.
        const WritePlan::Scalar scalar =
            m_out.Indented() ? WritePlan::Scalar{Kind::Unsupported, 0} : ScalarOf(fixed, element);
        if (scalar.kind != Kind::Unsupported)
        {
            // No path is kept in this loop, as no element can raise an error that would show it.
            for (int32_t i = 0; i < count; ++i)
            {
                m_out.CompactElement();
                PutScalar(scalar.kind, scalar.size, items->ElementAddress(size, i));
            }
            // Makes the general loop below do nothing, as the elements are already written.
            count = 0;
        }
        for (int32_t i = 0; i < count; ++i)
        {
            m_path.PushIndex(i);
            WriteFixed(fixed, element, items->ElementAddress(size, i));
            m_path.Pop();
        }
        m_out.EndArray();
        Leave();
    }

    // object: the reference being written, for loop detection (null for values).
    void WriteMembers(Class* klass, char* base, void* target, Object* object, bool typeName)
    {
        if (object != nullptr)
        {
            // Only objects still open count: the same object twice side by side is written twice,
            // while one that contains itself, directly or through others, is refused.
            for (Object* open : m_open)
                if (open == object)
                    Fail("Self referencing loop detected with type " + ClassName(klass) + ".");
            m_open.push_back(object); // the object is reachable from the value being written
        }
        // A plan takes fields straight from memory, without asking a converter. So with converters
        // in the settings the plain contract is used and each value is asked.
        const WritePlan* plan = m_anyConverter ? nullptr : &PlanOf(klass);
        const json::Contract& contract = plan != nullptr ? *plan->contract : json::ContractOf(klass);
        Enter();
        m_out.StartObject();
        // Goes first in the object, because a read looks for the type name in the first member
        // alone.
        if (typeName)
        {
            m_out.QuotedName("\"$type\"");
            m_out.QuotedText(contract.typeNameText);
        }
        if (plan != nullptr && plan->packable && !m_out.Indented())
        {
            // A compact document takes each scalar field's name and value at once: neither can fail.
            const char* at = plan->packed.data();
            // The stream ends with padding for the block copy, which is not an entry.
            const char* const end = at + plan->packed.size() - WritePlan::kNameSlack;
            while (at != end)
            {
                WritePlan::Packed entry;
                // Copied out because an entry may stand at any address; its name follows directly
                // behind it, and the next entry behind that name.
                std::memcpy(&entry, at, sizeof entry);
                const char* name = at + sizeof entry;
                at = name + entry.nameSize;
                if (entry.kind == WritePlan::kSlow)
                {
                    // The name is written without its colon; WriteMemberValue then starts the
                    // value in the ordinary way, which adds it.
                    m_out.CompactName(name, entry.nameSize);
                    WriteMemberValue(contract, plan, entry.member, base, target);
                }
                else
                {
                    m_out.CompactMember(name, entry.nameSize);
                    PutScalar(static_cast<Kind>(entry.kind), entry.size, base + entry.offset);
                }
            }
        }
        else
            for (std::size_t i = 0; i < contract.members.size(); ++i)
                WriteMember(contract, plan, i, base, target);
        m_out.EndObject();
        Leave();
        // Taken off so that the same object can be written again elsewhere in the document.
        if (object != nullptr)
            m_open.pop_back();
    }

    void WriteMember(const json::Contract& contract, const WritePlan* plan, std::size_t i, char* base, void* target)
    {
        m_out.QuotedName(contract.members[i].keyText);
        WriteMemberValue(contract, plan, i, base, target);
    }

    // The value of member `i`, its name written.
    void WriteMemberValue(const json::Contract& contract, const WritePlan* plan, std::size_t i, char* base,
                          void* target)
    {
        const json::Member& m = contract.members[i];
        // Pushed for the value's sake: an error raised while it is written, or by its getter, then
        // names this member.
        m_path.PushKey(m.key);
        // A plan tells the kind of a fixed field beforehand. Without one, Unsupported sends the
        // value through WriteValue, where converters are asked.
        if (m.getter == nullptr)
            WriteFixed(plan != nullptr ? plan->kinds[i] : Kind::Unsupported, m.type, base + m.offset);
        else
        {
            Object* value = InvokeChecked(m.getter, target, nullptr);
            if (m.type->IsValueType())
            {
                if (value == nullptr)
                    Fail("The property getter gave no value.");
                // The getter gives a value type back in a box, so its bytes are unwrapped; for a
                // reference, the address of the local serves as the slot.
                WriteValue(m.type, Tarvik::Unbox(value));
            }
            else
                WriteValue(m.type, &value);
        }
        m_path.Pop();
    }

    // What each entry needs, worked out once. It travels through forEach as an untyped pointer,
    // because the callback there captures nothing.
    struct DictionaryWalk
    {
        JsonWriteSession* session;
        Class* keyClass;
        Class* keyNumber;
        Class* valueClass;
        Kind keyKind;
        Kind valueKind; // FixedKind of the values
        // The values' kind when each is one token in a compact document, else Kind::Unsupported.
        WritePlan::Scalar compactValue;
    };

    void WriteDictionary(Object* dictionary)
    {
        Class* klass = dictionary->GetClass();
        DictionaryWalk walk{this,
                            klass->GenericArguments()[0],
                            nullptr,
                            klass->GenericArguments()[1],
                            Kind::String,
                            Kind::Unsupported,
                            {Kind::Unsupported, 0}};
        walk.keyNumber = walk.keyClass->IsEnum() ? walk.keyClass->GetEnumUnderlying() : walk.keyClass;
        walk.keyKind = KindOf(walk.keyNumber);
        // Checked before the brace is written; the reader accepts the same kinds of key.
        if (walk.keyKind != Kind::String && walk.keyKind != Kind::Signed && walk.keyKind != Kind::Unsigned)
            Fail("Dictionaries with keys of type " + ClassName(walk.keyClass) + " cannot be written.");
        walk.valueKind = FixedKind(walk.valueClass);
        // In an indented document the compact kind stays Unsupported, and the entries take the
        // general path, which writes the line breaks.
        if (!m_out.Indented())
            walk.compactValue = ScalarOf(walk.valueKind, walk.valueClass);
        Enter();
        m_out.StartObject();
        Tarvik::DictionaryOpsOf(klass)->forEach(dictionary, &walk,
                                                [](void* context, const void* key, const void* value)
                                                {
                                                    auto* w = static_cast<DictionaryWalk*>(context);
                                                    w->session->WriteEntry(*w, key, value);
                                                });
        m_out.EndObject();
        Leave();
    }

    void WriteEntry(const DictionaryWalk& walk, const void* key, const void* value)
    {
        if (walk.keyKind == Kind::String)
        {
            // Written from its own units; its UTF-8 form is made only for the path of an error.
            const String* name = *static_cast<String* const*>(key);
            // A null key is written as an empty name. It has to be caught here, since the calls
            // below read the string's length.
            if (name == nullptr) [[unlikely]]
            {
                WriteEntryNamed(std::string_view(), walk, value);
                return;
            }
            // Name and value go out together. The path is left alone because a scalar value cannot
            // fail.
            if (walk.compactValue.kind != Kind::Unsupported)
            {
                m_out.CompactEntry(name);
                PutScalar(walk.compactValue.kind, walk.compactValue.size, value);
                return;
            }
            m_path.PushKey(name);
            m_out.Name(name);
            WriteFixed(walk.valueKind, walk.valueClass, value);
            m_path.Pop();
            return;
        }
        char digits[24];
        const std::to_chars_result r =
            walk.keyKind == Kind::Signed
                ? std::to_chars(digits, digits + sizeof digits, LoadSigned(key, walk.keyNumber->ValueSize()))
                : std::to_chars(digits, digits + sizeof digits, LoadUnsigned(key, walk.keyNumber->ValueSize()));
        // Points into the local array, which is long enough for any 64-bit number. WriteEntryNamed
        // removes it from the path again before this call returns.
        const std::string_view number(digits, static_cast<std::size_t>(r.ptr - digits));
        if (walk.compactValue.kind != Kind::Unsupported)
        {
            m_out.CompactEntry(number);
            PutScalar(walk.compactValue.kind, walk.compactValue.size, value);
            return;
        }
        WriteEntryNamed(number, walk, value);
    }

    void WriteEntryNamed(std::string_view name, const DictionaryWalk& walk, const void* value)
    {
        m_path.PushKey(name);
        m_out.Name(name);
        WriteFixed(walk.valueKind, walk.valueClass, value);
        m_path.Pop();
    }

    JsonSerializerSettings* m_settings;
    JsonScope* m_scope = nullptr;
    TextOut m_out;
    std::vector<Object*>& m_open;
    JsonSerializer* m_serializer = nullptr;
    JsonWriter* m_writer = nullptr;
    bool m_autoTypes;
    int32_t m_maxDepth;
    int32_t m_depth = 0;
    // Converters are asked only when the settings have any: the list is fixed while a write runs.
    bool m_anyConverter;
    PathTrack& m_path;
    ConverterCache m_converters;
};

// ---- Scopes, readers, nodes, writers ----

JsonReadSession* JsonScope::Reading()
{
    // The second test catches a scope that belongs to a write: it is open, but has no read to
    // give.
    if (!m_open || m_read == nullptr)
        Tarvik::Throw<Tarvik::ObjectDisposedException>("JsonReader", "The read this reader belongs to has ended.");
    return m_read;
}

JsonWriteSession* JsonScope::Writing()
{
    if (!m_open || m_write == nullptr)
        Tarvik::Throw<Tarvik::ObjectDisposedException>("JsonWriter", "The write this writer belongs to has ended.");
    return m_write;
}

namespace
{
const JValue& ValueAt(JsonScope* scope, const void* value)
{
    if (scope == nullptr || value == nullptr)
        Tarvik::Throw<Tarvik::ObjectDisposedException>("JsonReader", "The reader stands on no document.");
    // Called for its check, not its result: once the read has ended the document is gone, and the
    // pointer below must not be followed.
    scope->Reading();
    return *static_cast<const JValue*>(value);
}

JsonToken TokenOf(const JValue& v)
{
    switch (v.GetType())
    {
    case rapidjson::kNullType:
        return JsonToken::Null;
    case rapidjson::kFalseType:
    case rapidjson::kTrueType:
        return JsonToken::Boolean;
    case rapidjson::kObjectType:
        // A value of the document tree stands for a whole object or array, so the start token is
        // given and no end token ever comes from here.
        return JsonToken::StartObject;
    case rapidjson::kArrayType:
        return JsonToken::StartArray;
    case rapidjson::kStringType:
        return JsonToken::String;
    case rapidjson::kNumberType:
        return v.IsDouble() ? JsonToken::Float : JsonToken::Integer;
    }
    return JsonToken::None;
}

JsonNode* NodeOf(JsonScope* scope, const JValue& v)
{
    JsonNode* node = Tarvik::New<JsonNode>();
    // Like a reader, a node keeps an address within the document, and its scope decides whether
    // that may still be used.
    node->m_scope = scope;
    node->m_value = &v;
    return node;
}

[[noreturn]] void NodeMismatch(const JValue& v, const char* wanted)
{
    json::ThrowSerialization(std::string("The JSON ") + JsonKindName(v) + " is not " + wanted + ".");
}
} // namespace

JsonToken JsonReader::get_TokenType()
{
    return TokenOf(ValueAt(m_scope, m_value));
}

bool JsonReader::IsInteger()
{
    return get_TokenType() == JsonToken::Integer;
}

Object* JsonReader::get_Value()
{
    const JValue& v = ValueAt(m_scope, m_value);
    if (v.IsBool())
        return Tarvik::Box<bool>(v.GetBool());
    if (v.IsString())
        return String::NewLen(v.GetString(), v.GetStringLength());
    // Integers come as 64-bit; a number above the signed range fails this test and is given as a
    // double by the next one. Null, objects and arrays have no simple value and give null.
    if (v.IsInt64())
        return Tarvik::Box<int64_t>(v.GetInt64());
    if (v.IsNumber())
        return Tarvik::Box<double>(v.GetDouble());
    return nullptr;
}

String* JsonReader::get_Path()
{
    // Called for its checks: it raises if there is no scope, or if the read has ended, before the
    // scope is used. The path returned is where the read stands now.
    ValueAt(m_scope, m_value);
    return String::New(m_scope->Reading()->Path());
}

JsonNode* JsonNode::Load(JsonReader* reader)
{
    if (reader == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("reader");
    // The node stands on the same value as the reader. Nothing is consumed, so the reader can
    // still be used afterwards.
    return NodeOf(reader->m_scope, ValueAt(reader->m_scope, reader->m_value));
}

JsonToken JsonNode::get_Type()
{
    return TokenOf(ValueAt(m_scope, m_value));
}

JsonNode* JsonNode::Get(std::string_view key)
{
    const JValue& v = ValueAt(m_scope, m_value);
    // A value that is no object gives null, just as a missing key does. A key that is there with a
    // JSON null gives a node of type Null instead.
    if (!v.IsObject())
        return nullptr;
    for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it)
        if (TextOf(it->name) == key)
            return NodeOf(m_scope, it->value);
    return nullptr;
}

JsonNode* JsonNode::get_Item(String* key)
{
    if (key == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("key");
    return Get(Tarvik::Utf8Text(key).View());
}

int32_t JsonNode::get_Count()
{
    const JValue& v = ValueAt(m_scope, m_value);
    // Members for an object, elements for an array; scalars and null count as empty instead of
    // raising an error.
    if (v.IsObject())
        return static_cast<int32_t>(v.MemberCount());
    if (v.IsArray())
        return static_cast<int32_t>(v.Size());
    return 0;
}

JsonNode* JsonNode::At(int32_t index)
{
    const JValue& v = ValueAt(m_scope, m_value);
    // The negative test comes before the cast, which would turn -1 into a huge unsigned index.
    if (!v.IsArray() || index < 0 || static_cast<uint32_t>(index) >= v.Size())
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>("index");
    return NodeOf(m_scope, v[static_cast<rapidjson::SizeType>(index)]);
}

namespace
{
const JValue& MemberValue(const JValue& v, int32_t index, bool name)
{
    if (!v.IsObject() || index < 0 || static_cast<uint32_t>(index) >= v.MemberCount())
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>("index");
    // One range check serves both NameAt and MemberAt, which use the same numbering, the order of
    // the document.
    auto member = v.MemberBegin() + index;
    return name ? member->name : member->value;
}
} // namespace

String* JsonNode::NameAt(int32_t index)
{
    const JValue& name = MemberValue(ValueAt(m_scope, m_value), index, true);
    return String::NewLen(name.GetString(), name.GetStringLength());
}

JsonNode* JsonNode::MemberAt(int32_t index)
{
    return NodeOf(m_scope, MemberValue(ValueAt(m_scope, m_value), index, false));
}

namespace
{
int32_t Int32Of(const JValue& v)
{
    // False for 3000000000, which needs more than 32 bits, and for 5.0, which is a double.
    if (!v.IsInt())
        NodeMismatch(v, "a 32-bit integer");
    return v.GetInt();
}

const JValue* MemberNamed(const JValue& v, std::string_view key)
{
    // The same search as in JsonNode::Get, but it gives the address of the value and makes no
    // script object.
    if (!v.IsObject())
        return nullptr;
    for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it)
        if (TextOf(it->name) == key)
            return &it->value;
    return nullptr;
}
} // namespace

JsonToken JsonValueRef::Token() const
{
    return TokenOf(ValueAt(m_scope, m_value));
}

JsonValueRef JsonValueRef::Member(std::string_view key) const
{
    // A missing member gives a reference without a value. Asking that for its token or number
    // raises an exception in ValueAt.
    return {m_scope, MemberNamed(ValueAt(m_scope, m_value), key)};
}

int32_t JsonValueRef::ToInt32() const
{
    return Int32Of(ValueAt(m_scope, m_value));
}

int32_t JsonNode::ToInt32()
{
    return Int32Of(ValueAt(m_scope, m_value));
}

int64_t JsonNode::ToInt64()
{
    const JValue& v = ValueAt(m_scope, m_value);
    // A number above the signed 64-bit range is refused here, not wrapped to a negative one.
    if (!v.IsInt64())
        NodeMismatch(v, "a 64-bit integer");
    return v.GetInt64();
}

double JsonNode::ToDouble()
{
    const JValue& v = ValueAt(m_scope, m_value);
    // Integers pass as well and are converted; the words for NaN and the infinities are texts and
    // do not.
    if (!v.IsNumber())
        NodeMismatch(v, "a number");
    return v.GetDouble();
}

bool JsonNode::ToBoolean()
{
    const JValue& v = ValueAt(m_scope, m_value);
    if (!v.IsBool())
        NodeMismatch(v, "a boolean");
    return v.GetBool();
}

String* JsonNode::ToText()
{
    const JValue& v = ValueAt(m_scope, m_value);
    // A JSON null becomes a null string; numbers and booleans are refused, unlike in a text
    // member, where they are turned into text.
    if (v.IsNull())
        return nullptr;
    if (!v.IsString())
        NodeMismatch(v, "a text");
    return String::NewLen(v.GetString(), v.GetStringLength());
}

JsonReader* JsonNode::CreateReader()
{
    return m_scope->Reading()->NewReader(ValueAt(m_scope, m_value));
}

void JsonWriter::WriteStartObject()
{
    // The scope is asked on each call, so a writer kept beyond its write raises an exception
    // instead of reaching a session that is gone. TextOut then checks that the call is in order.
    m_scope->Writing()->Out().StartObject();
}
void JsonWriter::WriteEndObject()
{
    m_scope->Writing()->Out().EndObject();
}
void JsonWriter::WriteStartArray()
{
    m_scope->Writing()->Out().StartArray();
}
void JsonWriter::WriteEndArray()
{
    m_scope->Writing()->Out().EndArray();
}
void JsonWriter::WritePropertyName(String* name)
{
    if (name == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("name");
    // The converted text lives until the end of this statement, which is long enough: Name copies
    // it into the document.
    WritePropertyName(Tarvik::Utf8Text(name).View());
}
void JsonWriter::WritePropertyName(std::string_view name)
{
    m_scope->Writing()->Out().Name(name);
}
void JsonWriter::WriteNull()
{
    m_scope->Writing()->Out().Null();
}
void JsonWriter::WriteValue(bool value)
{
    m_scope->Writing()->Out().Bool(value);
}
void JsonWriter::WriteValue(int32_t value)
{
    // Widened, so both integer overloads share one instance of the number writer and give the same
    // text.
    m_scope->Writing()->Out().Number(int64_t{value});
}
void JsonWriter::WriteValue(int64_t value)
{
    m_scope->Writing()->Out().Number(value);
}
void JsonWriter::WriteValue(double value)
{
    m_scope->Writing()->Out().Float(value, false);
}
void JsonWriter::WriteValue(String* value)
{
    // A null string is written as the literal null, as null text members are.
    if (value == nullptr)
        WriteNull();
    else
        m_scope->Writing()->Out().Text(value);
}
void JsonWriter::WriteValue(std::string_view value)
{
    m_scope->Writing()->Out().Text(value);
}

// ---- Serializer, settings, entry points ----

JsonSerializerSettings::JsonSerializerSettings()
    : m_converters(Tarvik::New<Tarvik::List<JsonConverter*>>()),
      m_knownTypes(Tarvik::New<Tarvik::List<Tarvik::SystemType*>>())
{
}

Object* JsonSerializer::Deserialize(JsonReader* reader, Tarvik::SystemType* objectType)
{
    return DeserializeWithout(reader, objectType, nullptr);
}

Object* JsonSerializer::DeserializeWithout(JsonReader* reader, Tarvik::SystemType* objectType, JsonConverter* skipped)
{
    if (reader == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("reader");
    Class* klass = Tarvik::ClassFromSystemType(objectType);
    if (klass == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("objectType");
    const JValue& v = ValueAt(reader->m_scope, reader->m_value);
    JsonReadSession* session = reader->m_scope->Reading();
    // A value type is read into the bytes of a new box, which is the object handed back; a
    // reference type is read into a local slot.
    if (klass->IsValueType())
    {
        Object* box = Tarvik::NewObject(klass);
        // A converter that passes itself as `skipped` can have the plain form of its own class
        // read without being called again for it, which would not end.
        session->ReadValue(v, klass, Tarvik::Unbox(box), skipped);
        return box;
    }
    Object* result = nullptr;
    session->ReadValue(v, klass, &result, skipped);
    return result;
}

void JsonSerializer::Populate(JsonReader* reader, Object* target)
{
    if (reader == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("reader");
    if (target == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("target");
    const JValue& v = ValueAt(reader->m_scope, reader->m_value);
    // Uses the reader's own session, so depth and path go on from where the converter was called.
    reader->m_scope->Reading()->FillExisting(v, target);
}

void JsonSerializer::PopulateFrom(JsonValueRef value, Object* target)
{
    if (target == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("target");
    // Native counterpart of Populate: the same fill, starting from a value reference without a
    // reader object.
    const JValue& v = ValueAt(value.m_scope, value.m_value);
    value.m_scope->Reading()->FillExisting(v, target);
}

void JsonSerializer::StoreConverted(Object* result, Class* declared, void* slot)
{
    if (declared == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("declared");
    if (m_scope == nullptr)
        Tarvik::Throw<Tarvik::ObjectDisposedException>("JsonSerializer", "The serializer belongs to no read.");
    // Gives a converter that fills slots itself the same type checks that a result of ReadJson
    // gets.
    m_scope->Reading()->Store(result, declared, slot);
}

void JsonSerializer::Serialize(JsonWriter* writer, Object* value)
{
    if (writer == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("writer");
    JsonWriteSession* session = writer->m_scope->Writing();
    // The value's own class is passed as the declared one, so no type name is written at this
    // level; members further in still get theirs.
    session->WriteObject(value, value != nullptr ? value->GetClass() : Object::StaticClass());
}

namespace
{
// Hands the parser's events to the document, with every number converted here from its text: exactly (the
// parser's own full-precision conversion misbehaves on some long or extreme numbers in this RapidJSON), and
// integers kept as integers while they fit 64 bits.
template <class Document> class ExactNumbers
{
public:
    explicit ExactNumbers(Document& document) : m_document(document) {}

    bool Null() { return m_document.Null(); }
    bool Bool(bool b) { return m_document.Bool(b); }
    // The parser is told to pass numbers as text, so they arrive in RawNumber. These number calls
    // complete the set of handler methods that RapidJSON expects.
    bool Int(int i) { return m_document.Int(i); }
    bool Uint(unsigned u) { return m_document.Uint(u); }
    bool Int64(int64_t i) { return m_document.Int64(i); }
    bool Uint64(uint64_t u) { return m_document.Uint64(u); }
    bool Double(double d) { return m_document.Double(d); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return m_document.String(s, n, copy); }
    bool StartObject() { return m_document.StartObject(); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return m_document.Key(s, n, copy); }
    bool EndObject(rapidjson::SizeType n) { return m_document.EndObject(n); }
    bool StartArray() { return m_document.StartArray(); }
    bool EndArray(rapidjson::SizeType n) { return m_document.EndArray(n); }

    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        std::string_view number(text, length);
        // Without a point or an exponent the number is an integer. One too long for 64 bits, such
        // as 18446744073709551616, fails both parses and goes on to the conversion to double.
        if (number.find_first_of(".eE") == std::string_view::npos)
        {
            if (number.front() == '-')
            {
                int64_t i;
                if (ParseWhole(number, i))
                    return m_document.Int64(i);
            }
            else
            {
                uint64_t u;
                // The document also marks the value as fitting the narrower types where it does,
                // so a 5 stored here still passes IsInt and IsInt64.
                if (ParseWhole(number, u))
                    return m_document.Uint64(u);
            }
        }
        // Correctly rounded; out of range gives an infinity or zero, as numbers too large or small for a double.
        static const locale_t s_C = newlocale(LC_ALL_MASK, "C", nullptr);
        // The parser's text is not ended by a NUL, which strtod_l needs, so it is copied. The C
        // locale keeps the point as the decimal sign whatever locale the process has set.
        std::string terminated(number);
        return m_document.Double(strtod_l(terminated.c_str(), nullptr, s_C));
    }

private:
    Document& m_document;
};

// Parses the text and runs `walk` on the document's root inside an open read scope. With `inPlace` (the text's
// own bytes, NUL after them) the texts and names are decoded where they stand and the document points into
// them, instead of copying each; the parse ends at a NUL either way.
template <class Walk>
void WithDocument(std::string_view text, JsonSerializerSettings* settings, Walk walk, char* inPlace = nullptr)
{
    // A byte-order mark is skipped, as text readers do.
    std::size_t skipped = 0;
    // The three bytes are left out of the parse and added again to an error's offset.
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0)
        skipped = 3;
    rapidjson::Document document;
    rapidjson::ParseResult result;
    auto generate = [&](rapidjson::Document& target)
    {
        constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
        rapidjson::Reader reader;
        ExactNumbers<rapidjson::Document> handler(target);
        if (inPlace != nullptr)
        {
            // This stream has no length and stops at the NUL, so the caller's buffer must end with
            // one. The text is overwritten while it is parsed.
            rapidjson::InsituStringStream bytes(inPlace + skipped);
            result = reader.Parse<kFlags | rapidjson::kParseInsituFlag>(bytes, handler);
        }
        else
        {
            rapidjson::MemoryStream bytes(text.data() + skipped, text.size() - skipped);
            result = reader.Parse<kFlags>(bytes, handler);
        }
        // On false the document is left as it was, without a root; the error is raised below, once
        // Populate has returned.
        return !result.IsError();
    };
    document.Populate(generate);
    if (result.IsError())
    {
        // The parser counts from behind the mark, so a fault at its byte 5 is reported as 8 when a
        // mark was skipped: the position in the caller's text.
        int64_t offset = static_cast<int64_t>(result.Offset() + skipped);
        std::string message =
            "Malformed JSON at offset " + std::to_string(offset) + ": " + rapidjson::GetParseError_En(result.Code());
        Tarvik::Raise(Tarvik::New<JsonReaderException>(String::New(message), offset));
    }
    // The order of these locals matters. They are destroyed in reverse, so the scope is closed
    // first, while the session and the document that script objects could reach through it still
    // exist.
    JsonScope* scope = Tarvik::New<JsonScope>();
    JsonReadSession session(settings, scope);
    scope->m_read = &session;
    scope->m_open = true;
    ScopeClose close{scope};
    walk(session, static_cast<const JValue&>(document));
}
} // namespace

namespace
{
Object* Deserialize(std::string_view text, Class* klass, JsonSerializerSettings* settings, char* inPlace)
{
    if (klass == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("type");
    settings = SettingsOrDefault(settings);
    Object* result = nullptr;
    WithDocument(
        text, settings,
        [&](JsonReadSession& session, const JValue& root)
        {
            if (klass->IsValueType())
            {
                // The box is made before reading and filled in place; members of a struct that the
                // document lacks stay as they were in the new box.
                result = Tarvik::NewObject(klass);
                session.ReadValue(root, klass, Tarvik::Unbox(result));
            }
            else
                session.ReadValue(root, klass, &result);
        },
        inPlace);
    return result;
}
} // namespace

Object* JsonConvert::DeserializeUtf8(std::string_view text, Class* klass, JsonSerializerSettings* settings)
{
    // The null last argument chooses the parse that leaves the caller's text unchanged and copies
    // the strings out of it.
    return Deserialize(text, klass, settings, nullptr);
}

Object* JsonConvert::DeserializeUtf8InPlace(std::string& text, Class* klass, JsonSerializerSettings* settings)
{
    // Spares the copies by decoding within the string, so its content is no longer the JSON text
    // afterwards. A std::string ends with the NUL that this parse needs.
    return Deserialize(text, klass, settings, text.data());
}

void JsonConvert::PopulateUtf8(std::string_view text, Object* target, JsonSerializerSettings* settings)
{
    if (target == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("target");
    // The root is filled into the target by its run-time class; no object is returned, and members
    // missing from the text keep their values.
    WithDocument(text, SettingsOrDefault(settings),
                 [&](JsonReadSession& session, const JValue& root) { session.FillExisting(root, target); });
}

std::string JsonConvert::SerializeUtf8(Object* value, Class* declaredClass, JsonSerializerSettings* settings)
{
    std::string text;
    SerializeUtf8(value, declaredClass, settings, text);
    return text;
}

void JsonConvert::SerializeUtf8(Object* value, Class* declaredClass, JsonSerializerSettings* settings,
                                std::string& text)
{
    settings = SettingsOrDefault(settings);
    // Declared before the session, which keeps references into the room and so must be destroyed
    // first.
    KeptRoom room;
    JsonWriteSession session(settings, room.Get());
    Class* declared = declaredClass != nullptr ? declaredClass
                      : value != nullptr       ? value->GetClass()
                                               : Object::StaticClass();
    // A boxed value of exactly the declared class is written from its bytes. All else goes through
    // WriteObject, which handles null and adds a type name where the run-time class differs from
    // the declared one.
    if (value != nullptr && declared->IsValueType() && value->GetClass() == declared)
        session.WriteValue(declared, Tarvik::Unbox(value));
    else
        session.WriteObject(value, declared);
    // The session's own walks close what they open, so this can fail only after a converter at
    // some level stopped too early.
    if (!session.Out().Complete())
        Tarvik::Raise(Tarvik::New<JsonWriterException>(String::New("A converter left the document unfinished.")));
    // Copied out while the room is still held, since the thread's next write reuses it. Assigning
    // lets a caller that passes the same string again keep its memory.
    text.assign(session.Out().Result());
}

String* JsonConvert::SerializeObject(Object* value, JsonSerializerSettings* settings)
{
    return String::New(SerializeUtf8(value, nullptr, settings));
}

String* JsonConvert::SerializeObject(Object* value, Tarvik::SystemType* declaredType, JsonSerializerSettings* settings)
{
    // Declaring a base class here makes the root carry its type name when type names are on, so
    // that a read as that base class can find the real one.
    return String::New(SerializeUtf8(value, Tarvik::ClassFromSystemType(declaredType), settings));
}

Object* JsonConvert::DeserializeObject(String* text, Tarvik::SystemType* type, JsonSerializerSettings* settings)
{
    if (text == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("value");
    // The UTF-8 copy lives until the end of the statement and so outlasts the whole read,
    // including the document parsed from it.
    return DeserializeUtf8(Tarvik::Utf8Text(text).View(), Tarvik::ClassFromSystemType(type), settings);
}

void JsonConvert::PopulateObject(String* text, Object* target, JsonSerializerSettings* settings)
{
    if (text == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("value");
    PopulateUtf8(Tarvik::Utf8Text(text).View(), target, settings);
}
} // namespace Zorva::Kits
