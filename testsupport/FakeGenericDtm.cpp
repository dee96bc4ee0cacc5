/*
 * Plays the part of a generic DTM COM object for tests, with canned answers in place of a device
 * or frame. A test first fills tables through the Set methods or loads a configuration document,
 * then hands the object to the code under test. Interface calls normally go through a few shared
 * helpers that record the call in m_recorder, check the out pointer, ask the recorder for the
 * final HRESULT and then look up the answer. Most tables are keyed by the full "Interface::Method"
 * text or by an id from the call. m_lock guards the tables, the message log and the configuration
 * tree, while m_recorder and the test's handlers are called with the lock free.
 */
#include "testsupport/FakeGenericDtm.h"

#include "platform/gendtm/DataItemRecords.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>

namespace wren::test {

namespace {

// The explicit length keeps embedded nulls, and empty text still yields an allocated, zero-length
// BSTR rather than a null pointer. The receiver of the BSTR has to free it.
BSTR AllocText(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

// libxml2 holds its strings as UTF-8. A null pointer becomes empty text, so callers cannot tell a
// missing string from an empty one.
std::wstring FromXml(const xmlChar* text)
{
    return text ? FromUtf8(reinterpret_cast<const char*>(text)) : std::wstring();
}

std::wstring PlainAttribute(xmlNodePtr node, const char* name)
{
    // xmlGetNoNsProp sees only attributes without a namespace and returns a fresh copy, or null
    // when there is none. The copy belongs to this function, so it is converted first and freed
    // afterwards.
    xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
    std::wstring text = FromXml(value);
    xmlFree(value);
    return text;
}

// The name under which an element is looked up: its "name" attribute, else its tag.
std::wstring ElementName(xmlNodePtr node)
{
    // An empty name attribute counts as a missing one. For example, <dev:group name="Main"> is
    // found as "Main", while <dev:group> and <dev:group name=""> are both found as "dev:group".
    std::wstring name = PlainAttribute(node, "name");
    if (!name.empty()) {
        return name;
    }
    std::wstring tag = FromXml(node->name);
    // libxml2 stores the local tag and the namespace prefix apart, so the prefix is put back to
    // match the tag as it is written in the document. A default namespace has no prefix and leaves
    // the tag bare.
    if (node->ns != nullptr && node->ns->prefix != nullptr) {
        tag = FromXml(node->ns->prefix) + L":" + tag;
    }
    return tag;
}

// Walks a sibling chain depth first, so the result is the first match in document order. It
// compares the local tag name, which means that a namespace prefix on the element does not matter.
// A null start, as with an element that has no children, simply ends the search.
xmlNodePtr FindConfigurationElement(xmlNodePtr node)
{
    for (; node != nullptr; node = node->next) {
        // Text, comments and other non-element nodes are skipped before their names or children
        // are looked at.
        if (node->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>("configuration")) == 0) {
            return node;
        }
        if (xmlNodePtr found = FindConfigurationElement(node->children)) {
            return found;
        }
    }
    return nullptr;
}

// The last child element of that name, as a name-keyed child list keeps it.
xmlNodePtr FindChild(xmlNodePtr parent, std::wstring_view name)
{
    xmlNodePtr found = nullptr;
    // Accepting a null parent lets lookups be nested: a section that was not found gives null
    // here, and the outer lookup gives null in turn.
    if (parent == nullptr) {
        return nullptr;
    }
    for (xmlNodePtr child = parent->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && ElementName(child) == name) {
            // There is no early exit, because a later child with the same name has to replace an
            // earlier one. With two children named "A", the second is returned.
            found = child;
        }
    }
    return found;
}

// Serialises one element with its whole subtree. The caller must keep the document alive during
// the call, so the configuration getters run it under m_lock. The returned text is independent of
// the tree.
std::wstring NodeXml(xmlDocPtr doc, xmlNodePtr node)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    if (buffer == nullptr) {
        return {};
    }
    // The two zeros are the indentation level and the format switch, so no line breaks or indents
    // are added to what the tree holds.
    xmlNodeDump(buffer, doc, node, 0, 0);
    // The content pointer belongs to the buffer, so the text has to be copied out before the
    // buffer is freed.
    std::wstring text = FromXml(xmlBufferContent(buffer));
    xmlBufferFree(buffer);
    return text;
}

}  // namespace

// Owns a parsed document together with a shortcut into it. root points into doc and is never freed
// by itself; it becomes invalid as soon as doc is freed. The struct frees doc in its destructor,
// so it must not be copied.
struct FakeGenericDtm::Configuration {
    xmlDocPtr doc = nullptr;
    xmlNodePtr root = nullptr;  // the "configuration" element, or null

    ~Configuration()
    {
        if (doc != nullptr) {
            xmlFreeDoc(doc);
        }
    }
};

CComPtr<FakeGenericDtm> FakeGenericDtm::Create() { return MakeComObject<FakeGenericDtm>(); }

// AnswerFlag answers VARIANT_TRUE for a method with no entry. These two queries are seeded so that
// a new object reports an unlocked data set and disabled private dialogs, until SetFlagAnswer
// changes that. The keys must match the method text used in the calls exactly.
FakeGenericDtm::FakeGenericDtm()
{
    m_flags[L"IGenericDtm2::IsDataSetLocked"] = VARIANT_FALSE;
    m_flags[L"IGenericDtmExternal::IsPrivateDialogEnabled"] = VARIANT_FALSE;
}

// Defined here, where Configuration is a complete type, because destroying the unique_ptr that
// holds it needs the full definition.
FakeGenericDtm::~FakeGenericDtm() = default;

// Returns a copy, so a test can go through the entries while other threads keep logging.
std::vector<LogEntry> FakeGenericDtm::LogEntries() const
{
    std::lock_guard guard(m_lock);
    return m_log;
}

void FakeGenericDtm::ClearLog()
{
    std::lock_guard guard(m_lock);
    m_log.clear();
}

