/*
 * Wraps DOM calls that answer through out parameters into functions that return plain values, so
 * that tests can nest them in one expression. A failing call is recorded as a test failure but
 * does not stop the test, and the caller still gets whatever came out, so a node has to be checked
 * before it is used.
 */
#pragma once
// Shared helpers of the XML DOM tests.

#include "platform/tests/XmlText.h"
#include "platform/xml/XmlDom.h"
#include "testsupport/HResultChecks.h"

#include <string>
#include <string_view>

namespace wren::test {

// The namespace declarations of the HART communication documents, for SelectionNamespaces.
inline constexpr const wchar_t* kNamespaces =
    L"xmlns:x='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'";

inline std::wstring Xml(IXMLDOMNode* node)
{
    CComBSTR xml;
    EXPECT_TRUE(SUCCEEDED(node->get_xml(&xml)));
    return xml.str();
}

inline std::wstring Text(IXMLDOMNode* node)
{
    CComBSTR text;
    EXPECT_TRUE(SUCCEEDED(node->get_text(&text)));
    return text.str();
}

inline std::wstring Name(IXMLDOMNode* node)
{
    CComBSTR name;
    EXPECT_OK(node->get_nodeName(&name));
    return name.str();
}

// Accepts any success code, because S_FALSE with a null node is the normal answer when nothing
// matches. Callers can therefore test for "not found".
inline CComPtr<IXMLDOMNode> Select(IXMLDOMNode* context, std::wstring_view path)
{
    CComPtr<IXMLDOMNode> node;
    EXPECT_TRUE(SUCCEEDED(context->selectSingleNode(CComBSTR(path), &node)));
    return node;
}

inline void SetProperty(IXMLDOMDocument2* document, const wchar_t* name, const wchar_t* value)
{
    EXPECT_OK(document->setProperty(CComBSTR(name), CComVariant(value)));
}

inline long Length(IXMLDOMNodeList* list)
{
    // Starts at -1 so that a failed call cannot pass for an empty list.
    long length = -1;
    EXPECT_OK(list->get_length(&length));
    return length;
}

// The identity of a COM object (its IUnknown).
inline IUnknown* Identity(IUnknown* object)
{
    // The reference is released on return, so the result serves for comparing pointers, not for
    // calls.
    CComPtr<IUnknown> unknown;
    EXPECT_OK(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
    return unknown.p;
}

inline std::wstring Fixture(const wchar_t* name)
{
    const std::string folder = WREN_XML_TESTDATA;
    return std::wstring(folder.begin(), folder.end()) + L"/" + name;
}

}  // namespace wren::test
