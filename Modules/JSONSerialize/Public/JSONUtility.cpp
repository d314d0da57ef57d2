/*
 * Turns script objects into JSON text and back for the script-facing calls at the end. Writing
 * runs a JSONWrite over the object and returns its output. Reading copies the text into a mutable
 * buffer, has CreateReader parse and check it, and lets the reader fill the given or a new object.
 * Failures travel as error text, then as an exception object, and are raised only in the outermost
 * calls.
 */
#include "Modules/JSONSerialize/Public/JSONUtility.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

#include <cstdio>

namespace
{
const char* ParseErrorText(int code)
{
    static const char* const kTexts[] = {"The document is empty.",
                                         "The document root must not follow by other values.",
                                         "Invalid value.",
                                         "Missing a name for object member.",
                                         "Missing a colon after a name of object member.",
                                         "Missing a comma or '}' after an object member.",
                                         "Missing a comma or ']' after an array element.",
                                         "Incorrect hex digit after \\u escape in string.",
                                         "The surrogate pair in string is invalid.",
                                         "Invalid escape character in string.",
                                         "Missing a closing quotation mark in string.",
                                         "Invalid encoding in string.",
                                         "Number too big to be stored in double.",
                                         "Miss fraction part in number.",
                                         "Miss exponent in number.",
                                         "Terminate parsing due to Handler error.",
                                         "Unspecific syntax error."};
    // Codes start at 1 and the table at 0, so code 3 gives kTexts[2], "Invalid value."; code 0
    // means no error and is not looked up by CreateReader.
    return code >= 1 && code <= 17 ? kTexts[code - 1] : "Unknown error.";
}
} // namespace

namespace JSONUtility
{
core::string ObjectToJSON(ScriptingObjectPtr object, bool prettyPrint)
{
    core::string text(kMemTempAlloc);
    if (object == nullptr)
        return text;
    // The pass is flagged as an in-memory copy, as CreateReader flags its own.
    JSONWrite write(TransferCopyInMemory);
    write.TransferManagedObject(object, ScriptingObjectGetClass(object));
    write.OutputToString(text, prettyPrint);
    return text;
}

JSONRead* CreateReader(char* text, core::string& errorText, TransferInstructionFlags options)
{
    JSONRead* reader = ZORVA_NEW(JSONRead, kMemTempAlloc)(text, options | TransferCopyInMemory, kMemTempAlloc, true);
    // A reader that failed to parse must not be used further, so it is freed here and the caller
    // gets null. The message is copied into errorText first and does not depend on the reader.
    if (const int code = reader->GetParseErrorCode())
    {
        char message[256];
        std::snprintf(message, sizeof(message), "JSON parse error: %s", ParseErrorText(code));
        errorText = message;
        DestroyReader(reader);
        return nullptr;
    }
    // Text such as [1, 2] or 5 parses without error but has no members to look fields up in.
    if (!reader->IsRootObject())
    {
        errorText = "JSON must represent an object type.";
        DestroyReader(reader);
        return nullptr;
    }
    return reader;
}

void DestroyReader(JSONRead* reader)
{
    // Frees with the same memory label CreateReader allocated with; the two have to stay in step.
    if (reader != nullptr)
        ZORVA_DELETE(reader, kMemTempAlloc);
}

ScriptingObjectPtr JSONToObject(const char* text, ScriptingObjectPtr objectToOverwrite, ScriptingClassPtr klass,
                                ScriptingExceptionPtr& error)
{
    error = nullptr;
    // The reader parses in place and changes its input, so it gets a copy of the caller's text.
    // The copy is declared before the reader is made and outlives it. A null text becomes an empty
    // one.
    core::string buffer(text != nullptr ? text : "", kMemTempAlloc);
    core::string errorText(kMemTempAlloc);
    ScriptingObjectPtr result = nullptr;
    if (JSONRead* reader = CreateReader(buffer.data_mutable(), errorText, kNoTransferInstructionFlags))
    {
        // Parsed before anything is created: a text that fails leaves no new object behind.
        result = objectToOverwrite;
        // An existing object's own class replaces the klass argument, so the fields read are those
        // of the object's actual type. Without an object, a new one is made from klass, and the
        // result stays null if that is not possible.
        if (result != nullptr)
            klass = ScriptingObjectGetClass(result);
        else if (klass != nullptr)
            result = NewObjectConstructedLogged(klass);
        if (result != nullptr)
            reader->TransferManagedObject(result, klass);
        DestroyReader(reader);
    }
    // CreateReader sets this text when it returns null, so the block above was skipped and
    // objectToOverwrite is unchanged.
    if (!errorText.empty())
    {
        error = CreateArgumentException("%s", errorText.c_str());
        return nullptr;
    }
    return result;
}
} // namespace JSONUtility

// The script values are only read before anything that must be freed is made, and every engine string of
// the calls has ended before the error is raised.
ScriptingStringPtr JsonUtility_CUSTOM_ToJsonInternal(ScriptingObjectPtr obj, bool prettyPrint)
{
    if (obj == nullptr)
        RaiseScriptingException(CreateArgumentNullException("obj"));
    ScriptingStringPtr result;
    {
        // The inner scope ends the native string's life once the script string has its contents.
        const core::string text = JSONUtility::ObjectToJSON(obj, prettyPrint);
        result = ScriptingStringNewLen(text.c_str(), text.size());
    }
    return result;
}

ScriptingObjectPtr JsonUtility_CUSTOM_FromJsonInternal(ScriptingStringPtr json, ScriptingObjectPtr objectToOverwrite,
                                                       ScriptingObjectPtr type)
{
    // The type may be null when an object is given, since JSONToObject then takes the class from
    // the object.
    ScriptingClassPtr klass = type != nullptr ? ScriptingClassFromSystemType(type) : nullptr;
    // Nothing to create from: refused rather than made from no class.
    if (objectToOverwrite == nullptr && klass == nullptr)
        RaiseScriptingException(CreateArgumentNullException("type"));
    ScriptingExceptionPtr error = nullptr;
    ScriptingObjectPtr result;
    {
        const core::string text = ScriptingStringToUtf8(json);
        result = JSONUtility::JSONToObject(text.c_str(), objectToOverwrite, klass, error);
    }
    // Raised outside the scope above, so the UTF-8 copy of the text has already been freed.
    if (error != nullptr)
        RaiseScriptingException(error);
    return result;
}