std::size_t FakeGenericDtm::LogCount(LogLevel level) const
{
    std::lock_guard guard(m_lock);
    std::size_t count = 0;
    for (const LogEntry& entry : m_log) {
        count += entry.level == level ? 1 : 0;
    }
    return count;
}

// Parses the new document completely before touching the current one, so a failed load returns
// E_INVALIDARG and leaves the earlier configuration in use. A well-formed document without a
// "configuration" element still loads with S_OK, but its root is null and later section lookups
// find nothing.
HRESULT FakeGenericDtm::LoadConfiguration(std::wstring_view xml)
{
    xmlInitParser();
    const std::string utf8 = ToUtf8(xml);
    // xmlReadMemory takes its length as an int, so a larger size would be cut by the cast below.
    if (utf8.size() > static_cast<std::size_t>(INT_MAX)) {
        return E_INVALIDARG;
    }
    auto configuration = std::make_unique<Configuration>();
    // NONET forbids fetching over the network, and NOBLANKS drops ignorable blank nodes, so XML
    // handed out later may lack the indentation of the source. The last two options stop libxml2
    // from printing its own diagnostics, which leaves the null document as the sign of failure.
    configuration->doc = xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), "configuration.xml", nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (configuration->doc == nullptr) {
        return E_INVALIDARG;
    }
    configuration->root = FindConfigurationElement(xmlDocGetRootElement(configuration->doc));
    // Declared outside the locked block so that the old tree is freed after the lock is released.
    // Readers use the tree only under m_lock, so none can still be inside it once the exchange is
    // done.
    std::unique_ptr<Configuration> previous;
    {
        std::lock_guard guard(m_lock);
        previous = std::exchange(m_configuration, std::move(configuration));
    }
    return S_OK;
}

// The method is the full text the call passes to AnswerText, such as "IGenericDtm::GetSystemTag".
// An entry holding nullopt is still an entry and goes through CopyBstr, whereas a method without
// an entry answers a null BSTR.
void FakeGenericDtm::SetTextAnswer(std::wstring method, std::optional<std::wstring> text)
{
    std::lock_guard guard(m_lock);
    m_texts[std::move(method)] = std::move(text);
}

void FakeGenericDtm::SetTranslation(std::wstring key, std::wstring text)
{
    std::lock_guard guard(m_lock);
    m_translations[std::move(key)] = std::move(text);
}

void FakeGenericDtm::SetFileContent(std::wstring fileName, std::wstring text)
{
    std::lock_guard guard(m_lock);
    m_files[std::move(fileName)] = std::move(text);
}

// Also decides the outcome of Validate, SaveRequest and the lock calls, since they all answer
// through AnswerFlag. For example, VARIANT_FALSE under "IGenericDtm::Validate" makes every value
// be rejected.
void FakeGenericDtm::SetFlagAnswer(std::wstring method, VARIANT_BOOL answer)
{
    std::lock_guard guard(m_lock);
    m_flags[std::move(method)] = answer;
}

void FakeGenericDtm::SetObjectAnswer(std::wstring method, IUnknown* object)
{
    // Holds the new reference at first and the replaced one after the swap. Locals are destroyed
    // in reverse order, so the guard unlocks before the old object is released, and a destructor
    // that calls back into this object does not run under m_lock. The guard must stay declared
    // after this line; the setters below use the same pattern.
    CComPtr<IUnknown> previous(object);
    std::lock_guard guard(m_lock);
    std::swap(m_objects[std::move(method)], previous);
}

// The text matters only while Validate rejects a value; SetFlagAnswer controls whether it does.
void FakeGenericDtm::SetValidationMessage(std::optional<std::wstring> message)
{
    std::lock_guard guard(m_lock);
    m_validationMessage = std::move(message);
}

void FakeGenericDtm::SetExpressionResult(std::wstring expression, bool result)
{
    std::lock_guard guard(m_lock);
    m_expressions[std::move(expression)] = result;
}

void FakeGenericDtm::SetProtocolErrorDescription(LONG status, std::wstring text)
{
    std::lock_guard guard(m_lock);
    m_protocolErrors[status] = std::move(text);
}

void FakeGenericDtm::PutApplicationData(std::wstring key, const VARIANT& value)
{
    // The copy is made before locking and takes the replaced value in the swap, so the old
    // contents, which may hold an object reference, are cleared after the unlock.
    CComVariant copy(value);
    std::lock_guard guard(m_lock);
    std::swap(m_applicationData[std::move(key)], copy);
}

// Returns nullopt for an unknown key, which keeps it apart from a key stored with an empty
// VARIANT. The caller gets its own copy and can use it without the lock.
std::optional<CComVariant> FakeGenericDtm::ApplicationData(const std::wstring& key) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_applicationData.find(key);
    if (it == m_applicationData.end()) {
        return std::nullopt;
    }
    return it->second;
}

void FakeGenericDtm::SetParseHandler(ParseHandler handler)
{
    std::lock_guard guard(m_lock);
    m_parseHandler = std::move(handler);
}

void FakeGenericDtm::SetItemHandler(ItemHandler handler)
{
    std::lock_guard guard(m_lock);
    m_itemHandler = std::move(handler);
}

void FakeGenericDtm::SetDataExchangeCallback(std::wstring invokeId, IDtmDataExchange* callback)
{
    CComPtr<IDtmDataExchange> previous(callback);
    std::lock_guard guard(m_lock);
    std::swap(m_dataExchange[std::move(invokeId)], previous);
}

// Storing a null record info is meaningful: GetRecordInfo treats it as an answer and then does not
// fall back to the built-in records.
void FakeGenericDtm::SetRecordInfo(std::wstring recordName, IRecordInfo* recordInfo)
{
    CComPtr<IRecordInfo> previous(recordInfo);
    std::lock_guard guard(m_lock);
    std::swap(m_recordInfos[std::move(recordName)], previous);
}

// The result carries its own reference, so the control stays alive for the caller even if it is
// released here meanwhile. Null means an unknown id or a control registered as null.
CComPtr<IDispatch> FakeGenericDtm::RegisteredControl(const std::wstring& invokeId) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_controls.find(invokeId);
    return it == m_controls.end() ? nullptr : it->second;
}

