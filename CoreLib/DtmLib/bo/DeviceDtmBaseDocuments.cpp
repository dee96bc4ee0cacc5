// CDeviceDtmBase: the services that turn files and text into objects: documents of the FDT
// document library, files of the data folder, the frame's schemas, the configuration and the
// record types of the item records.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/config/DataFileFault.h"
#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/config/SharedConfiguration.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "platform/activation/Activation.h"
#include "platform/gendtm/DataItemRecords.h"
#include "platform/text/Utf8.h"
#include "xmldocs/GenericDtmWrenR1.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

namespace DtmLib {

namespace {

// Every server kind: only in-process servers exist, the others are accepted as Windows does.
constexpr DWORD kDocumentClassContext =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
// Put before a bare file name to form the namespace URI under which a schema is registered: a file
// Sample.xml becomes x-schema:Sample.xml. The folder plays no part in it.
constexpr wchar_t kSchemaNamespacePrefix[] = L"x-schema:";

}  // namespace

// --- Documents ------------------------------------------------------------------------------

HRESULT CDeviceDtmBase::Parse(BSTR progId, BSTR xml, IXmlObject** object)
{
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    HRESULT hr = E_FAIL;
    try {
        if (xml == nullptr || progId == nullptr) {
            DTM_LOG_ERROR("CDeviceDtmBase::Parse xmlContent or progID Null");
            return E_FAIL;
        }
        CLSID clsid{};
        hr = CLSIDFromProgID(progId, &clsid);
        if (FAILED(hr)) {
            DTM_LOG_ERROR(L"CDeviceDtmBase::Parse CLSIDFromProgID failed for " + BstrText(progId) + L", hr = " +
                          std::to_wstring(hr));
            return hr;
        }
        hr = CoCreateInstance(clsid, nullptr, kDocumentClassContext, IID_IXmlObject, reinterpret_cast<void**>(object));
        if (FAILED(hr) || *object == nullptr) {
            DTM_LOG_ERROR(L"CDeviceDtmBase::Parse CoCreateInstance failed for " + BstrText(progId) + L", hr = " +
                          std::to_wstring(hr));
            return hr;
        }
        // The object gets the schema cache before any text. _pSchemaCache is null until
        // CreateSchemaCache has run and again after ReleaseSchemaCache; an object made at such a
        // time is given no schemas.
        hr = (*object)->Init(m_genericDtm, _pSchemaCache);
        CComPtr<IXmlParser> parser;
        // The parser is a second interface of the same object, so the text read through it fills
        // the very object the caller receives. The extra reference ends with this scope.
        const HRESULT queried = (*object)->QueryInterface(IID_IXmlParser, reinterpret_cast<void**>(&parser));
        if (FAILED(queried) || !parser) {
            DTM_LOG_ERROR("CDeviceDtmBase::Parse QueryInterface failed hr = " + std::to_string(queried));
            return queried;
        }
        hr = parser->Parse(xml);
        if (FAILED(hr)) DTM_LOG_ERROR("CDeviceDtmBase::Parse XmlParse method failed hr = " + std::to_string(hr));
        return hr;
    } catch (const _com_error& error) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::Parse : Configuring catch block hr = " + std::to_wstring(error.Error()) +
                      L", Description = " + BstrText(error.Description()));
    } catch (const std::exception& error) {
        DTM_LOG_ERROR(std::string("Exception in CDeviceDtmBase::Parse method ") + error.what());
    } catch (...) {
        DTM_LOG_ERROR("Unknown exception in CDeviceDtmBase::Parse method ");
    }
    // Only the catch blocks come through to here. The text is therefore logged after an exception,
    // while a text the parser merely refuses returns above with its code alone.
    DTM_LOG_ERROR(BstrText(xml));
    return hr;
}

// Wraps Parse so that callers need to test the result only: on success document holds an object,
// on failure it is empty. HandleFrameInfo, HandleParentInformation and SetSystemGuiLabel rely on
// this and test no pointer before they query the document.
HRESULT CDeviceDtmBase::ParseDocument(const wchar_t* className, BSTR xml, CComPtr<IXmlObject>& document)
{
    document.Release();
    // The ProgID is the library name and the class name joined by a dot, so className comes
    // without the library, as in L"FrameInformation".
    const CComBSTR progId((std::wstring(kGenericDtmWrenR1Library) + L"." + className).c_str());
    IXmlObject* object = nullptr;
    const HRESULT hr = Parse(progId, xml, &object);
    // Attach takes over the reference without adding one. It is done before the result is looked
    // at, because Parse can fail and still leave an object behind, which the Release below then
    // frees.
    document.Attach(object);
    // Parse can hand back a success code with no object, so both are tested; that case is turned
    // into E_FAIL.
    if (SUCCEEDED(hr) && document) return hr;
    document.Release();
    return FAILED(hr) ? hr : E_FAIL;
}

// --- Files of the data folder ---------------------------------------------------------------

