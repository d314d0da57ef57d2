// Which members of a class the serializer reads and writes, and how each class's values are kept.

#include "Platform/Kits/Json/JsonInternal.h"

#include "Tarvik/Guid.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/List.h"

#include <cstring>

namespace Zorva::Kits::json
{
using Tarvik::Class;
using Tarvik::TypeCode;

namespace
{
// The type code settles the primitives, texts and System.Object. Codes without a case reach the
// tests on the class itself, which run from the specific to the general: what matches none of them
// ends as Struct for a value type and as Record for a reference class.
Kind WorkOutKind(Class* klass)
{
    switch (klass->Code())
    {
    case TypeCode::Boolean:
        return Kind::Boolean;
    case TypeCode::Char:
        return Kind::Char;
    case TypeCode::I1:
    case TypeCode::I2:
    case TypeCode::I4:
    case TypeCode::I8:
        return Kind::Signed;
    case TypeCode::U1:
    case TypeCode::U2:
    case TypeCode::U4:
    case TypeCode::U8:
        return Kind::Unsigned;
    case TypeCode::R4:
        return Kind::Single;
    case TypeCode::R8:
        return Kind::Double;
    case TypeCode::String:
        return Kind::String;
    case TypeCode::Object:
        return Kind::AnyObject;
    case TypeCode::Void:
    case TypeCode::I:
    case TypeCode::U:
        return Kind::Unsupported;
    default:
        break;
    }
    if (klass == Tarvik::Object::StaticClass())
        return Kind::AnyObject;
    if (klass == Tarvik::String::StaticClass())
        return Kind::String;
    if (klass->IsArray())
        return Kind::Array;
    if (klass->IsEnum())
        return Kind::Enum;
    if (klass->IsInterface())
        return Kind::Interface;
    // Enums are value types too, so they have to be taken out above. The three value types named
    // here are written as texts; the others go member by member.
    if (klass->IsValueType())
    {
        if (klass == Tarvik::ClassOf<Tarvik::DateTime>())
            return Kind::DateTime;
        if (klass == Tarvik::ClassOf<Tarvik::TimeSpan>())
            return Kind::TimeSpan;
        if (klass == Tarvik::ClassOf<Tarvik::Guid>())
            return Kind::Guid;
        return Kind::Struct;
    }
    // The comparison is on the class's own generic definition, not on its parents', so deriving
    // from a list is not enough to be read as one.
    if (klass->GetGenericDefinition() == Tarvik::detail::ListDefinition())
        return Kind::List;
    // FillDictionary and WriteDictionary rely on this test: they fetch the same operations again
    // for a class of this kind.
    if (Tarvik::DictionaryOpsOf(klass) != nullptr)
        return Kind::Dictionary;
    return Kind::Record;
}

} // namespace

Kind KindOf(Class* klass)
{
    thread_local ClassSlots<Kind> t_Kinds;
    auto& slot = t_Kinds.For(klass);
    // The slot's class is compared because two classes may share a slot. An unused slot is all
    // zero, so a null class would match it and read as Kind 0, Boolean; the null test prevents
    // that.
    if (slot.klass == klass && klass != nullptr)
        return slot.value;
    const Kind kind = WorkOutKind(klass);
    // A dictionary class whose operations are not registered yet reads as a record for now.
    if (kind != Kind::Record || klass->GetGenericDefinition() != Tarvik::detail::DictionaryDefinition())
        slot = {klass, kind};
    return kind;
}

namespace
{
// Only the 26 ASCII capitals move, by 32: 'M' (77) becomes 'm' (109). The bytes of longer UTF-8
// characters pass unchanged, so keys that differ in the case of a non-ASCII letter stay different.
char Folded(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// The length and three letters tell a class's keys apart well enough, at a fraction of a whole-key hash.
uint32_t FoldedHash(std::string_view key)
{
    // The length sits in the low byte and the folded first, middle and last letters above it:
    // "map" gives 0x70616D03. Folding before hashing puts "Map" and "map" on the same probe run,
    // which Find needs for its second choice.
    uint32_t hash = static_cast<uint32_t>(key.size());
    if (!key.empty())
        hash |= static_cast<uint32_t>(static_cast<unsigned char>(Folded(key.front()))) << 8 |
                static_cast<uint32_t>(static_cast<unsigned char>(Folded(key[key.size() / 2]))) << 16 |
                static_cast<uint32_t>(static_cast<unsigned char>(Folded(key.back()))) << 24;
    // The multiplication carries the low bits upward, so the kept upper half depends on the whole
    // word. Callers mask it down to their table size.
    return (hash * 0x9E3779B1u) >> 16;
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Folded(a[i]) != Folded(b[i]))
            return false;
    return true;
}
} // namespace

// Has to run after the last member is added: the index holds positions in the member list, and
// Find reads an empty index as a contract without members.
void Contract::BuildIndex()
{
    index.clear();
    if (members.empty() || members.size() >= kNoMember)
        return;
    // A power of two, at least twice the member count: 5 members give 16 slots (4, 8, then 16).
    // The masks need the power of two, and the free half guarantees that a probe run ends.
    std::size_t size = 4;
    while (size < 2 * members.size())
        size *= 2;
    index.assign(size, kNoMember);
    for (std::size_t m = 0; m < members.size(); ++m)
        for (std::size_t i = FoldedHash(members[m].key) & (size - 1);; i = (i + 1) & (size - 1))
            if (index[i] == kNoMember)
            {
                index[i] = static_cast<uint16_t>(m);
                break;
            }
}

const Member* Contract::Find(std::string_view key) const
{
    if (index.empty())
        return nullptr;
    // Every member whose key folds to the same text lies on the key's probe run: the exact one wins, else the
    // first in member order.
    const std::size_t mask = index.size() - 1;
    uint16_t first = kNoMember;
    for (std::size_t i = FoldedHash(key) & mask; index[i] != kNoMember; i = (i + 1) & mask)
    {
        const Member& m = members[index[i]];
        // Lengths first: a string compared with a view compares bytes before lengths.
        if (m.key.size() == key.size() && std::memcmp(m.key.data(), key.data(), key.size()) == 0)
            return &m;
        // `first` starts at the largest 16-bit value, so this one test takes the first match and
        // afterwards keeps the lowest member number. With members "Map" and "map", the key "MAP"
        // finds whichever was added earlier.
        if (index[i] < first && SameIgnoringCase(m.key, key))
            first = index[i];
    }
    return first != kNoMember ? &members[first] : nullptr;
}

bool CanCreate(Class* klass)
{
    thread_local ClassSlots<bool> t_Creatable;
    auto& slot = t_Creatable.For(klass);
    if (slot.klass == klass && klass != nullptr)
        return slot.value;
    // ThisClassOnly keeps an inherited constructor from counting: a class whose own constructors
    // all take arguments cannot be made, even if its base can.
    const bool creatable =
        !klass->IsAbstract() && !klass->IsInterface() && klass->Constructor() != nullptr &&
        klass->FindMethod(".ctor", 0, Tarvik::MethodSearch::Instance | Tarvik::MethodSearch::ThisClassOnly) != nullptr;
    slot = {klass, creatable};
    return creatable;
}

namespace
{
// The low three bits hold the access level as a number, so they are compared and not tested as
// single flags. Methods use the same layout, which lets getters and setters pass through here as
// well.
bool IsPublic(uint32_t flags)
{
    return (flags & 0x7) == Tarvik::FieldAttributes::Public;
}

// The explicit key of a member that carries JsonPropertyAttribute: its given name, or its own.
std::optional<std::string> ExplicitKey(const Tarvik::CustomAttributes* attributes, const char* ownName)
{
    if (attributes == nullptr || !attributes->Has(JsonPropertyAttribute::StaticClass()))
        return std::nullopt;
    auto* attribute = static_cast<JsonPropertyAttribute*>(attributes->Get(JsonPropertyAttribute::StaticClass()));
    if (attribute->m_propertyName != nullptr)
        return attribute->m_propertyName->ToUtf8();
    return std::string(ownName);
}

bool Ignored(const Tarvik::CustomAttributes* attributes)
{
    return attributes != nullptr && attributes->Has(JsonIgnoreAttribute::StaticClass());
}

// The nearest class that carries the attribute decides, starting with the class itself.
// BuildContract applies that one mode to the whole chain, base members included.
MemberSerialization ModeOf(Class* klass)
{
    for (Class* c = klass; c != nullptr; c = c->GetParent())
    {
        const Tarvik::CustomAttributes* attributes = c->Attributes();
        if (attributes != nullptr && attributes->Has(JsonObjectAttribute::StaticClass()))
            return static_cast<JsonObjectAttribute*>(attributes->Get(JsonObjectAttribute::StaticClass()))
                ->m_memberSerialization;
    }
    return MemberSerialization::OptOut;
}

void Add(Contract& contract, Member member)
{
    // A member of a derived class hides a base member under the same key.
    for (Member& m : contract.members)
    {
        if (m.key == member.key)
        {
            // Replacing in place keeps the base member's position in the written document. The
            // comparison is exact, so keys that differ in case stay two members.
            m = std::move(member);
            return;
        }
    }
    contract.members.push_back(std::move(member));
}

void AddDeclaredMembers(Contract& contract, Class* klass, bool optIn)
{
    for (Tarvik::Field* field : klass->Fields())
    {
        if (field->IsStatic() || Ignored(field->Attributes()))
            continue;
        std::optional<std::string> key = ExplicitKey(field->Attributes(), field->Name());
        // A field without an explicit key must pass three tests: opt-out mode, public access, and
        // no NotSerialized flag. An explicit key overrides all three.
        if (!key && (optIn || !IsPublic(field->Flags()) || (field->Flags() & Tarvik::FieldAttributes::NotSerialized)))
            continue;
        Member m;
        m.key = key ? *key : std::string(field->Name());
        m.type = field->GetType()->GetClass();
        m.offset = field->Offset();
        m.readOnly = (field->Flags() & Tarvik::FieldAttributes::InitOnly) != 0;
        Add(contract, std::move(m));
    }
    for (Tarvik::Method* getter : klass->Methods())
    {
        const char* name = getter->Name();
        // A property is recognised by its getter: an instance method named get_ plus at least one
        // more character, without parameters. The parameter test leaves indexers out.
        if (std::strncmp(name, "get_", 4) != 0 || name[4] == '\0' || getter->IsStatic() || getter->ParamCount() != 0 ||
            getter->IsGenericDefinition() || Ignored(getter->Attributes()))
            continue;
        Class* type = getter->ReturnType()->GetClass();
        if (type == Tarvik::PrimitiveClass(TypeCode::Void) || getter->ReturnType()->IsByRef())
            continue;
        std::optional<std::string> key = ExplicitKey(getter->Attributes(), name + 4);
        if (!key && (optIn || !IsPublic(getter->Flags())))
            continue;
        const Tarvik::Method* setter = nullptr;
        std::string setterName = std::string("set_") + (name + 4);
        // The setter is paired by name and by exact type, taken by value; a set_ method for
        // another type is passed over, and the property then counts as read-only.
        for (Tarvik::Method* candidate : klass->Methods())
        {
            if (setterName == candidate->Name() && !candidate->IsStatic() && candidate->ParamCount() == 1 &&
                candidate->ParamType(0)->GetClass() == type && !candidate->ParamType(0)->IsByRef())
                setter = candidate;
        }
        Member m;
        m.key = key ? *key : std::string(name + 4);
        m.type = type;
        m.getter = getter;
        // A non-public setter serves only a member taken in explicitly.
        m.setter = setter != nullptr && (IsPublic(setter->Flags()) || key) ? setter : nullptr;
        m.readOnly = m.setter == nullptr;
        Add(contract, std::move(m));
    }
}

Contract BuildContract(Class* klass)
{
    Contract contract;
    bool optIn = ModeOf(klass) == MemberSerialization::OptIn;
    std::vector<Class*> chain;
    // The chain runs from the class up to, but without, System.Object. Walking it backwards lets
    // Add replace base members with derived ones and not the reverse.
    for (Class* c = klass; c != nullptr && c != Tarvik::Object::StaticClass(); c = c->GetParent())
        chain.push_back(c);
    // Base members first, as they are laid out.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        AddDeclaredMembers(contract, *it, optIn);
    contract.BuildIndex();
    // Escaped once here, after replacements are settled, so that writing a member copies ready
    // bytes.
    for (Member& m : contract.members)
        m.keyText = Quoted(m.key);
    contract.typeNameText = Quoted(TypeNameOf(klass));
    return contract;
}
} // namespace

const Contract& ContractOf(Class* klass)
{
    // Kept for the process, as the class records are.
    return KeptPerClass<Contract>(klass, [klass] { return new Contract(BuildContract(klass)); });
}

std::string TypeNameOf(Class* klass)
{
    return klass->GetType()->AssemblyQualifiedName();
}
} // namespace Zorva::Kits::json