CComPtr<IUnknown> FakeGenericDtm::RegisteredMethodHost(const std::wstring& invokeId) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_methodHosts.find(invokeId);
    return it == m_methodHosts.end() ? nullptr : it->second.host;
}

// For calls without an out value: the arguments are kept for the test to inspect, and the recorder
// decides the HRESULT, with S_OK passed in as the normal outcome. No table of this object changes.
HRESULT FakeGenericDtm::Plain(const wchar_t* method, std::vector<std::wstring> args)
{
    m_recorder.Record(method, std::move(args));
    return m_recorder.ResultFor(method, S_OK);
}

// Records before checking the pointer, so a call with a null out pointer also shows up in the
// recorder. On a failure result the out value is left untouched.
HRESULT FakeGenericDtm::AnswerText(const wchar_t* method, std::vector<std::wstring> args, BSTR* out)
{
    m_recorder.Record(method, std::move(args));
    if (out == nullptr) {
        return E_POINTER;
    }
    const HRESULT hr = m_recorder.ResultFor(method, S_OK);
    if (SUCCEEDED(hr)) {
        std::lock_guard guard(m_lock);
        // The arguments play no part in the lookup: GetMeta gives the same text for function id 1
        // and function id 2.
        const auto it = m_texts.find(method);
        *out = it == m_texts.end() ? nullptr : CopyBstr(it->second);
    }
    return hr;
}

// Works like AnswerText, but a method without an entry answers VARIANT_TRUE, so checks pass unless
// a test says otherwise. The out value is written only on success.
HRESULT FakeGenericDtm::AnswerFlag(const wchar_t* method, std::vector<std::wstring> args, VARIANT_BOOL* out)
{
    m_recorder.Record(method, std::move(args));
    if (out == nullptr) {
        return E_POINTER;
    }
    const HRESULT hr = m_recorder.ResultFor(method, S_OK);
    if (SUCCEEDED(hr)) {
        std::lock_guard guard(m_lock);
        const auto it = m_flags.find(method);
        *out = it == m_flags.end() ? VARIANT_TRUE : it->second;
    }
    return hr;
}

// Clears the out pointer before anything can fail, so the caller sees null on a failure and also
// when no object was set, in which case the call still succeeds. CopyTo adds a reference that the
// caller must release.
HRESULT FakeGenericDtm::AnswerObject(const wchar_t* method, IUnknown** out)
{
    m_recorder.Record(method);
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    const HRESULT hr = m_recorder.ResultFor(method, S_OK);
    if (SUCCEEDED(hr)) {
        std::lock_guard guard(m_lock);
        const auto it = m_objects.find(method);
        if (it != m_objects.end()) {
            it->second.CopyTo(out);
        }
    }
    return hr;
}

// Shared by the read and write calls that return result arrays. The ItemHandler tells them apart
// by the method text and may get a null items pointer, from GetModifiedOffLineItems, or a null
// status, from the offline calls. Without a handler the call yields S_OK, no results and, where
// there is a status, zero.
HRESULT FakeGenericDtm::Items(const wchar_t* method, SAFEARRAY* items, SAFEARRAY** results, ULONG* status)
{
    m_recorder.Record(method, {ArgText(items)});
    if (results == nullptr) {
        return E_POINTER;
    }
    *results = nullptr;
    if (status != nullptr) {
        *status = 0;
    }
    ItemHandler handler;
    {
        std::lock_guard guard(m_lock);
        // The handler is copied under the lock and run outside it, so it can call this object's
        // own methods without meeting a held lock, and replacing it from another thread does not
        // disturb a call in progress.
        handler = m_itemHandler;
    }
    const HRESULT hr = handler ? handler(method, items, results, status) : S_OK;
    // The handler's result is passed in as the normal outcome, and the recorder has the last word.
    return m_recorder.ResultFor(method, hr);
}

HRESULT FakeGenericDtm::Log(const wchar_t* method, LogLevel level, BSTR source, BSTR text)
{
    m_recorder.Record(method, {ArgText(source), ArgText(text)});
    {
        std::lock_guard guard(m_lock);
        // The entry is stored before the result is asked for, so the message is kept even when the
        // call is made to fail.
        m_log.push_back({level, BstrToWString(source), BstrToWString(text)});
    }
    return m_recorder.ResultFor(method, S_OK);
}

// IGenericDtm

STDMETHODIMP FakeGenericDtm::GetFrameApplication(IUnknown** frame)
{
    return AnswerObject(L"IGenericDtm::GetFrameApplication", frame);
}

STDMETHODIMP FakeGenericDtm::OpenActiveXControl(int functionId)
{
    return Plain(L"IGenericDtm::OpenActiveXControl", {ArgText(functionId)});
}

STDMETHODIMP FakeGenericDtm::OpenDialogActiveXControl(int functionId)
{
    return Plain(L"IGenericDtm::OpenDialogActiveXControl", {ArgText(functionId)});
}

// Only recorded: the control stays in m_controls and RegisteredControl still returns it. The same
// goes for CloseActiveX and CloseAllActiveXControls; ReleaseActiveX is the call that removes an
// entry.
STDMETHODIMP FakeGenericDtm::CloseActiveXByInvokeID(BSTR invokeId)
{
    return Plain(L"IGenericDtm::CloseActiveXByInvokeID", {ArgText(invokeId)});
}

STDMETHODIMP FakeGenericDtm::RegisterActiveX(IDispatch* control, BSTR invokeId)
{
    constexpr wchar_t method[] = L"IGenericDtm::RegisterActiveX";
    m_recorder.Record(method, {ArgText(control), ArgText(invokeId)});
    // The result is settled first, so a registration that is made to fail leaves the table as it
    // was. On success, a second control under the same invoke id replaces the first.
    const HRESULT hr = m_recorder.ResultFor(method, S_OK);
    if (SUCCEEDED(hr)) {
        CComPtr<IDispatch> previous(control);
        std::lock_guard guard(m_lock);
        std::swap(m_controls[BstrToWString(invokeId)], previous);
    }
    return hr;
}

