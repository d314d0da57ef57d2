/*
 * Builds, from one list of names, the table through which native web-request code reaches script
 * classes and methods. The list macro takes two row macros as parameters and is itself handed to
 * the table macro, so a new entry needs only a new row.
 */
#pragma once
// The table of the web-request module ("ZorvaEngine.ZorvaWebRequestModule.dll"). Requests create their asynchronous
// operation as a `ZorvaWebRequestAsyncOperation`; redirects call `WebRequestUtils.RedirectTo`.

#include "Runtime/Scripting/ModuleScriptingClasses.h"

// A CLASS row gives the table name, a flag, the namespace and the class; a METHOD row adds the
// method name. Rows are joined by trailing backslashes, so a line comment between them would
// swallow the rest.
#define ZORVA_ZORVA_WEB_REQUEST_SCRIPTING_CLASSES(CLASS, METHOD)                                                       \
    METHOD(certificateHandler_ValidateCertificateNative, true, "ZorvaEngine.Networking", "CertificateHandler",         \
           "ValidateCertificateNative")                                                                                \
    METHOD(downloadHandler_ReceiveData, false, "ZorvaEngine.Networking", "DownloadHandler", "ReceiveData")             \
    METHOD(downloadHandler_GetProgress, false, "ZorvaEngine.Networking", "DownloadHandler", "GetProgress")             \
    METHOD(downloadHandler_CompleteContent, false, "ZorvaEngine.Networking", "DownloadHandler", "CompleteContent")     \
    METHOD(downloadHandler_ReceiveContentLengthHeader, false, "ZorvaEngine.Networking", "DownloadHandler",             \
           "ReceiveContentLengthHeader")                                                                               \
    CLASS(zorvaWebRequestAsyncOperation, false, "ZorvaEngine.Networking", "ZorvaWebRequestAsyncOperation")             \
    METHOD(webRequestUtils_RedirectTo, true, "ZorvaEngineInternal", "WebRequestUtils", "RedirectTo")

// Passing itself as the template argument gives this table a base type separate from those of
// other modules.
struct ZorvaWebRequestScriptingClasses : ModuleScriptingClasses<ZorvaWebRequestScriptingClasses>
{
    ZORVA_MODULE_SCRIPTING_TABLE(ZORVA_ZORVA_WEB_REQUEST_SCRIPTING_CLASSES, "ZorvaEngine.ZorvaWebRequestModule.dll",
                                 "artifacts/iOS/codegenerator/ZorvaWebRequestScriptingClasses")
};
