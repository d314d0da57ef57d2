#pragma once
// How each type presents itself to the transfer passes: its stored type name and its transfer. A class or
// struct with members gives `static const char* GetTypeString()` and a member template
// `Transfer(TransferFunction&)`; scalars are basic data moved byte for byte; strings and sequences are
// arrays ("Array" with "size" and one described element "data"); maps are arrays of "pair".
//
//   struct Keyframe
//   {
//       static const char* GetTypeString() { return "Keyframe"; }
//       template <class TransferFunction> void Transfer(TransferFunction& transfer)
//       {
//           transfer.SetVersion(3);
//           transfer.Transfer(time, "time");
//           ...
//       }
//   };

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

template <class T, class Enable = void> struct SerializeTraits
{
    static const char* GetTypeString() { return T::GetTypeString(); }
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
    // Arrays of basic data move in one piece.
    static constexpr bool kIsBasicType = false;
    // Containers and compounds may hold object references; the remap pass visits them.
    static constexpr bool kMightContainPPtr = true;
};

template <class T> struct SerializeTraitsForBasicType
{
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data);
    }
    static constexpr bool kIsBasicType = true;
    static constexpr bool kMightContainPPtr = false;
};

#define ZORVA_BASIC_SERIALIZE_TYPE(Type, Name)                                                                         \
    template <> struct SerializeTraits<Type> : SerializeTraitsForBasicType<Type>                                       \
    {                                                                                                                  \
        static const char* GetTypeString() { return Name; }                                                            \
    };

ZORVA_BASIC_SERIALIZE_TYPE(bool, "bool")
ZORVA_BASIC_SERIALIZE_TYPE(char, "char")
ZORVA_BASIC_SERIALIZE_TYPE(uint8_t, "UInt8")
ZORVA_BASIC_SERIALIZE_TYPE(int8_t, "SInt8")
ZORVA_BASIC_SERIALIZE_TYPE(uint16_t, "UInt16")
ZORVA_BASIC_SERIALIZE_TYPE(int16_t, "SInt16")
ZORVA_BASIC_SERIALIZE_TYPE(int32_t, "int")
ZORVA_BASIC_SERIALIZE_TYPE(uint32_t, "unsigned int")
ZORVA_BASIC_SERIALIZE_TYPE(int64_t, "SInt64")
ZORVA_BASIC_SERIALIZE_TYPE(uint64_t, "UInt64")
ZORVA_BASIC_SERIALIZE_TYPE(float, "float")
ZORVA_BASIC_SERIALIZE_TYPE(double, "double")

// Sequences: the pass sees the container through these three operations.
template <class C> struct SerializeContainer
{
    typedef typename C::value_type Element;
    static size_t Size(const C& c) { return c.size(); }
    static void Resize(C& c, size_t n) { c.resize(n); }
    static Element* Data(C& c) { return c.data(); }
};
template <> struct SerializeContainer<core::string>
{
    typedef char Element;
    static size_t Size(const core::string& c) { return c.size(); }
    static void Resize(core::string& c, size_t n) { c.resize(n); }
    static char* Data(core::string& c) { return c.data_mutable(); }
};

template <> struct SerializeTraits<core::string>
{
    static const char* GetTypeString() { return "string"; }
    template <class TransferFunction> static void Transfer(core::string& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, MetaHideInEditor);
        transfer.Align();
    }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
};

template <class T, size_t A> struct SerializeTraits<dynamic_array<T, A>>
{
    static const char* GetTypeString() { return "vector"; }
    template <class TransferFunction> static void Transfer(dynamic_array<T, A>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = SerializeTraits<T>::kMightContainPPtr;
};

template <class T> struct SerializeTraits<std::vector<T>>
{
    static const char* GetTypeString() { return "vector"; }
    template <class TransferFunction> static void Transfer(std::vector<T>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = SerializeTraits<T>::kMightContainPPtr;
};
template <> struct SerializeContainer<std::vector<bool>>; // not contiguous: not serializable

template <class First, class Second> struct SerializeTraits<std::pair<First, Second>>
{
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> static void Transfer(std::pair<First, Second>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr =
        SerializeTraits<First>::kMightContainPPtr || SerializeTraits<Second>::kMightContainPPtr;
};

template <class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::map<Key, Value, Compare, Allocator>>
{
    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction>
    static void Transfer(std::map<Key, Value, Compare, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data);
    }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr =
        SerializeTraits<Key>::kMightContainPPtr || SerializeTraits<Value>::kMightContainPPtr;
};

// A multimap is stored as a map: one pair per value, in key order.
template <class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::multimap<Key, Value, Compare, Allocator>>
{
    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction>
    static void Transfer(std::multimap<Key, Value, Compare, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data);
    }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr =
        SerializeTraits<Key>::kMightContainPPtr || SerializeTraits<Value>::kMightContainPPtr;
};

// Where a large payload lies in a separate file.
struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    core::string path;

    static const char* GetTypeString() { return "StreamingInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
        transfer.Transfer(path, "path");
    }
};