STDMETHODIMP FakeGenericDtm::CloseActiveX(IDtmContainerControl* control)
{
    return Plain(L"IGenericDtm::CloseActiveX", {ArgText(control)});
}

STDMETHODIMP FakeGenericDtm::ReleaseActiveX(BSTR invokeId)
{
    // Keeps the last reference held here alive past the locked block, so the control is released
    // after the call has been recorded and with the lock free. An unknown id is not an error, and
    // removal does not depend on the HRESULT returned.
    CComPtr<IDispatch> released;
    {
        std::lock_guard guard(m_lock);
        if (const auto it = m_controls.find(BstrToWString(invokeId)); it != m_controls.end()) {
            released = it->second;
            m_controls.erase(it);
        }
    }
    return Plain(L"IGenericDtm::ReleaseActiveX", {ArgText(invokeId)});
}

STDMETHODIMP FakeGenericDtm::CloseAllActiveXControls() { return Plain(L"IGenericDtm::CloseAllActiveXControls", {}); }

STDMETHODIMP FakeGenericDtm::DtmFunctionCall(BSTR moduleName, BSTR functionName, BSTR argument)
{
    return Plain(L"IGenericDtm::DtmFunctionCall", {ArgText(moduleName), ArgText(functionName), ArgText(argument)});
}

// AnswerFlag supplies the verdict and this method adds the text. The message is written only on a
// rejection, so callers must initialise it before the call.
STDMETHODIMP FakeGenericDtm::Validate(BSTR itemName, VARIANT value, BSTR* message, VARIANT_BOOL* accepted)
{
    if (message == nullptr) {
        // This early return bypasses AnswerFlag, so the call is recorded here with the same
        // arguments, and the recorder sees it like any other.
        m_recorder.Record(L"IGenericDtm::Validate", {ArgText(itemName), ArgText(value)});
        return E_POINTER;
    }
    const HRESULT hr = AnswerFlag(L"IGenericDtm::Validate", {ArgText(itemName), ArgText(value)}, accepted);
    // The order of the test matters: a null accepted pointer makes AnswerFlag return E_POINTER,
    // and the failed result then prevents the dereference.
    if (SUCCEEDED(hr) && *accepted == VARIANT_FALSE) {
        std::lock_guard guard(m_lock);
        *message = CopyBstr(m_validationMessage);
    }
    return hr;
}

STDMETHODIMP FakeGenericDtm::GetSystemTag(BSTR* systemTag)
{
    return AnswerText(L"IGenericDtm::GetSystemTag", {}, systemTag);
}

STDMETHODIMP FakeGenericDtm::GetCommunicationDtm(IUnknown** communication)
{
    return AnswerObject(L"IGenericDtm::GetCommunicationDtm", communication);
}

STDMETHODIMP FakeGenericDtm::GetDtmInstanceManager(IUnknown** manager)
{
    return AnswerObject(L"IGenericDtm::GetDtmInstanceManager", manager);
}

STDMETHODIMP FakeGenericDtm::GetCommunicationReference(BSTR* communicationReference)
{
    return AnswerText(L"IGenericDtm::GetCommunicationReference", {}, communicationReference);
}

STDMETHODIMP FakeGenericDtm::GetAppPath(BSTR* path) { return AnswerText(L"IGenericDtm::GetAppPath", {}, path); }

STDMETHODIMP FakeGenericDtm::GetAppDataPath(BSTR* path) { return AnswerText(L"IGenericDtm::GetAppDataPath", {}, path); }

// An unknown file name gives success with an empty BSTR, not a failure. useCache has no effect on
// the answer and is only recorded.
STDMETHODIMP FakeGenericDtm::GetFileContentAsBSTR(BSTR fileName, BSTR* text, VARIANT_BOOL useCache)
{
    constexpr wchar_t method[] = L"IGenericDtm::GetFileContentAsBSTR";
    m_recorder.Record(method, {ArgText(fileName), FlagText(useCache)});
    if (text == nullptr) {
        return E_POINTER;
    }
    const HRESULT hr = m_recorder.ResultFor(method, S_OK);
    if (SUCCEEDED(hr)) {
        std::lock_guard guard(m_lock);
        const auto it = m_files.find(BstrToWString(fileName));
        *text = AllocText(it == m_files.end() ? std::wstring() : it->second);
    }
    return hr;
}

STDMETHODIMP FakeGenericDtm::SaveRequest(VARIANT_BOOL* result)
{
    return AnswerFlag(L"IGenericDtm::SaveRequest", {}, result);
}

// Creating the object is left to the test's ParseHandler, which runs without the lock. With no
// handler set, the normal outcome is E_NOTIMPL and the out pointer stays null.
STDMETHODIMP FakeGenericDtm::Parse(BSTR progId, BSTR xml, IXmlObject** object)
{
    constexpr wchar_t method[] = L"IGenericDtm::Parse";
    m_recorder.Record(method, {ArgText(progId), ArgText(xml)});
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    ParseHandler handler;
    {
        std::lock_guard guard(m_lock);
        handler = m_parseHandler;
    }
    const HRESULT hr = handler ? handler(BstrToWString(progId), BstrToWString(xml), object) : E_NOTIMPL;
    return m_recorder.ResultFor(method, hr);
}

STDMETHODIMP FakeGenericDtm::ReadAsync(SAFEARRAY* items, BSTR invokeId, BSTR requestId)
{
    return Plain(L"IGenericDtm::ReadAsync", {ArgText(items), ArgText(invokeId), ArgText(requestId)});
}

// A null status is refused before Items runs, because Items accepts null for the offline calls.
// Such a call is therefore not recorded.
STDMETHODIMP FakeGenericDtm::ReadSync(SAFEARRAY* items, SAFEARRAY** results, ULONG* status)
{
    if (status == nullptr) {
        return E_POINTER;
    }
    return Items(L"IGenericDtm::ReadSync", items, results, status);
}

