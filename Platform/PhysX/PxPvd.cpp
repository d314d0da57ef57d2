// Transports that remember what they were made for and never connect.

#include "PhysX/PxKitObjects.h"
#include "PhysX/PxPvd.h"

namespace physx
{
namespace kit
{
namespace
{
// Both factories below allocate this with New and return it as a bare PxPvdTransport pointer that
// the caller ends through release; only m_Kind tells a socket transport from a file one.
class Transport final : public PxPvdTransport
{
public:
    explicit Transport(PxPvdTransportKind::Enum kind) : m_Kind(kind) {}
    bool connect() override { return false; }
    void disconnect() override {}
    bool isConnected() override { return false; }
    PxPvdTransportKind::Enum getKind() const override { return m_Kind; }
    // Matches the New in the factories, so an instance made any other way must not be released,
    // and the pointer is dead afterwards.
    void release() override { Delete(this); }

private:
    PxPvdTransportKind::Enum m_Kind;
};
} // namespace
} // namespace kit

PxPvdTransport* PxDefaultPvdSocketTransportCreate(const char* host, int port, unsigned int timeoutInMilliseconds)
{
    (void)host;
    (void)port;
    (void)timeoutInMilliseconds;
    return kit::New<kit::Transport>(PxPvdTransportKind::eSOCKET);
}

PxPvdTransport* PxDefaultPvdFileTransportCreate(const char* name)
{
    (void)name;
    return kit::New<kit::Transport>(PxPvdTransportKind::eFILE);
}

PxPvd* PxCreatePvd(PxFoundation& foundation)
{
    (void)foundation;
    // Callers must test for null before calling connect on the result.
    return nullptr;
}

} // namespace physx
