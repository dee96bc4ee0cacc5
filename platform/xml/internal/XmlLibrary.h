#pragma once
// Internal to platform/xml: one-time set-up of libxml2 and the capture of its errors.

#include <libxml/xmlerror.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

// Where a start tag begins (1-based line and column, in characters of the document's encoding).
struct TagPosition {
    long line = 0;
    long column = 0;
};

// The first start tag of a document's bytes that holds more than `limit` attributes (namespace
// declarations counted), found in one pass over the text before the parser sees it: libxml2
// compares each attribute of an element with every other one, so an element with 100,000 of them
// costs minutes. Reads UTF-16 (by its byte-order mark or its first "<") and the encodings that keep
// ASCII as it is; comments, CDATA sections, processing instructions, declarations and quoted values
// are skipped. nullopt when no element has more.
std::optional<TagPosition> FindCrowdedStartTag(std::string_view bytes, std::size_t limit);

}  // namespace wren::xml