STDMETHODIMP FakeGenericDtm::WriteSync(SAFEARRAY* values, SAFEARRAY** results, ULONG* status)
{
    if (status == nullptr) {
        return E_POINTER;
    }
    return Items(L"IGenericDtm::WriteSync", values, results, status);
}

STDMETHODIMP FakeGenericDtm::ReadOffLineItems(SAFEARRAY* items, SAFEARRAY** results)
{
    return Items(L"IGenericDtm::ReadOffLineItems", items, results, nullptr);
}

STDMETHODIMP FakeGenericDtm::WriteOffLineItems(SAFEARRAY* values, SAFEARRAY** results)
{
    return Items(L"IGenericDtm::WriteOffLineItems", values, results, nullptr);
}

// There is no input array, so Items is given null and the caller's pointer serves as the results
// array that the handler may fill.
STDMETHODIMP FakeGenericDtm::GetModifiedOffLineItems(SAFEARRAY** items)
{
    return Items(L"IGenericDtm::GetModifiedOffLineItems", nullptr, items, nullptr);
}

STDMETHODIMP FakeGenericDtm::SetOffLineFile(BSTR path)
{
    return Plain(L"IGenericDtm::SetOffLineFile", {ArgText(path)});
}

// Answers from the controls stored by RegisterActiveX. S_FALSE stands for both an unknown invoke
// id and a control that does not offer IDtmContainerControl.
STDMETHODIMP FakeGenericDtm::GetDtmContainerControl(BSTR invokeId, IDtmContainerControl** control)
{
    constexpr wchar_t method[] = L"IGenericDtm::GetDtmContainerControl";
    m_recorder.Record(method, {ArgText(invokeId)});
    if (control == nullptr) {
        return E_POINTER;
    }
    CComPtr<IDispatch> registered = RegisteredControl(BstrToWString(invokeId));
    HRESULT hr = S_FALSE;
    CComPtr<IDtmContainerControl> container;
    if (registered && SUCCEEDED(registered.QueryInterface(&container))) {
        hr = S_OK;
    }
    hr = m_recorder.ResultFor(method, hr);
    // Compares with S_OK rather than using SUCCEEDED, because S_FALSE is a success code too. In
    // that case the caller's pointer is left untouched, so it needs a value before the call.
    if (hr == S_OK) {
        *control = container.Detach();
    }
    return hr;
}

STDMETHODIMP FakeGenericDtm::GetUserLevel(BSTR* userLevel)
{
    return AnswerText(L"IGenericDtm::GetUserLevel", {}, userLevel);
}

STDMETHODIMP FakeGenericDtm::UploadFinished(BSTR invokeId, LONG status)
{
    return Plain(L"IGenericDtm::UploadFinished", {ArgText(invokeId), ArgText(status)});
}

STDMETHODIMP FakeGenericDtm::SetAllDataLoaded(BSTR invokeId, VARIANT_BOOL success)
{
    return Plain(L"IGenericDtm::SetAllDataLoaded", {ArgText(invokeId), FlagText(success)});
}

STDMETHODIMP FakeGenericDtm::DeviceValidityCallBack(SAFEARRAY* results, int readOk)
{
    return Plain(L"IGenericDtm::DeviceValidityCallBack", {ArgText(results), ArgText(readOk)});
}

STDMETHODIMP FakeGenericDtm::NotifyModule(int unused, int functionId, int notification)
{
    return Plain(L"IGenericDtm::NotifyModule", {ArgText(unused), ArgText(functionId), ArgText(notification)});
}

STDMETHODIMP FakeGenericDtm::NotifyPage(int first, int functionId, BSTR page, int last)
{
    return Plain(L"IGenericDtm::NotifyPage", {ArgText(first), ArgText(functionId), ArgText(page), ArgText(last)});
}

// A missing key is reported as S_OK with both out values untouched, so the caller must set found
// to VARIANT_FALSE beforehand to notice it.
STDMETHODIMP FakeGenericDtm::GetApplicationData(BSTR key, VARIANT* value, VARIANT_BOOL* found)
{
    constexpr wchar_t method[] = L"IGenericDtm::GetApplicationData";
    m_recorder.Record(method, {ArgText(key)});
    if (value == nullptr || found == nullptr) {
        return E_POINTER;
    }
    const HRESULT hr = m_recorder.ResultFor(method, S_OK);
    if (FAILED(hr)) {
        return hr;
    }
    std::optional<CComVariant> stored = ApplicationData(BstrToWString(key));
    if (stored) {
        // VariantCopy clears the destination before it copies, so value must be an initialised
        // VARIANT. found is set only after the copy has succeeded.
        const HRESULT copied = VariantCopy(value, &*stored);
        if (FAILED(copied)) {
            return copied;
        }
        *found = VARIANT_TRUE;
    }
    return hr;
}

STDMETHODIMP FakeGenericDtm::SetApplicationData(BSTR key, VARIANT value, VARIANT_BOOL* found)
{
    constexpr wchar_t method[] = L"IGenericDtm::SetApplicationData";
    m_recorder.Record(method, {ArgText(key), ArgText(value)});
    const HRESULT hr = m_recorder.ResultFor(method, S_OK);
    if (SUCCEEDED(hr)) {
        // PutApplicationData takes m_lock itself, so it is called with the lock free. The stored
        // value is the one that ApplicationData and GetApplicationData return.
        PutApplicationData(BstrToWString(key), value);
        // Here found is optional. It becomes VARIANT_TRUE after a successful store, whether or not
        // the key existed before.
        if (found != nullptr) {
            *found = VARIANT_TRUE;
        }
    }
    return hr;
}

STDMETHODIMP FakeGenericDtm::GetChannelData(BSTR context, BSTR protocolId, BSTR channelId, BSTR* document)
{
    return AnswerText(L"IGenericDtm::GetChannelData", {ArgText(context), ArgText(protocolId), ArgText(channelId)},
                      document);
}

