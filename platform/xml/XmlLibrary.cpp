#include "platform/xml/internal/XmlLibrary.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlIO.h>

#include <mutex>

namespace wren::xml {

namespace {

void IgnoreGenericError(void*, const char*, ...) {}

}  // namespace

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
    xmlSetStructuredErrorFunc(m_oldStructuredContext, m_oldStructured);
    xmlSetGenericErrorFunc(m_oldGenericContext, m_oldGeneric);
}

void ErrorCapture::OnError(void* ctx, xmlErrorPtr error)
{
    auto* self = static_cast<ErrorCapture*>(ctx);
    if (self == nullptr || error == nullptr || error->level < XML_ERR_ERROR || self->m_first) {
        return;
    }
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
