/*
 * Finds a start tag with too many attributes in the raw bytes of a document, sets up libxml2, and
 * records the first error libxml2 reports. The scan works without the parser: CodeUnits presents
 * the bytes as numbered units, and FindCrowdedStartTag steps over them from one piece of markup to
 * the next. Apart from that, EnsureXmlLibrary does the setup once per process, and an ErrorCapture
 * points the libxml2 error handlers at itself until its destructor puts the former ones back.
 */
#include "platform/xml/internal/XmlLibrary.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlIO.h>

#include <mutex>
#include <string_view>

namespace wren::xml {

namespace {

void IgnoreGenericError(void*, const char*, ...) {}

// The code units of a document's bytes: single bytes, or UTF-16 of either byte order.
class CodeUnits {
public:
    explicit CodeUnits(std::string_view bytes) : m_bytes(bytes)
    {
        // Positions past the end read as 0x100, which no byte equals, so the tests below need no
        // length checks and empty input is treated as single bytes.
        const auto at = [&](std::size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100; };
        if (at(0) == 0xFF && at(1) == 0xFE) {
            m_width = 2;
            m_start = 2;
        } else if (at(0) == 0xFE && at(1) == 0xFF) {
            m_width = 2;
            m_start = 2;
            m_bigEndian = true;
        } else if (at(0) == '<' && at(1) == 0) {
            // Without a byte order mark, a zero byte beside the first '<' gives the width and
            // order: 3C 00 is little-endian, 00 3C big-endian.
            m_width = 2;
        } else if (at(0) == 0 && at(1) == '<') {
            m_width = 2;
            m_bigEndian = true;
        }
        // The division drops an odd last byte, so operator[] stays within the bytes for an index
        // below size(): 7 bytes with a mark give (7 - 2) / 2 = 2 units.
        m_size = (bytes.size() - m_start) / m_width;
    }
    std::size_t size() const { return m_size; }
    unsigned operator[](std::size_t i) const
    {
        const std::size_t at = m_start + i * m_width;
        const auto byte = [&](std::size_t k) {
            return static_cast<unsigned>(static_cast<unsigned char>(m_bytes[at + k]));
        };
        if (m_width == 1) return byte(0);
        return m_bigEndian ? (byte(0) << 8) | byte(1) : byte(0) | (byte(1) << 8);
    }
    bool StartsWith(std::size_t at, std::string_view text) const
    {
        if (at + text.size() > m_size) return false;
        for (std::size_t k = 0; k < text.size(); ++k) {
            if ((*this)[at + k] != static_cast<unsigned char>(text[k])) return false;
        }
        return true;
    }
    // The index just after the first `end` at or after `at`; size() when there is none.
    std::size_t SkipPast(std::size_t at, std::string_view end) const
    {
        for (; at < m_size; ++at) {
            // The cheap test of one unit comes first; `end` must not be empty, as end[0] is read.
            if ((*this)[at] == static_cast<unsigned char>(end[0]) && StartsWith(at, end)) return at + end.size();
        }
        return m_size;
    }

private:
    std::string_view m_bytes;
    std::size_t m_start = 0;
    std::size_t m_width = 1;
    bool m_bigEndian = false;
    std::size_t m_size = 0;
};

bool IsQuote(unsigned unit) { return unit == '"' || unit == '\''; }

// The index after a declaration (DOCTYPE and the like) whose "<!" ends before `at`: its internal
// subset in brackets, quoted texts and comments skipped.
std::size_t SkipDeclaration(const CodeUnits& text, std::size_t at)
{
    std::size_t depth = 0;
    unsigned quote = 0;
    for (; at < text.size(); ++at) {
        const unsigned unit = text[at];
        if (quote != 0) {
            if (unit == quote) quote = 0;
        } else if (IsQuote(unit)) {
            quote = unit;
        } else if (unit == '[') {
            ++depth;
        } else if (unit == ']') {
            if (depth > 0) --depth;
        } else if (unit == '<' && text.StartsWith(at, "<!--")) {
            // One is taken off because the loop adds it again. Quotes and brackets inside the
            // comment leave the state as it was.
            at = text.SkipPast(at + 4, "-->") - 1;
        } else if (unit == '>' && depth == 0) {
            // At a depth above 0 a '>' closes an inner declaration, such as an ENTITY in the
            // internal subset, and the scan goes on to the one after the closing bracket.
            return at + 1;
        }
    }
    return text.size();
}

TagPosition PositionOf(const CodeUnits& text, std::size_t tag)
{
    TagPosition position{1, 1};
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < tag; ++i) {
        if (text[i] == '\n') {
            ++position.line;
            lineStart = i + 1;
        }
    }
    position.column = static_cast<long>(tag - lineStart) + 1;
    return position;
}

}  // namespace