STDMETHODIMP FakeGenericDtm::SetChannelData(BSTR context, BSTR protocolId, BSTR channelId, BSTR document,
                                            VARIANT_BOOL* accepted)
{
    return AnswerFlag(L"IGenericDtm::SetChannelData",
                      {ArgText(context), ArgText(protocolId), ArgText(channelId), ArgText(document)}, accepted);
}

// The normal outcome is E_FAIL, and value is not written whatever result the recorder gives.
STDMETHODIMP FakeGenericDtm::GetMenuItem(BSTR itemName, VARIANT* value)
{
    m_recorder.Record(L"IGenericDtm::GetMenuItem", {ArgText(itemName)});
    return value == nullptr ? E_POINTER : m_recorder.ResultFor(L"IGenericDtm::GetMenuItem", E_FAIL);
}

STDMETHODIMP FakeGenericDtm::RefreshItems(SAFEARRAY* items)
{
    return Plain(L"IGenericDtm::RefreshItems", {ArgText(items)});
}

STDMETHODIMP FakeGenericDtm::UserDialog(BSTR userMessage, BSTR* answer)
{
    return AnswerText(L"IGenericDtm::UserDialog", {ArgText(userMessage)}, answer);
}

STDMETHODIMP FakeGenericDtm::ShowUserDialog(BSTR messageType, BSTR buttons, BSTR defaultButton, BSTR title,
                                            BSTR message, BSTR* answer)
{
    return AnswerText(
        L"IGenericDtm::ShowUserDialog",
        {ArgText(messageType), ArgText(buttons), ArgText(defaultButton), ArgText(title), ArgText(message)}, answer);
}

STDMETHODIMP FakeGenericDtm::GetDtmDataExchangeCallback(BSTR invokeId, IDtmDataExchange** dataExchange)
{
    constexpr wchar_t method[] = L"IGenericDtm::GetDtmDataExchangeCallback";
    m_recorder.Record(method, {ArgText(invokeId)});
    if (dataExchange == nullptr) {
        return E_POINTER;
    }
    *dataExchange = nullptr;
    CComPtr<IDtmDataExchange> found;
    {
        std::lock_guard guard(m_lock);
        if (const auto it = m_dataExchange.find(BstrToWString(invokeId)); it != m_dataExchange.end()) {
            found = it->second;
        }
    }
    // An unregistered invoke id, or one registered with null, normally fails. If the recorder
    // turns that into a success, the caller receives a null pointer with it.
    const HRESULT hr = m_recorder.ResultFor(method, found ? S_OK : E_FAIL);
    if (SUCCEEDED(hr)) {
        *dataExchange = found.Detach();
    }
    return hr;
}

STDMETHODIMP FakeGenericDtm::ReadSyncWithoutMessage(SAFEARRAY* items, SAFEARRAY** results, ULONG* status)
{
    if (status == nullptr) {
        return E_POINTER;
    }
    return Items(L"IGenericDtm::ReadSyncWithoutMessage", items, results, status);
}

STDMETHODIMP FakeGenericDtm::GetString(BSTR key, BSTR* text)
{
    constexpr wchar_t method[] = L"IGenericDtm::GetString";
    m_recorder.Record(method, {ArgText(key)});
    if (text == nullptr) {
        return E_POINTER;
    }
    const HRESULT hr = m_recorder.ResultFor(method, S_OK);
    if (SUCCEEDED(hr)) {
        const std::wstring wanted = BstrToWString(key);
        std::lock_guard guard(m_lock);
        // A key without a translation is returned as its own text: "Cancel" gives "Cancel" until
        // SetTranslation supplies another text for it.
        const auto it = m_translations.find(wanted);
        *text = AllocText(it == m_translations.end() ? wanted : it->second);
    }
    return hr;
}

STDMETHODIMP FakeGenericDtm::Fatal(BSTR source, BSTR text)
{
    return Log(L"IGenericDtm::Fatal", LogLevel::Fatal, source, text);
}

STDMETHODIMP FakeGenericDtm::Error(BSTR source, BSTR text)
{
    return Log(L"IGenericDtm::Error", LogLevel::Error, source, text);
}

STDMETHODIMP FakeGenericDtm::Debug(BSTR source, BSTR text)
{
    return Log(L"IGenericDtm::Debug", LogLevel::Debug, source, text);
}

STDMETHODIMP FakeGenericDtm::Info(BSTR source, BSTR text)
{
    return Log(L"IGenericDtm::Info", LogLevel::Info, source, text);
}

// Descends two levels, from the configuration element to the section and then to the element, each
// matched by name attribute or tag. If either is missing, or no configuration is loaded, the
// normal outcome is E_FAIL.
STDMETHODIMP FakeGenericDtm::GetElementXml(BSTR section, BSTR element, BSTR* xml)
{
    constexpr wchar_t method[] = L"IGenericDtm::GetElementXml";
    m_recorder.Record(method, {ArgText(section), ArgText(element)});
    if (xml == nullptr) {
        return E_POINTER;
    }
    std::optional<std::wstring> text;
    {
        // The lock covers the search and the serialising, since LoadConfiguration could otherwise
        // swap and free the tree while its nodes are in use. Only the finished text leaves the
        // block.
        std::lock_guard guard(m_lock);
        if (m_configuration) {
            xmlNodePtr found =
                FindChild(FindChild(m_configuration->root, BstrToWString(section)), BstrToWString(element));
            if (found != nullptr) {
                text = NodeXml(m_configuration->doc, found);
            }
        }
    }
    const HRESULT hr = m_recorder.ResultFor(method, text ? S_OK : E_FAIL);
    if (SUCCEEDED(hr)) {
        *xml = CopyBstr(text);
    }
    return hr;
}

