#pragma once
// The shell's side of engine web requests: one URL session and delegate per request on the shared web
// operation queue, every session callback turned into a call on the request's transport.

#include "iOS/URLSession.h"

#include <cstdint>
#include <memory>

class TransportiPhone;

using WebRequestSession = std::shared_ptr<ios::URLSession>;

// The caller owns the answer until ZorvaDestroyWebRequestSession.
WebRequestSession* ZorvaCreateWebRequestSession(TransportiPhone* transport, const char* method,
    const ios::HTTPHeaderFields& headers, const char* url);
// A time-out above 0 limits the whole task (it then fails as timed out); 0 or -1: none. The transport checks the
// time on every callback as well, but a server that accepts and stays silent calls nothing back.
void ZorvaStartWebRequestTask(WebRequestSession* session, int32_t hasUploadBody, int timeoutSeconds,
    bool wantCertificateCallback);
void ZorvaCancelWebRequestTask(WebRequestSession* session);
// After this call nothing reaches the transport any more, even while the task's cancellation is still
// being reported on the queue.
void ZorvaDestroyWebRequestSession(WebRequestSession* session);

// The queue every session's callbacks run on (made on first use, kept for the life of the process).
ios::OperationQueue& ZorvaWebOperationQueue();
