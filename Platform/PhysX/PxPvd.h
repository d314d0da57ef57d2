#pragma once
// The kit's visual-debugger objects. This build has no visual debugger: PxCreatePvd answers null, and the
// transports are made and released but never open a socket or a file, so nothing leaves the player.

#include "PhysX/PxFoundation.h"

namespace physx
{
struct PxPvdTransportKind
{
    enum Enum
    {
        eSOCKET,
        eFILE
    };
};

class PxPvdTransport
{
public:
    virtual ~PxPvdTransport() {}
    // Always false here: there is no connection to make.
    virtual bool connect() = 0;
    virtual void disconnect() = 0;
    virtual bool isConnected() = 0;
    virtual PxPvdTransportKind::Enum getKind() const = 0;
    virtual void release() = 0;
};

PxPvdTransport* PxDefaultPvdSocketTransportCreate(const char* host, int port, unsigned int timeoutInMilliseconds);
PxPvdTransport* PxDefaultPvdFileTransportCreate(const char* name);

struct PxPvdInstrumentationFlag
{
    enum Enum
    {
        eDEBUG = 1,
        ePROFILE = 2,
        eMEMORY = 4,
        eALL = 7
    };
};

class PxPvd
{
public:
    virtual ~PxPvd() {}
    virtual bool connect(PxPvdTransport& transport, PxU32 instrumentationFlags) = 0;
    virtual void disconnect() = 0;
    virtual bool isConnected() = 0;
    virtual void release() = 0;
};

// Null in this build.
PxPvd* PxCreatePvd(PxFoundation& foundation);

} // namespace physx