STDMETHODIMP FakeGenericDtm::GetSectionXml(BSTR section, BSTR* xml)
{
    constexpr wchar_t method[] = L"IGenericDtm::GetSectionXml";
    m_recorder.Record(method, {ArgText(section)});
    if (xml == nullptr) {
        return E_POINTER;
    }
    std::optional<std::wstring> text;
    {
        std::lock_guard guard(m_lock);
        if (m_configuration) {
            if (xmlNodePtr found = FindChild(m_configuration->root, BstrToWString(section))) {
                text = NodeXml(m_configuration->doc, found);
            }
        }
    }
    // An engaged text means that the section was found, which is what separates S_OK from E_FAIL.
    const HRESULT hr = m_recorder.ResultFor(method, text ? S_OK : E_FAIL);
    if (SUCCEEDED(hr)) {
        *xml = CopyBstr(text);
    }
    return hr;
}

// Searches the direct children of "useCaseSection" by their id attribute and answers the element's
// lookup name. An unknown id, or no such section, gives S_OK with an empty BSTR.
STDMETHODIMP FakeGenericDtm::GetUseCaseNameByID(BSTR useCaseId, BSTR* name)
{
    constexpr wchar_t method[] = L"IGenericDtm::GetUseCaseNameByID";
    m_recorder.Record(method, {ArgText(useCaseId)});
    if (name == nullptr) {
        return E_POINTER;
    }
    std::wstring found;
    {
        const std::wstring wanted = BstrToWString(useCaseId);
        std::lock_guard guard(m_lock);
        xmlNodePtr section = m_configuration ? FindChild(m_configuration->root, L"useCaseSection") : nullptr;
        for (xmlNodePtr child = section ? section->children : nullptr; child != nullptr; child = child->next) {
            if (child->type == XML_ELEMENT_NODE && PlainAttribute(child, "id") == wanted) {
                found = ElementName(child);
                // The first match wins here, unlike in FindChild, where the last one does.
                break;
            }
        }
    }
    const HRESULT hr = m_recorder.ResultFor(method, S_OK);
    if (SUCCEEDED(hr)) {
        *name = AllocText(found);
    }
    return hr;
}

STDMETHODIMP FakeGenericDtm::NotifyPreparedToRelease() { return Plain(L"IGenericDtm::NotifyPreparedToRelease", {}); }