bool CDeviceDtmBase::GetFileContent(const std::wstring& fileName, BSTR* text)
{
    if (text == nullptr) return false;
    *text = nullptr;
    // Plain concatenation: the separator has to come with _AppDataFolder or with the file name.
    // The full path is also the key of the cache.
    const std::wstring path = _AppDataFolder + fileName;
    {
        // The lock covers the lookup and the copy, not the reading of the file below, so a slow
        // disk does not hold up threads whose file is cached.
        std::lock_guard guard(_FileCacheLock);
        if (const auto cached = _FileCache.find(path); cached != _FileCache.end()) {
            *text = WStringToBSTR(cached->second);
            return true;
        }
    }
    std::wstring content;
    const bool read = ReadFileToString(path, content);
    // A file that could not be read is tried again next time: it may be installed meanwhile. Of
    // two threads reading the same file at once, the first to finish fills the cache.
    if (read) {
        // emplace leaves an existing entry as it is, so a thread that comes second does not
        // replace the text already stored.
        std::lock_guard guard(_FileCacheLock);
        _FileCache.emplace(path, content);
    }
    *text = WStringToBSTR(content);
    // On false *text has been set as well, from whatever content holds, so the caller owns the
    // string in both cases.
    return read;
}

// Reports S_OK even if the file could not be read; only a null text pointer is an error. A caller
// that must know whether the file was read needs GetFileContent, which returns it.
HRESULT CDeviceDtmBase::GetFileContentAsBSTR(BSTR fileName, BSTR* text, VARIANT_BOOL useCache)
{
    if (text == nullptr) return E_POINTER;
    *text = nullptr;
    // Only VARIANT_TRUE, which is -1, selects the cache; a plain 1 goes to the disk. The direct
    // way neither looks into the cache nor fills it, so it gives the file as it is now.
    if (useCache == VARIANT_TRUE) {
        (void)GetFileContent(BstrText(fileName), text);
        return S_OK;
    }
    std::wstring content;
    (void)ReadFileToString(_AppDataFolder + BstrText(fileName), content);
    *text = WStringToBSTR(content);
    return S_OK;
}

// --- The frame's schemas --------------------------------------------------------------------

HRESULT CDeviceDtmBase::CreateSchemaCache()
{
    // The call below writes straight into the pointer, so the reference held must be given up
    // first or it would be lost.
    _pSchemaCache.Release();
    return CoCreateInstance(CLSID_XMLSchemaCache40, nullptr, kDocumentClassContext, IID_IXMLDOMSchemaCollection,
                            reinterpret_cast<void**>(&_pSchemaCache));
}

int CDeviceDtmBase::InitializeSchemaCache(const std::wstring& folder)
{
    // The list of namespaces doubles as the mark that the schemas are in: with one entry or more
    // the folder is not walked again. ReleaseSchemaCache empties list and cache together, and the
    // two must stay in step.
    if (!_SchemaNamespaces.empty()) return 1;
    return FindFileAndAddToSchemaCache(folder);
}

// Walks the folder and its subfolders and adds each regular file under its bare name. Returns 0
// only if the folder itself cannot be opened; a file that is refused, or a subfolder that fails,
// is logged and the result stays 1.
int CDeviceDtmBase::FindFileAndAddToSchemaCache(const std::wstring& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator entries(fs::path(wren::utf8::FromWide(folder)), error);
    if (error) {
        DTM_LOG_ERROR("CDeviceDtmBase::InitializeSchemaCache Invalid file handle. Error is, " +
                      std::to_string(error.value()));
        return 0;
    }
    // By name, so that the outcome of two files of one name does not depend on the file system.
    std::vector<fs::directory_entry> sorted;
    // A listing that breaks off midway ends the loop without an exception; the entries gathered so
    // far are still sorted and added.
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) break;
        sorted.push_back(*entries);
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    for (const fs::directory_entry& entry : sorted) {
        // The try block sits inside the loop so that an exception costs one entry and the
        // remaining ones are still added.
        try {
            const std::wstring name = wren::utf8::ToWide(entry.path().filename().string());
            const std::wstring location = folder + L"/" + name;
            // A link to a folder is not followed: it could lead back up the tree.
            if (entry.is_directory(error) && !entry.is_symlink(error)) {
                (void)FindFileAndAddToSchemaCache(location);
                continue;
            }
            if (!entry.is_regular_file(error)) continue;
            // Since only the name counts, a/Sample.xml and b/Sample.xml both give
            // x-schema:Sample.xml and are added under that one URI, a's file first.
            const std::wstring uri = kSchemaNamespacePrefix + name;
            const HRESULT hr =
                _pSchemaCache ? _pSchemaCache->add(CComBSTR(uri.c_str()), CComVariant(location.c_str())) : E_POINTER;
            if (FAILED(hr)) {
                DTM_LOG_ERROR("CDeviceDtmBase::InitializeSchemaCache _pSchemaCache add failed. Error is, " +
                              std::to_string(hr));
                // Asks first for a fault of the XML file itself. An empty answer means none was
                // found there, and the text then names the result code of add instead.
                std::wstring why = DescribeXmlFile(location);
                if (why.empty())
                    why = L"it is no schema the DTM can use (" + wren::utf8::ToWide(HResultName(hr)) + L")";
                ReportDataFileFault(L"cannot use the schema " + DataFileFault(location, why) +
                                    L" (documents of its namespace are not checked against it)");
                continue;
            }
            // Each URI is listed once, however many files share it, because ReleaseSchemaCache
            // calls remove for every entry of this list.
            if (std::find(_SchemaNamespaces.begin(), _SchemaNamespaces.end(), uri) == _SchemaNamespaces.end()) {
                _SchemaNamespaces.push_back(uri);
            }
        } catch (const _com_error& e) {
            DTM_LOG_DEBUG(L"CDeviceDtmBase::InitializeSchemaCache catch block hr = " + std::to_wstring(e.Error()) +
                          L", Description = " + BstrText(e.Description()));
        } catch (const std::exception& e) {
            DTM_LOG_DEBUG(std::string("Exception in CDeviceDtmBase::InitializeSchemaCache method ") + e.what());
        } catch (...) {
            DTM_LOG_DEBUG("CDeviceDtmBase::InitializeSchemaCache exception while handling schema catch");
        }
    }
    return 1;
}

