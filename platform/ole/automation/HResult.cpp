/*
 * Turns result codes into text: a fixed-width hex form and, for the codes HResult.h names, a fixed
 * English sentence. OleException combines both into its message.
 */
#include "ole/automation/HResult.h"

#include <cstdio>

namespace ole {

std::string HexCode(HRESULT hr) {
    char text[16];
    // The cast to unsigned keeps failure codes from printing with a sign: DISP_E_UNKNOWNNAME gives
    // "0x80020006". That is ten characters plus the terminator, well within the buffer.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

// Every text is a string literal, so the returned view stays valid for the whole program.
std::string_view StandardText(HRESULT hr) {
    switch (hr) {
        case S_OK:
            return "The operation completed successfully.";
        case E_NOTIMPL:
            return "Not implemented.";
        case E_NOINTERFACE:
            return "No such interface supported.";
        case E_POINTER:
            return "The reference is empty.";
        case E_FAIL:
            return "Unspecified error.";
        case E_INVALIDARG:
            return "The parameter is incorrect.";
        case DISP_E_MEMBERNOTFOUND:
            return "Member not found.";
        case DISP_E_PARAMNOTFOUND:
            return "Parameter not found.";
        case DISP_E_TYPEMISMATCH:
            return "Type mismatch.";
        case DISP_E_UNKNOWNNAME:
            return "Unknown name.";
        case DISP_E_EXCEPTION:
            return "Exception occurred.";
        case DISP_E_OVERFLOW:
            return "Out of present range.";
        case DISP_E_BADINDEX:
            return "Invalid index.";
        case DISP_E_BADPARAMCOUNT:
            return "Invalid number of parameters.";
        case RPC_E_CALL_REJECTED:
            return "Call was rejected by callee.";
        case RPC_E_DISCONNECTED:
            return "The object invoked has disconnected from its clients.";
        case REGDB_E_CLASSNOTREG:
            return "Class not registered.";
        case MK_E_UNAVAILABLE:
            return "Operation unavailable.";
        case CO_E_CLASSSTRING:
            return "Invalid class string.";
        case CO_E_SERVER_EXEC_FAILURE:
            return "Server execution failed.";
        case E_OBJECT_DELETED:
            return "Object has been deleted.";
        // Any code without its own case, success codes other than S_OK included, gets the same
        // text as E_FAIL.
        default:
            return "Unspecified error.";
    }
}

}  // namespace ole
