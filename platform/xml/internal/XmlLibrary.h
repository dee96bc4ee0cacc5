#pragma once
// Internal to platform/xml: one-time set-up of libxml2 and the capture of its errors.

#include <libxml/xmlerror.h>

#include <optional>
#include <string>

namespace wren::xml {

// Initialises libxml2 once per process (never cleaned up) and makes it refuse every
// network resource.
void EnsureXmlLibrary();

// One error reported by libxml2.
struct LibraryError {
    int domain = 0;
    int code = 0;
    int line = 0;
    int column = 0;
    std::string message;  // without the trailing line break
};

// While it lives, the calling thread's libxml2 errors are collected here instead of being
// printed. Keeps the first error (warnings are ignored).
class ErrorCapture {
public:
    ErrorCapture();
    ~ErrorCapture();
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    const std::optional<LibraryError>& First() const { return m_first; }
    // The structured handler libxml2 calls; ctx is the capture.
    static void OnError(void* ctx, xmlErrorPtr error);

private:
    std::optional<LibraryError> m_first;
    xmlStructuredErrorFunc m_oldStructured;
    void* m_oldStructuredContext;
    xmlGenericErrorFunc m_oldGeneric;
    void* m_oldGenericContext;
};

}  // namespace wren::xml