// Undoes InitializeSchemaCache: removes the listed namespaces, then gives up the cache. A removal
// that fails is logged behind failurePrefix and does not stop the others. Without a cache nothing
// is done.
void CDeviceDtmBase::ReleaseSchemaCache(const std::wstring& failurePrefix)
{
    if (!_pSchemaCache) return;
    for (const std::wstring& uri : _SchemaNamespaces) {
        const HRESULT hr = _pSchemaCache->remove(CComBSTR(uri));
        if (FAILED(hr)) DTM_LOG_ERROR(failurePrefix + uri + L" from _pSchemaCache hr = " + std::to_wstring(hr));
    }
    _SchemaNamespaces.clear();
    _pSchemaCache.Release();
}

// --- The configuration ----------------------------------------------------------------------

long CDeviceDtmBase::LoadConfiguration(const std::wstring& path)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::LoadConfiguration");
    // The tree is shared with the other instances of this data folder.
    HRESULT loaded = E_FAIL;
    std::shared_ptr<DtmConfiguration> configuration = LoadSharedConfiguration<DtmConfiguration>(path, &loaded);
    // Compared with 0 rather than tested with FAILED, so even a success code such as S_FALSE
    // counts as not loaded. The text kept here is what Environment later shows to the frame if
    // there is no configuration.
    if (loaded != 0) {
        _ConfigurationFault =
            DataFileFault(path, configuration ? configuration->GetLoadError() : std::wstring(L"it cannot be loaded"));
        DTM_LOG_ERROR("CDeviceDtmBase::LoadConfiguration LoadConfiguration failed");
        return loaded;
    }
    _ConfigurationFault.clear();
    // Taken before the move below, after which configuration is empty. _Configuration is a plain
    // pointer and does not itself keep the shared tree alive.
    _Configuration = configuration.get();
    _DtmConfigurationHelper.SetConfiguration(std::move(configuration));
    _DtmConfigurationHelper.SetGenericDtm(m_genericDtm);
    return 0;
}

// --- Record types of the item records -------------------------------------------------------

// The platform describes the four item records itself: its record types take the place of the
// type library "GenericDtm.tlb".
long CDeviceDtmBase::LoadTypeLibrary()
{
    // Starts from an empty map, so a repeated call leaves no old entries. A type that fails is
    // logged by LoadType and simply missing; that shows later, when GetRecordInfo answers E_FAIL
    // for its name.
    _RecordMap.clear();
    for (const ItemRecordType& type : kItemRecordTypes) (void)LoadType(type.name, type.guid);
    return 0;
}

HRESULT CDeviceDtmBase::LoadType(const std::wstring& recordName, REFGUID recordGuid)
{
    // The GUID alone decides which type is meant. recordName serves as the key in _RecordMap and
    // in the log, while the record information is fetched by the table's own name.
    const auto type = std::find_if(std::begin(kItemRecordTypes), std::end(kItemRecordTypes),
                                   [&](const ItemRecordType& t) { return t.guid == recordGuid; });
    if (type == std::end(kItemRecordTypes)) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::LoadType no record type of that GUID for " + recordName);
        return TYPE_E_ELEMENTNOTFOUND;
    }
    CComPtr<IRecordInfo> recordInfo;
    const HRESULT hr = GetItemRecordInfo(type->name, &recordInfo);
    if (FAILED(hr)) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::LoadType GetRecordInfo failed for " + recordName + L", hr = " +
                      std::to_wstring(hr));
        return hr;
    }
    _RecordMap[recordName] = recordInfo;
    return S_OK;
}

HRESULT CDeviceDtmBase::GetRecordInfo(BSTR recordName, IRecordInfo** recordInfo)
{
    if (recordInfo == nullptr) return E_POINTER;
    *recordInfo = nullptr;
    const auto found = _RecordMap.find(BstrText(recordName));
    if (found == _RecordMap.end() || !found->second) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::GetRecordInfo Unable to find item from _RecordMap for " + BstrText(recordName));
        return E_FAIL;
    }
    // CopyTo adds a reference for the caller, who has to release it; the map keeps its own.
    return found->second.CopyTo(recordInfo);
}

}  // namespace DtmLib
