// System.Net.NetworkInformation.NetworkInterface, as far as script code uses it: the device's interfaces in
// the order the system lists them, each with its kind and its unicast addresses as text.
#pragma once

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Tarvik
{
// One unicast address of an interface.
class UnicastAddress final : public Object
{
    TARVIK_CLASS(UnicastAddress, Object)

public:
    // System.Net.Sockets.AddressFamily values.
    static constexpr int32_t kInterNetwork = 2;
    static constexpr int32_t kInterNetworkV6 = 23;

    UnicastAddress() = default;
    UnicastAddress(int32_t family, String* address) : AddressFamily(family), Address(address) {}

    int32_t AddressFamily = 0;
    // "192.168.1.2", "fe80::1".
    String* Address = nullptr;
};

class NetworkInterface final : public Object
{
    TARVIK_CLASS(NetworkInterface, Object)

public:
    // System.Net.NetworkInformation.NetworkInterfaceType values.
    static constexpr int32_t kUnknown = 1;
    static constexpr int32_t kEthernet = 6;
    static constexpr int32_t kLoopback = 24;
    static constexpr int32_t kWireless80211 = 71;

    NetworkInterface() : UnicastAddresses(New<List<UnicastAddress*>>()) {}

    // The system's interfaces (getifaddrs); an empty array when it gives none.
    static Array<NetworkInterface*>* GetAllNetworkInterfaces();

    String* Name = nullptr;
    int32_t NetworkInterfaceType = kUnknown;
    List<UnicastAddress*>* UnicastAddresses = nullptr;
};
} // namespace Tarvik
