/*
 * Loads the connect response and binds the prefixes with which the base class finds the parent's
 * version.
 */
#include "xmldocs/ParentInformation.h"

namespace {

constexpr wchar_t kSource[] = L"ParentInformation";
constexpr wchar_t kParentNamespaces[] =
    L"xmlns:x='x-schema:FDTConnectResponseSchema.xml' "
    L"xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'";
constexpr wchar_t kParentVersionPath[] = L"x:FDT/x:ParentVersion/dtmInfo:FDTVersion";

}  // namespace

ParentInformation::ParentInformation() : FdtVersionDocument(kSource, kSource, kParentVersionPath) {}

ParentInformation::~ParentInformation() = default;

HRESULT ParentInformation::ParseText(BSTR xmlData)
{
    bool loaded = false;
    const HRESULT hr = LoadText(xmlData, &loaded);
    if (FAILED(hr)) {
        return hr;
    }
    // The loaded flag is not consulted, so the prefixes x and dtmInfo of kParentVersionPath are
    // bound even when the text did not load.
    return SetSelectionNamespaces(kParentNamespaces);
}
