/*
 * Loads an XML data file and puts a failed load into words. LoadXmlFile tries the load first and
 * looks for a reason only after it fails; DescribeXmlFileFailure then asks the file system before
 * the parser, so an empty or oversized file is named as such and not as malformed XML.
 * DescribeXmlFile runs the same load and keeps only the reason, where an empty string means
 * success.
 */
#include "DtmLib/config/DataFileFault.h"

#include "DtmLib/util/util.h"

#include "platform/automation/ComVariant.h"
#include "platform/com/ComPtr.h"
#include "platform/text/FilePath.h"

#include <filesystem>
#include <system_error>

namespace DtmLib {

std::wstring DescribeXmlTextFailure(IXMLDOMDocument* document)
{
    const std::wstring why = ParseErrorText(document);
    return why.empty() ? L"it is not well-formed XML" : L"it is not well-formed XML: " + why;
}

std::wstring DescribeUnreadableFile(const std::wstring& path)
{
    std::error_code error;
    const std::filesystem::path file = wren::FileSystemPath(path);
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (!std::filesystem::exists(status)) return L"the file is missing";
    if (std::filesystem::is_directory(status)) return L"it is a directory, not a file";
    if (!std::filesystem::is_regular_file(status)) return L"it is not a regular file";
    // On failure file_size returns the largest uintmax_t value, so both tests below check error
    // first; otherwise an unreadable size would be reported as too large.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error && size == 0) return L"the file is empty";
    if (!error && size > kMaxDataFileBytes) {
        return L"the file is " + std::to_wstring(size) + L" bytes, more than the " +
               std::to_wstring(kMaxDataFileBytes) + L" a data file may be";
    }
    return {};
}

std::wstring DescribeXmlFile(const std::wstring& path)
{
    std::wstring fault;
    (void)LoadXmlFile(path, &fault);
    return fault;
}

std::wstring DescribeXmlFileFailure(const std::wstring& path, IXMLDOMDocument* document)
{
    if (std::wstring unreadable = DescribeUnreadableFile(path); !unreadable.empty()) return unreadable;
    long code = 0;
    CComPtr<IXMLDOMParseError> parseError;
    // The path passed the checks above, so this code from the parser means the file exists but
    // could not be opened, not that its XML is bad.
    if (document != nullptr && SUCCEEDED(document->get_parseError(&parseError)) && parseError &&
        SUCCEEDED(parseError->get_errorCode(&code)) && code == INET_E_OBJECT_NOT_FOUND) {
        return L"the file cannot be read";
    }
    return DescribeXmlTextFailure(document);
}

CComPtr<IXMLDOMDocument2> LoadXmlFile(const std::wstring& path, std::wstring* fault)
{
    CComPtr<IXMLDOMDocument2> document;
    if (FAILED(CreateXmlDocument(&document)) || !document) {
        if (fault != nullptr) *fault = L"no XML document can be created";
        return nullptr;
    }
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // MSXML can report a bad file with the success code S_FALSE, which FAILED lets through, so the
    // loaded flag is tested as well.
    if (FAILED(document->load(CComVariant(std::wstring_view(path)), &loaded)) || loaded != VARIANT_TRUE) {
        if (fault != nullptr) *fault = DescribeXmlFileFailure(path, document);
        return nullptr;
    }
    // Drops any reason left in the caller's string from an earlier load.
    if (fault != nullptr) fault->clear();
    return document;
}

std::wstring DataFileFault(const std::wstring& path, const std::wstring& what) { return path + L": " + what; }

}  // namespace DtmLib
