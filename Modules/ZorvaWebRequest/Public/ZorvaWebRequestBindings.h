/*
 * Declares one function type for each script call, plus the function that registers them. The
 * registration macro forms these names by joining class, member and "_Function", so a typedef must
 * keep that exact spelling and must agree with the signature of the body it describes. Only the
 * register function is meant to be called from elsewhere; the bodies themselves have internal
 * linkage.
 */
#pragma once
// Native ends of the web request module's internal calls ("ZorvaEngine.Networking."). Script objects keep
// their native object's address in their first field; a null object or address raises
// System.ArgumentNullException ("_zorva_self"). Setters answer their code and never throw.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// Forward declarations are enough, since the signatures below handle these classes only by
// pointer.
class DownloadHandler;
class UploadHandler;
class ZorvaWebRequest;

typedef void CertificateHandler_Release_Function(ScriptingObjectPtr self);
typedef void DownloadHandler_Release_Function(ScriptingObjectPtr self);
typedef ScriptingStringPtr DownloadHandler_GetContentType_Function(ScriptingObjectPtr self);
// Differs from the others on a null native address: it raises a null reference exception with a
// message of its own.
typedef ScriptingArrayPtr DownloadHandler_InternalGetByteArray_Function(ScriptingObjectPtr handler);
// The three create calls return the native address itself; the object stays alive until the
// matching Release call gives up that reference.
typedef DownloadHandler* DownloadHandlerBuffer_Create_Function(ScriptingObjectPtr object);
// Null when the code has no text, as for 0; an unknown HTTP status gets a placeholder text
// instead.
typedef ScriptingStringPtr ZorvaWebRequest_GetWebErrorString_Function(int32_t error);
typedef ScriptingStringPtr ZorvaWebRequest_GetHTTPStatusString_Function(int64_t status);
typedef ZorvaWebRequest* ZorvaWebRequest_Create_Function();
typedef void ZorvaWebRequest_Release_Function(ScriptingObjectPtr self);
// Besides the check on self, the request can raise an exception of its own here.
typedef ScriptingObjectPtr ZorvaWebRequest_BeginWebRequest_Function(ScriptingObjectPtr self);
typedef void ZorvaWebRequest_Abort_Function(ScriptingObjectPtr self);
typedef int32_t ZorvaWebRequest_SetMethod_Function(ScriptingObjectPtr self, int32_t method);
typedef int32_t ZorvaWebRequest_SetCustomMethod_Function(ScriptingObjectPtr self, ScriptingStringPtr method);
typedef int32_t ZorvaWebRequest_GetError_Function(ScriptingObjectPtr self);
typedef ScriptingStringPtr ZorvaWebRequest_GetUrl_Function(ScriptingObjectPtr self);
typedef int32_t ZorvaWebRequest_SetUrl_Function(ScriptingObjectPtr self, ScriptingStringPtr url);
typedef int64_t ZorvaWebRequest_get_responseCode_Function(ScriptingObjectPtr self);
typedef bool ZorvaWebRequest_IsExecuting_Function(ScriptingObjectPtr self);
typedef bool ZorvaWebRequest_get_isModifiable_Function(ScriptingObjectPtr self);
typedef bool ZorvaWebRequest_get_isDone_Function(ScriptingObjectPtr self);
typedef bool ZorvaWebRequest_get_isNetworkError_Function(ScriptingObjectPtr self);
typedef bool ZorvaWebRequest_get_isHttpError_Function(ScriptingObjectPtr self);
typedef float ZorvaWebRequest_GetDownloadProgress_Function(ScriptingObjectPtr self);
typedef int32_t ZorvaWebRequest_SetChunked_Function(ScriptingObjectPtr self, bool chunked);
// Milliseconds, unsigned, so a negative script value cannot be expressed.
typedef int32_t ZorvaWebRequest_SetTimeoutMsec_Function(ScriptingObjectPtr self, uint64_t timeoutMs);
typedef int32_t ZorvaWebRequest_InternalSetRequestHeader_Function(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                                  ScriptingStringPtr value);
// A handler that has lost its native address arrives as null and raises nothing.
typedef int32_t ZorvaWebRequest_SetUploadHandler_Function(ScriptingObjectPtr self, ScriptingObjectPtr handler);
typedef int32_t ZorvaWebRequest_SetDownloadHandler_Function(ScriptingObjectPtr self, ScriptingObjectPtr handler);
typedef void UploadHandler_Release_Function(ScriptingObjectPtr self);
typedef UploadHandler* UploadHandlerRaw_Create_Function(ScriptingObjectPtr object, ScriptingArrayPtr data);
typedef void UploadHandlerRaw_InternalSetContentType_Function(ScriptingObjectPtr self, ScriptingStringPtr type);

// Enters the module's 31 calls with the internal-call registry.
void RegisterZorvaWebRequestInternalCalls();