STDMETHODIMP FakeGenericDtm::EvaluateExpression(BSTR expression, VARIANT_BOOL* result)
{
    constexpr wchar_t method[] = L"IGenericDtm::EvaluateExpression";
    m_recorder.Record(method, {ArgText(expression)});
    if (result == nullptr) {
        return E_POINTER;
    }
    const HRESULT hr = m_recorder.ResultFor(method, S_OK);
    if (SUCCEEDED(hr)) {
        const std::wstring text = BstrToWString(expression);
        bool value = false;
        // The empty expression and the two fixed markers are decided before the table is
        // consulted, so SetExpressionResult cannot override them. Any other expression counts as
        // true only if the test stored true for exactly that text; an unknown one is false.
        if (text.empty() || text == L"$__TRUE__$") {
            value = true;
        } else if (text != L"$__FALSE__$") {
            std::lock_guard guard(m_lock);
            const auto it = m_expressions.find(text);
            value = it != m_expressions.end() && it->second;
        }
        *result = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return hr;
}

STDMETHODIMP FakeGenericDtm::GetProtocolErrorDescription(LONG status, BSTR* description)
{
    constexpr wchar_t method[] = L"IGenericDtm::GetProtocolErrorDescription";
    m_recorder.Record(method, {ArgText(status)});
    if (description == nullptr) {
        return E_POINTER;
    }
    const HRESULT hr = m_recorder.ResultFor(method, S_OK);
    if (SUCCEEDED(hr)) {
        std::lock_guard guard(m_lock);
        const auto it = m_protocolErrors.find(status);
        *description = AllocText(it == m_protocolErrors.end() ? std::wstring(L"Unknown Error") : it->second);
    }
    return hr;
}

// IGenericDtm1

STDMETHODIMP FakeGenericDtm::ReadDataFromCache(SAFEARRAY* items, SAFEARRAY** results, ULONG* status)
{
    if (status == nullptr) {
        return E_POINTER;
    }
    return Items(L"IGenericDtm1::ReadDataFromCache", items, results, status);
}

// IGenericDtm2

STDMETHODIMP FakeGenericDtm::RemoveRequestFromQueueByRequestID(BSTR requestId)
{
    return Plain(L"IGenericDtm2::RemoveRequestFromQueueByRequestID", {ArgText(requestId)});
}

STDMETHODIMP FakeGenericDtm::ReportErrorMessageToFrame(BSTR message)
{
    return Plain(L"IGenericDtm2::ReportErrorMessageToFrame", {ArgText(message)});
}

STDMETHODIMP FakeGenericDtm::FdtDeviceTypeSupported(BSTR busCategory, VARIANT_BOOL* result)
{
    return AnswerFlag(L"IGenericDtm2::FdtDeviceTypeSupported", {ArgText(busCategory)}, result);
}

STDMETHODIMP FakeGenericDtm::IsLanguageSupported(LONG languageId, VARIANT_BOOL* result)
{
    return AnswerFlag(L"IGenericDtm2::IsLanguageSupported", {ArgText(languageId)}, result);
}

STDMETHODIMP FakeGenericDtm::WriteAsync2(SAFEARRAY* values, BSTR invokeId, BSTR requestId, int priority)
{
    return Plain(L"IGenericDtm2::WriteAsync2",
                 {ArgText(values), ArgText(invokeId), ArgText(requestId), ArgText(priority)});
}

STDMETHODIMP FakeGenericDtm::ReadAsync2(SAFEARRAY* items, BSTR invokeId, BSTR requestId, int priority)
{
    return Plain(L"IGenericDtm2::ReadAsync2",
                 {ArgText(items), ArgText(invokeId), ArgText(requestId), ArgText(priority)});
}

STDMETHODIMP FakeGenericDtm::LockDataSet(VARIANT_BOOL* locked)
{
    return AnswerFlag(L"IGenericDtm2::LockDataSet", {}, locked);
}

STDMETHODIMP FakeGenericDtm::UnlockDataSet(VARIANT_BOOL* unlocked)
{
    return AnswerFlag(L"IGenericDtm2::UnlockDataSet", {}, unlocked);
}

STDMETHODIMP FakeGenericDtm::IsDataSetLocked(VARIANT_BOOL* locked)
{
    return AnswerFlag(L"IGenericDtm2::IsDataSetLocked", {}, locked);
}

// IGenericAuditTrail

STDMETHODIMP FakeGenericDtm::StartAuditSequence(VARIANT_BOOL* result)
{
    return AnswerFlag(L"IGenericAuditTrail::StartAuditSequence", {}, result);
}

STDMETHODIMP FakeGenericDtm::EndAuditSequence(VARIANT_BOOL* result)
{
    return AnswerFlag(L"IGenericAuditTrail::EndAuditSequence", {}, result);
}

STDMETHODIMP FakeGenericDtm::AuditTrailEvent(BSTR eventDocument)
{
    return Plain(L"IGenericAuditTrail::AuditTrailEvent", {ArgText(eventDocument)});
}

// ITypeInfoProvider

STDMETHODIMP FakeGenericDtm::GetRecordInfo(BSTR recordName, IRecordInfo** recordInfo)
{
    constexpr wchar_t method[] = L"ITypeInfoProvider::GetRecordInfo";
    m_recorder.Record(method, {ArgText(recordName)});
    if (recordInfo == nullptr) {
        return E_POINTER;
    }
    *recordInfo = nullptr;
    CComPtr<IRecordInfo> found;
    // Separates "registered as null" from "not registered", which both leave found empty. A test
    // can thus make a record name fail by registering null for it.
    bool set = false;
    {
        std::lock_guard guard(m_lock);
        if (const auto it = m_recordInfos.find(BstrToWString(recordName)); it != m_recordInfos.end()) {
            found = it->second;
            set = true;
        }
    }
    if (!set) {
        // Only names the test did not register reach the built-in item records. The return value
        // is not needed, since an empty found already leads to E_FAIL below.
        GetItemRecordInfo(BstrToWString(recordName).c_str(), &found);
    }
    const HRESULT hr = m_recorder.ResultFor(method, found ? S_OK : E_FAIL);
    if (SUCCEEDED(hr)) {
        *recordInfo = found.Detach();
    }
    return hr;
}

// IGenericDtmExternal

STDMETHODIMP FakeGenericDtm::GetFunctionCallDocument(int functionId, BSTR* functionCall)
{
    return AnswerText(L"IGenericDtmExternal::GetFunctionCallDocument", {ArgText(functionId)}, functionCall);
}

STDMETHODIMP FakeGenericDtm::GetMeta(int functionId, BSTR* meta)
{
    return AnswerText(L"IGenericDtmExternal::GetMeta", {ArgText(functionId)}, meta);
}

// Unlike RegisterActiveX, the first registration for an invoke id is kept. Registering host A and
// then host B under "7" leaves A in place, and the second call normally returns S_FALSE, as does a
// null host.
STDMETHODIMP FakeGenericDtm::RegisterMethodHost(IUnknown* host, BSTR invokeId, int functionId)
{
    constexpr wchar_t method[] = L"IGenericDtmExternal::RegisterMethodHost";
    m_recorder.Record(method, {ArgText(host), ArgText(invokeId), ArgText(functionId)});
    HRESULT hr = S_FALSE;
    if (host != nullptr) {
        std::lock_guard guard(m_lock);
        // The entry is made before the recorder is asked, so the host stays registered even if the
        // call is made to report a failure.
        hr = m_methodHosts.try_emplace(BstrToWString(invokeId), MethodHost{host, functionId}).second ? S_OK : S_FALSE;
    }
    return m_recorder.ResultFor(method, hr);
}

STDMETHODIMP FakeGenericDtm::UnRegisterMethodHost(BSTR invokeId)
{
    constexpr wchar_t method[] = L"IGenericDtmExternal::UnRegisterMethodHost";
    m_recorder.Record(method, {ArgText(invokeId)});
    // The host is moved out under the lock and released when the function returns, so its
    // destructor runs with m_lock free. For an unknown id nothing is removed and S_FALSE is the
    // normal outcome.
    MethodHost released{};
    HRESULT hr = S_FALSE;
    {
        std::lock_guard guard(m_lock);
        if (const auto it = m_methodHosts.find(BstrToWString(invokeId)); it != m_methodHosts.end()) {
            released = std::move(it->second);
            m_methodHosts.erase(it);
            hr = S_OK;
        }
    }
    return m_recorder.ResultFor(method, hr);
}

STDMETHODIMP FakeGenericDtm::GetMethodHostByFunctionId(int functionId, IUnknown** host)
{
    constexpr wchar_t method[] = L"IGenericDtmExternal::GetMethodHostByFunctionId";
    m_recorder.Record(method, {ArgText(functionId)});
    if (host == nullptr) {
        return E_POINTER;
    }
    *host = nullptr;
    CComPtr<IUnknown> found;
    {
        std::lock_guard guard(m_lock);
        // Hosts are keyed by invoke id, so finding one by function id takes a scan. If several
        // share a function id, the first in the map's iteration order is taken.
        for (const auto& [invokeId, registered] : m_methodHosts) {
            if (registered.functionId == functionId) {
                found = registered.host;
                break;
            }
        }
    }
    // Finding no host is not a failure: the call normally returns S_OK with a null pointer, so
    // callers have to test the pointer as well as the result.
    const HRESULT hr = m_recorder.ResultFor(method, S_OK);
    if (SUCCEEDED(hr)) {
        *host = found.Detach();
    }
    return hr;
}

STDMETHODIMP FakeGenericDtm::IsPrivateDialogEnabled(VARIANT_BOOL* enabled)
{
    return AnswerFlag(L"IGenericDtmExternal::IsPrivateDialogEnabled", {}, enabled);
}

}  // namespace wren::test