std::optional<TagPosition> FindCrowdedStartTag(std::string_view bytes, std::size_t limit)
{
    const CodeUnits text(bytes);
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '<') {
            ++at;
            continue;
        }
        if (text.StartsWith(at, "<!--")) {
            at = text.SkipPast(at + 4, "-->");
        } else if (text.StartsWith(at, "<![CDATA[")) {
            at = text.SkipPast(at + 9, "]]>");
        } else if (text.StartsWith(at, "<?")) {
            at = text.SkipPast(at + 2, "?>");
        } else if (text.StartsWith(at, "<!")) {
            at = SkipDeclaration(text, at + 2);
        } else if (text.StartsWith(at, "</")) {
            at = text.SkipPast(at + 2, ">");
        } else {
            // A start tag: each attribute has one "=" outside the quoted values.
            const std::size_t tag = at++;
            std::size_t attributes = 0;
            unsigned quote = 0;
            for (; at < text.size(); ++at) {
                const unsigned unit = text[at];
                if (quote != 0) {
                    if (unit == quote) quote = 0;
                } else if (IsQuote(unit)) {
                    quote = unit;
                } else if (unit == '=') {
                    // Exactly `limit` attributes pass. With a limit of 2, the third "=" ends the
                    // scan and gives the position of the tag's '<'.
                    if (++attributes > limit) return PositionOf(text, tag);
                } else if (unit == '>') {
                    ++at;
                    break;
                } else if (unit == '<') {
                    break;  // not well-formed: the parser tells
                }
            }
        }
    }
    return std::nullopt;
}

void EnsureXmlLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        // Documents never reach out: no network resource is ever read.
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
    });
}

ErrorCapture::ErrorCapture()
    : m_oldStructured(xmlStructuredError),
      m_oldStructuredContext(xmlStructuredErrorContext),
      m_oldGeneric(xmlGenericError),
      m_oldGenericContext(xmlGenericErrorContext)
{
    xmlSetStructuredErrorFunc(this, &ErrorCapture::OnError);
    xmlSetGenericErrorFunc(this, &IgnoreGenericError);
}

ErrorCapture::~ErrorCapture()
{
    // Captures may nest if they are destroyed in reverse order, since a capture restores the
    // handlers it found.
    xmlSetStructuredErrorFunc(m_oldStructuredContext, m_oldStructured);
    xmlSetGenericErrorFunc(m_oldGenericContext, m_oldGeneric);
}

void ErrorCapture::OnError(void* ctx, xmlErrorPtr error)
{
    auto* self = static_cast<ErrorCapture*>(ctx);
    // Warnings are passed over, and so are later errors, which are often mere consequences of the
    // first.
    if (self == nullptr || error == nullptr || error->level < XML_ERR_ERROR || self->m_first) {
        return;
    }
    // The caller is C code in libxml2, so no exception may leave this function.
    try {
        LibraryError e;
        e.domain = error->domain;
        e.code = error->code;
        e.line = error->line;
        e.column = error->int2;
        if (error->message) {
            e.message = error->message;
            while (!e.message.empty() && (e.message.back() == '\n' || e.message.back() == '\r')) {
                e.message.pop_back();
            }
        }
        self->m_first = std::move(e);
    } catch (...) {
        // Out of memory while recording: the caller still sees that parsing failed.
    }
}

}  // namespace wren::xml
