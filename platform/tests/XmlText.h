#pragma once
// XML documents and nodes made from text in tests.

#include "platform/xml/XmlDom.h"
#include "testsupport/HResultChecks.h"

#include <string>
#include <string_view>

namespace wren::test {

inline CComPtr<IXMLDOMDocument2> NewDocument()
{
    CComPtr<IXMLDOMDocument2> document;
    EXPECT_OK(CreateXmlDocument(&document));
    return document;
}

// A document loaded from text; a failed load fails the test.
inline CComPtr<IXMLDOMDocument2> Parse(std::wstring_view text)
{
    CComPtr<IXMLDOMDocument2> document = NewDocument();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    EXPECT_OK(document->loadXML(CComBSTR(text), &loaded));
    EXPECT_EQ(loaded, VARIANT_TRUE) << std::string(text.begin(), text.end());
    return document;
}

// The document element of an XML text; a failed load fails the test.
inline CComPtr<IXMLDOMNode> RootNode(std::wstring_view text)
{
    CComPtr<IXMLDOMElement> element;
    EXPECT_OK(Parse(text)->get_documentElement(&element));
    return CComPtr<IXMLDOMNode>(element.p);
}

}  // namespace wren::test
