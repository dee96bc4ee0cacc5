#pragma once
// Why a data file of the DTM (the configuration, a template) did not load, in words that the
// frame shows and the log keeps: "the file is missing", "the file is empty", "it is not
// well-formed XML: <the parser's reason> (line 3, column 7)". Any thread.

#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <string>

namespace DtmLib {

// What keeps the file at path from being read at all ("the file is missing", "it is a
// directory, not a file", "it is not a regular file", "the file is empty", or larger than
// kMaxDataFileBytes); "" when it can be read.
std::wstring DescribeUnreadableFile(const std::wstring& path);

// What keeps the file at path from loading as XML; "" when it loads.
std::wstring DescribeXmlFile(const std::wstring& path);

// After document->load(path) gave VARIANT_FALSE: what is wrong with the file at path.
std::wstring DescribeXmlFileFailure(const std::wstring& path, IXMLDOMDocument* document);

// After document->loadXML(text) gave VARIANT_FALSE: the parser's reason and where it stopped.
std::wstring DescribeXmlTextFailure(IXMLDOMDocument* document);

// The file at path in a new document (any encoding its declaration or byte-order mark names);
// null when it does not load, with *fault saying what is wrong with it.
CComPtr<IXMLDOMDocument2> LoadXmlFile(const std::wstring& path, std::wstring* fault);

// "<path>: <what>" as the frame sees it: the data file named, then what is wrong with it.
std::wstring DataFileFault(const std::wstring& path, const std::wstring& what);

}  // namespace DtmLib
