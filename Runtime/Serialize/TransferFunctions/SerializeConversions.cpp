#include "Runtime/Serialize/TransferFunctions/SerializeConversions.h"

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cstring>
#include <map>
#include <type_traits>
#include <utility>

namespace
{
struct PairLess
{
    bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const
    {
        const int stored = strcmp(a.first, b.first);
        return stored != 0 ? stored < 0 : strcmp(a.second, b.second) < 0;
    }
};
typedef std::pair<const char*, const char*> ConversionKey;
typedef std::map<ConversionKey, ConversionFunction, PairLess,
                 stl_allocator<std::pair<const ConversionKey, ConversionFunction>, kMemSerializationId>>
    ConversionMap;

// Written during start-up and class initialisation only; read without locks afterwards.
RuntimeStatic<ConversionMap> s_Conversions(kMemSerialization, alignof(ConversionMap), "Serialization", "Conversions");
ConversionMap& Conversions()
{
    return *s_Conversions.Get();
}
bool s_BasicConversionsRegistered = false;

template <class Stored, class Requested> bool ConvertInteger(void* data, SafeBinaryRead& transfer)
{
    // A stored bool is read as its byte: any value may be stored.
    typedef std::conditional_t<std::is_same_v<Stored, bool>, uint8_t, Stored> Raw;
    Raw value;
    transfer.ReadStoredValue(value);
    if constexpr (std::is_same_v<Requested, bool>)
    {
        // A stored bool keeps its byte as stored; any other value becomes 1 or 0.
        const uint8_t byte = std::is_same_v<Stored, bool> ? (uint8_t)value : (uint8_t)(value != 0);
        memcpy(data, &byte, 1);
    }
    else
    {
        const Requested result = (Requested)value;
        memcpy(data, &result, sizeof(Requested));
    }
    return true;
}

template <class Stored, class Requested> bool ConvertFloat(void* data, SafeBinaryRead& transfer)
{
    Stored value;
    transfer.ReadStoredValue(value);
    const Requested result = (Requested)value;
    memcpy(data, &result, sizeof(Requested));
    return true;
}

template <class Stored, Stored None> bool ConvertClassID(void* data, SafeBinaryRead& transfer)
{
    Stored value;
    transfer.ReadStoredValue(value);
    // An ID no class here carries gets the registry's placeholder record, so the stored ID survives.
    const RuntimeType* type = nullptr;
    if (value != None && TypeManager::HasInstance())
        type = FindTypeByPersistentID((int32_t)value);
    memcpy(data, &type, sizeof(type));
    return true;
}

template <class Stored> void RegisterRow(const char* stored)
{
    RegisterConversion(stored, "UInt64", &ConvertInteger<Stored, uint64_t>);
    RegisterConversion(stored, "SInt64", &ConvertInteger<Stored, int64_t>);
    RegisterConversion(stored, "int", &ConvertInteger<Stored, int32_t>);
    RegisterConversion(stored, "unsigned int", &ConvertInteger<Stored, uint32_t>);
    RegisterConversion(stored, "UInt16", &ConvertInteger<Stored, uint16_t>);
    RegisterConversion(stored, "SInt16", &ConvertInteger<Stored, int16_t>);
    RegisterConversion(stored, "UInt8", &ConvertInteger<Stored, uint8_t>);
    RegisterConversion(stored, "SInt8", &ConvertInteger<Stored, int8_t>);
    RegisterConversion(stored, "bool", &ConvertInteger<Stored, bool>);
}
} // namespace

void RegisterConversion(const char* storedType, const char* requestedType, ConversionFunction converter)
{
    Conversions()[ConversionKey(storedType, requestedType)] = converter;
}

void RegisterBasicConversions()
{
    if (s_BasicConversionsRegistered)
        return;
    s_BasicConversionsRegistered = true;
    RegisterRow<uint64_t>("UInt64");
    RegisterRow<int32_t>("int");
    RegisterRow<uint32_t>("unsigned int");
    RegisterRow<uint16_t>("UInt16");
    RegisterRow<int16_t>("SInt16");
    RegisterRow<uint8_t>("UInt8");
    RegisterRow<int8_t>("SInt8");
    RegisterRow<bool>("bool");
    RegisterConversion("float", "double", &ConvertFloat<float, double>);
    RegisterConversion("double", "float", &ConvertFloat<double, float>);
    RegisterConversion("int", "float", &ConvertFloat<int32_t, float>);
    RegisterConversion("SInt16", "Type*", &ConvertClassID<int16_t, -1>);
    RegisterConversion("UInt16", "Type*", &ConvertClassID<uint16_t, 65535>);
    RegisterConversion("int", "Type*", &ConvertClassID<int32_t, -1>);
    RegisterConversion("unsigned int", "Type*", &ConvertClassID<uint32_t, 4294967295u>);
}

void ClearConversions()
{
    Conversions().clear();
}

ConversionFunction FindConverter(const char* storedType, const char* requestedType)
{
    const ConversionMap& map = Conversions();
    auto found = map.find(ConversionKey(storedType, requestedType));
    return found != map.end() ? found->second : nullptr;
}
