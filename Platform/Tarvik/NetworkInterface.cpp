/*
 * Lists the machine's network interfaces for script code, each with its kind and its IPv4 and IPv6
 * addresses as text. The system's list may name an interface several times, typically once per
 * address, so entries are merged by name while it is walked. The kind comes from the entry's flags
 * and from sysfs, read once when a name first appears. The registrations at the end expose both
 * classes and the listing method to scripts.
 */
#include "Tarvik/NetworkInterface.h"

#include "Tarvik/Registration.h"

#include <arpa/inet.h>
#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace Tarvik
{
namespace
{
// Wireless devices have a "wireless" folder in sysfs; others are told apart by their hardware type
// (1: Ethernet).
int32_t KindOf(const std::string& name, unsigned flags)
{
    if ((flags & IFF_LOOPBACK) != 0)
        return NetworkInterface::kLoopback;
    const std::string folder = "/sys/class/net/" + name;
    struct stat info;
    // Must come before the type test: Wi-Fi devices usually report hardware type 1 too and would
    // pass as Ethernet.
    if (::stat((folder + "/wireless").c_str(), &info) == 0)
        return NetworkInterface::kWireless80211;
    std::ifstream type(folder + "/type");
    int hardware = 0;
    // A type file that is absent or unreadable fails the extraction, so the result is kUnknown.
    if (type >> hardware && hardware == 1)
        return NetworkInterface::kEthernet;
    return NetworkInterface::kUnknown;
}
} // namespace

Array<NetworkInterface*>* NetworkInterface::GetAllNetworkInterfaces()
{
    // The interfaces live in a collector list: the names beside them are plain memory.
    auto* found = New<List<NetworkInterface*>>();
    // names[i] belongs to (*found)[i], so both must grow together.
    std::vector<std::string> names;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0)
    {
        for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
        {
            if (entry->ifa_name == nullptr)
                continue;
            const std::string name = entry->ifa_name;
            // For entries lo, eth0, lo the third stops at index 0 and adds its address to the
            // first object; index == names.size() means a new name.
            size_t index = 0;
            while (index < names.size() && names[index] != name)
                ++index;
            if (index == names.size())
            {
                auto* created = New<NetworkInterface>();
                created->Name = String::New(name);
                created->NetworkInterfaceType = KindOf(name, entry->ifa_flags);
                names.push_back(name);
                found->Add(created);
            }
            // Tested after the interface is created, so one without an address is still listed.
            if (entry->ifa_addr == nullptr)
                continue;
            // Sized for the longest IPv6 text, which also covers IPv4.
            char text[INET6_ADDRSTRLEN] = {};
            if (entry->ifa_addr->sa_family == AF_INET &&
                ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text))
                (*found)[static_cast<int32_t>(index)]->UnicastAddresses->Add(
                    New<UnicastAddress>(UnicastAddress::kInterNetwork, String::New(text)));
            else if (entry->ifa_addr->sa_family == AF_INET6 &&
                     ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(entry->ifa_addr)->sin6_addr, text,
                                 sizeof text))
                (*found)[static_cast<int32_t>(index)]->UnicastAddresses->Add(
                    New<UnicastAddress>(UnicastAddress::kInterNetworkV6, String::New(text)));
        }
        ::freeifaddrs(list);
    }
    // When getifaddrs fails, the list is empty and the caller gets an array of length 0, not null.
    auto* result = Array<NetworkInterface*>::New(found->Count());
    for (int32_t i = 0; i < found->Count(); ++i)
        (*result)[i] = (*found)[i];
    return result;
}
} // namespace Tarvik

TARVIK_REGISTER(Tarvik::UnicastAddress, "System.dll", "System.Net.NetworkInformation", "UnicastIPAddressInformation")
{
    r.Field("AddressFamily", &Tarvik::UnicastAddress::AddressFamily);
    r.Field("Address", &Tarvik::UnicastAddress::Address);
}
TARVIK_REGISTER(Tarvik::NetworkInterface, "System.dll", "System.Net.NetworkInformation", "NetworkInterface")
{
    r.Field("Name", &Tarvik::NetworkInterface::Name);
    r.Field("NetworkInterfaceType", &Tarvik::NetworkInterface::NetworkInterfaceType);
    r.Field("UnicastAddresses", &Tarvik::NetworkInterface::UnicastAddresses);
    r.Method("GetAllNetworkInterfaces", &Tarvik::NetworkInterface::GetAllNetworkInterfaces);
}
