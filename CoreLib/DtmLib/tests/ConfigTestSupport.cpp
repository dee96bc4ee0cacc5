/*
 * Builds the inputs of the configuration tests: XML nodes parsed from text, paths of data files,
 * and files written on the fly. A parsing step that fails adds a test failure and yields null, so
 * a caller has to check the node.
 */
#include "ConfigTestSupport.h"

#include "testsupport/MainApartment.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

// Objects the tests register from the main thread are called directly from the worker threads.
WREN_TEST_MAIN_APARTMENT(COINIT_MULTITHREADED);

namespace wren::test {

CComPtr<IXMLDOMNode> LoadXmlElement(const std::wstring& xml)
{
    CComPtr<IXMLDOMDocument2> document;
    if (FAILED(CreateXmlDocument(&document))) {
        ADD_FAILURE() << "CreateXmlDocument failed";
        return nullptr;
    }
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // loadXML reports malformed text with S_FALSE, which FAILED does not catch, so the flag is
    // tested too.
    if (FAILED(document->loadXML(CComBSTR(xml), &loaded)) || loaded != VARIANT_TRUE) {
        ADD_FAILURE() << "the test XML does not parse";
        return nullptr;
    }
    CComPtr<IXMLDOMElement> element;
    if (FAILED(document->get_documentElement(&element)) || !element) {
        ADD_FAILURE() << "the test XML has no document element";
        return nullptr;
    }
    return CComPtr<IXMLDOMNode>(element);
}

std::wstring TestDataPath(const std::wstring& fileName) { return std::wstring(WREN_DTMLIB_TESTDATA) + L"/" + fileName; }

TempFile::TempFile(const std::string& content)
{
    static std::atomic<int> counter{0};
    // Process id plus counter keep names apart between parallel test processes and between objects
    // of one process.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("wren-config-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".xml");
    m_path = path.string();
    m_widePath = path.wstring();
    // The temporary stream closes at the end of this statement, so the content is flushed before a
    // test opens the path.
    std::ofstream(m_path, std::ios::binary) << content;
}

TempFile::~TempFile()
{
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}

}  // namespace wren::test
