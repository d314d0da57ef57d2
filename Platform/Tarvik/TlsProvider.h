#pragma once
// The runtime keeps the engine's TLS operation table for the class library's TLS streams; the library reads
// it by position. Null until the engine's TLS module hands it over.

namespace Tarvik
{
void RegisterTlsInterface(const void* table);
const void* GetRegisteredTlsInterface();
} // namespace Tarvik
