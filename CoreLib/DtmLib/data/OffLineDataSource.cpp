/*
 * Keeps one text value per named data item in an XML document and answers reads and writes from
 * it. A load checks the text, parses it into a separate document, strips the secret items and
 * swaps it in; a write turns each value into text by its item's definition and changes the
 * matching node. Values of copies are redirected to the item they copy, then entries that have
 * become redundant are dropped and the change listener is told. Methods ending in Locked expect
 * the caller to hold m_documentLock. The mutex is not recursive, so methods that take it
 * themselves must not be called while it is held.
 */
#include "DtmLib/data/OffLineDataSource.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/data/ItemCopy.h"
#include "DtmLib/data/ValueFormat.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/ComSupport.h"
#include "platform/automation/WideFormat.h"

#include <algorithm>
#include <exception>
#include <map>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace DtmLib {

// Creation by runtime class goes through the default constructor, so the class has to keep one.
IMPLEMENT_DYNCREATE(OffLineDataSource, DataSource)

namespace {

constexpr wchar_t kRootName[] = L"configuration";
// The paths start at the document node and name direct children step by step, with case respected.
// A dataItem anywhere else in the document is kept but not found as an item.
constexpr wchar_t kDataSectionPath[] = L"configuration/dataSection";
constexpr wchar_t kDataItemPath[] = L"configuration/dataSection/dataItem";
constexpr wchar_t kDataItemName[] = L"dataItem";
constexpr wchar_t kNameAttribute[] = L"name";
constexpr wchar_t kModifiedAttribute[] = L"isValueModified";
constexpr wchar_t kReservedName[] = L"RESERVED";

// What an XML text holds, counted without parsing it, comments left out: its start tags (each "<"
// that no "/", "!" or "?" follows, one inside a CDATA section too) and its longest text, between
// tags or quoted inside one.
struct MarkupCounts {
    std::size_t startTags = 0;
    std::size_t longestText = 0;
};

// One pass with three states: outside a tag, inside a tag, and inside a quoted value in a tag. An
// element a with b="xy" and the text abc gives startTags 1 and longestText 3: the quoted value
// ends with 2 characters, the text with 3, and the end tag is not counted.
template <class Char>
MarkupCounts CountMarkup(const Char* text, std::size_t length)
{
    MarkupCounts counts;
    bool inTag = false;
    // Zero means not inside quotes; otherwise it holds the mark that opened the value, since only
    // the same mark closes it.
    Char quote = 0;
    std::size_t textStart = 0;
    // The comparison also keeps the unsigned subtraction from wrapping: after a comment that is
    // not closed, textStart lies beyond the end of the text.
    const auto textEnds = [&](std::size_t at) {
        if (at > textStart) counts.longestText = std::max(counts.longestText, at - textStart);
    };
    for (std::size_t at = 0; at < length; ++at) {
        const Char c = text[at];
        if (quote != 0) {
            // Inside quotes a ">" or the other kind of quotation mark is plain text and must not
            // end the tag or the value.
            if (c != quote) continue;
            textEnds(at);
            quote = 0;
        } else if (inTag && (c == '"' || c == '\'')) {
            quote = c;
            textStart = at + 1;
        } else if (c == '<' && !inTag && at + 3 < length && text[at + 1] == '!' && text[at + 2] == '-' &&
                   text[at + 3] == '-') {
            // A comment, skipped to its end: its words are neither text nor quotes.
            textEnds(at);
            // Starts behind the four characters that open the comment and stops at the "--" of its
            // end. The bound at + 2 keeps all three comparisons inside the text.
            for (at += 4; at + 2 < length && !(text[at] == '-' && text[at + 1] == '-' && text[at + 2] == '>');) ++at;
            // Moves on to the closing ">", which the loop's own increment then passes.
            at += 2;
            textStart = at + 1;
        } else if (c == '<') {
            // Text is measured only when a tag opens from outside one; inside a tag, textStart
            // still belongs to an earlier text.
            if (!inTag) textEnds(at);
            inTag = true;
            if (at + 1 < length && text[at + 1] != '/' && text[at + 1] != '!' && text[at + 1] != '?')
                ++counts.startTags;
        } else if (c == '>' && inTag) {
            inTag = false;
            textStart = at + 1;
        }
    }
    // Text that runs to the end without a further tag, or a quote left open, still counts toward
    // the longest text.
    if (!inTag || quote != 0) textEnds(length);
    return counts;
}

// A new, empty document that keeps white space, so that every value reads back as written.
CComPtr<IXMLDOMDocument2> NewDocument()
{
    CComPtr<IXMLDOMDocument2> document;
    if (FAILED(CreateXmlDocument(&document)) || !document) {
        return nullptr;
    }
    document->put_async(VARIANT_FALSE);
    // Has to be set before loadXML: MSXML decides while parsing whether white space is kept, so
    // setting it later would not bring it back.
    document->put_preserveWhiteSpace(VARIANT_TRUE);
    return document;
}

// The attribute node of that name, or null.
CComPtr<IXMLDOMNode> AttributeNode(IXMLDOMNode* node, const wchar_t* name)
{
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    // Compared with S_OK rather than tested with FAILED, because MSXML reports "nothing there" as
    // S_FALSE, which counts as a success code. The same holds for getNamedItem below.
    if (node->get_attributes(&attributes) != S_OK || !attributes) {
        return nullptr;
    }
    CComPtr<IXMLDOMNode> attribute;
    if (attributes->getNamedItem(CComBSTR(name), &attribute) != S_OK) {
        return nullptr;
    }
    return attribute;
}

// Nothing means the attribute is missing or unreadable; an attribute that is present but empty
// gives an empty string. FindDataItemNodeLocked relies on this difference.
std::optional<std::wstring> AttributeText(IXMLDOMNode* node, const wchar_t* name)
{
    CComPtr<IXMLDOMNode> attribute = AttributeNode(node, name);
    if (!attribute) {
        return std::nullopt;
    }
    CComBSTR text;
    if (FAILED(attribute->get_text(&text))) {
        return std::nullopt;
    }
    return wren::BstrToWString(text);
}

// Why a data set declares an entity whose text the parser leaves out: one that names a file
// (SYSTEM or PUBLIC), which is never fetched, so each value that refers to it would load empty.
// The DTM writes no entity of its own. Read from the text: the parsed document holds no trace.
std::optional<std::wstring> ExternalEntityFault(std::wstring_view text)
{
    constexpr std::wstring_view kDeclaration = L"<!ENTITY";
    const auto isSpace = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
    // Each search resumes one character after the last hit, so a harmless first declaration does
    // not hide a later one. The search is purely textual and takes no notice of comments or CDATA
    // sections.
    for (std::size_t at = text.find(kDeclaration); at != std::wstring_view::npos;
         at = text.find(kDeclaration, at + 1)) {
        // next stops at text.size() at the latest, so the substr calls below cannot throw on a
        // declaration that is cut off.
        std::size_t next = at + kDeclaration.size();
        const auto skipSpace = [&] {
            while (next < text.size() && isSpace(text[next])) ++next;
        };
        skipSpace();
        // A parameter entity has a "%" before its name. For "% x SYSTEM", the sign and the space
        // are skipped, the name is x and the keyword SYSTEM.
        if (next < text.size() && text[next] == L'%') {
            ++next;
            skipSpace();
        }
        const std::size_t nameStart = next;
        while (next < text.size() && !isSpace(text[next]) && text[next] != L'>') ++next;
        const std::wstring_view name = text.substr(nameStart, next - nameStart);
        skipSpace();
        // Both keywords have six letters, so one slice serves for either. An entity with its text
        // given inline has a quotation mark here and passes.
        const std::wstring_view keyword = text.substr(next, 6);
        if (keyword == L"SYSTEM" || keyword == L"PUBLIC") {
            // Bounds the message, as the name comes from the loaded text and may be of any length.
            constexpr std::size_t kShownCharacters = 40;
            return L"it declares the entity " + std::wstring(name.substr(0, kShownCharacters)) + L" as " +
                   std::wstring(keyword) +
                   L", a file whose text is not read: the values that refer to it would load empty";
        }
    }
    return std::nullopt;
}

// The nodes of the path, in document order.
std::vector<CComPtr<IXMLDOMNode>> SelectNodes(IXMLDOMDocument2* document, const wchar_t* path)
{
    // A list of its own, holding a reference to each node, so callers can remove nodes from the
    // document while they loop over it. A failed query gives an empty list, the same as no match.
    std::vector<CComPtr<IXMLDOMNode>> nodes;
    CComPtr<IXMLDOMNodeList> list;
    if (document == nullptr || FAILED(document->selectNodes(CComBSTR(path), &list)) || !list) {
        return nodes;
    }
    long count = 0;
    if (FAILED(list->get_length(&count))) {
        return nodes;
    }
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> node;
        if (list->get_item(i, &node) == S_OK && node) {
            nodes.push_back(node);
        }
    }
    return nodes;
}

// The value in the text form of the offline data set; throws when it does not convert.
std::wstring ValueText(const DataItemDefinition& definition, const ItemValue& value)
{
    // Floats go through StoredFloatText so that they have one stored form, whatever form the value
    // came in.
    if (definition.GetDataType() == DataItemType::Float) {
        return StoredFloatText(value.GetFloatValue());
    }
    return value.GetStringValue();
}

}  // namespace

// The new document has no elements yet. Until a data set is loaded, a write of a defined item
// therefore finds no dataSection and gives kStatusItemNotInDataSet.
OffLineDataSource::OffLineDataSource() : m_document(NewDocument())
{
    if (!m_document) {
        DTM_LOG_ERROR("OffLineDataSource::OffLineDataSource Dom Document could not be created");
    }
}

OffLineDataSource::~OffLineDataSource() = default;

void OffLineDataSource::Initialize() {}

short OffLineDataSource::LoadXML(const std::wstring& xml, std::wstring* reason)
{
    return LoadXmlBstr(CComBSTR(xml), reason);
}

// The checks run from cheap to costly: the limits and the entity search scan the raw text, and
// only then is a document built. A refusal at any stage returns before m_document is touched.
short OffLineDataSource::LoadXmlBstr(BSTR xml, std::wstring* reason)
{
    DTM_SCOPE_TRACE(" OffLineDataSource::LoadXML");
    // Gives every refusal the same ending: the reason is stored if the caller wants one, and the
    // result is VARIANT_FALSE.
    const auto refuse = [reason](std::wstring why) {
        if (reason != nullptr) *reason = std::move(why);
        return static_cast<short>(VARIANT_FALSE);
    };
    {
        // Held only for this test and again for the swap, so reads and writes on the other thread
        // go on while a long text is parsed.
        const std::lock_guard<std::mutex> guard(m_documentLock);
        if (!m_document) {
            DTM_LOG_ERROR("OffLineDataSource::LoadXML Dom Document null");
            return refuse(L"there is no offline data set to load it into");
        }
    }
    // SysStringLen gives 0 for a null BSTR, so the loop reads nothing; such a text gets past the
    // limits and is left to the parser.
    const MarkupCounts counts = CountMarkup(xml, SysStringLen(xml));
    // Exactly kMaxOffLineElements start tags still pass; one more is refused. The text limit works
    // the same way.
    if (counts.startTags > kMaxOffLineElements) {
        DTM_LOG_ERROR("OffLineDataSource::LoadXML Loading XML failed: too many elements");
        return refuse(L"it holds " + std::to_wstring(counts.startTags) + L" elements, more than the " +
                      std::to_wstring(kMaxOffLineElements) + L" an offline data set may have");
    }
    if (counts.longestText > kMaxOffLineText) {
        DTM_LOG_ERROR("OffLineDataSource::LoadXML Loading XML failed: a text too long");
        return refuse(L"it holds a text of " + std::to_wstring(counts.longestText) + L" characters, more than the " +
                      std::to_wstring(kMaxOffLineText) + L" a value may have");
    }
    if (const std::optional<std::wstring> fault = ExternalEntityFault(std::wstring_view(xml, SysStringLen(xml)))) {
        DTM_LOG_ERROR("OffLineDataSource::LoadXML Loading XML failed: an external entity");
        return refuse(*fault);
    }
    // Parsed into a new document first: a text that is refused leaves the data set alone.
    CComPtr<IXMLDOMDocument2> loaded = NewDocument();
    VARIANT_BOOL parsed = VARIANT_FALSE;
    if (!loaded) return refuse(L"no XML document can be created");
    // Both results are needed: for text that is not well formed, loadXML returns S_FALSE, which
    // FAILED does not catch, and sets parsed to VARIANT_FALSE.
    if (FAILED(loaded->loadXML(xml, &parsed)) || parsed != VARIANT_TRUE) {
        DTM_LOG_ERROR("OffLineDataSource::LoadXML Loading XML failed");
        return refuse(L"not XML: " + ParseErrorText(loaded));
    }
    CComPtr<IXMLDOMElement> root;
    CComBSTR rootName;
    if (loaded->get_documentElement(&root) != S_OK || !root || FAILED(root->get_nodeName(&rootName)) ||
        wren::BstrToWString(rootName) != kRootName) {
        DTM_LOG_ERROR("OffLineDataSource::LoadXML Loading XML failed: not an offline data set");
        return refuse(L"its document element is <" + wren::BstrToWString(rootName) + L">, not <" + kRootName + L">");
    }
    // Done before the swap, while the document is still local: no reader sees the secret items,
    // and the configuration helper is asked without holding the lock.
    RemoveSecretItems(loaded);
    {
        const std::lock_guard<std::mutex> guard(m_documentLock);
        m_document = loaded;
    }
    // Comes before TellChanged, so that a listener fetching the data set gets it with the
    // redundant copies already gone.
    DropCopiesOfStoredItems();
    TellChanged();
    return VARIANT_TRUE;
}

// An empty function turns the notification off. One listener is kept, so a new one replaces the
// last.
void OffLineDataSource::SetChangeListener(std::function<void()> listener)
{
    const std::lock_guard<std::mutex> guard(m_documentLock);
    m_changeListener = std::move(listener);
}

// Calls a copy of the listener after the lock is released. A listener that calls GetXML would
// otherwise wait for a lock its own thread holds.
void OffLineDataSource::TellChanged() const
{
    std::function<void()> listener;
    {
        const std::lock_guard<std::mutex> guard(m_documentLock);
        listener = m_changeListener;
    }
    if (listener) listener();
}

// Works on the document passed in and takes no lock, so it must be given a document that is not
// shared yet. A node that cannot be removed is logged and the loop goes on with the next.
void OffLineDataSource::RemoveSecretItems(IXMLDOMDocument2* document) const
{
    for (const CComPtr<IXMLDOMNode>& node : SelectNodes(document, kDataItemPath)) {
        const std::wstring name = AttributeText(node, kNameAttribute).value_or(std::wstring());
        if (!IsItemSecret(name)) continue;
        CComPtr<IXMLDOMNode> parent;
        CComPtr<IXMLDOMNode> removed;
        if (node->get_parentNode(&parent) != S_OK || !parent || FAILED(parent->removeChild(node, &removed))) {
            DTM_LOG_ERROR(L"OffLineDataSource::RemoveSecretItems cannot remove the secret item " + name);
        }
    }
}

bool OffLineDataSource::IsItemSecret(const std::wstring& name) const
{
    // An item without a name, or a source without a configuration helper, counts as not secret.
    if (name.empty() || _ConfigurationHelper == nullptr) return false;
    return _ConfigurationHelper->IsDataItemSecret(name);
}

// Returns an empty string both without a document and when serialising fails; GetXML passes either
// on unchanged.
std::wstring OffLineDataSource::DocumentText() const
{
    const std::lock_guard<std::mutex> guard(m_documentLock);
    if (!m_document) {
        return std::wstring();
    }
    CComBSTR xml;
    if (FAILED(m_document->get_xml(&xml))) {
        DTM_LOG_ERROR("OffLineDataSource::GetXML serialising failed");
        return std::wstring();
    }
    return wren::BstrToWString(xml);
}

std::wstring OffLineDataSource::GetXML() const
{
    // The lock is held only while the text is made. Parsing it again gives a separate document
    // whose secret items can be removed without touching the live one.
    const std::wstring whole = DocumentText();
    if (whole.empty()) return whole;
    // Secret items stay in memory for this session's writes but never leave in the text.
    CComPtr<IXMLDOMDocument2> copy = NewDocument();
    VARIANT_BOOL parsed = VARIANT_FALSE;
    if (!copy || FAILED(copy->loadXML(CComBSTR(whole.c_str()), &parsed)) || parsed != VARIANT_TRUE) {
        DTM_LOG_ERROR("OffLineDataSource::GetXML the data set does not parse again");
        return std::wstring();
    }
    RemoveSecretItems(copy);
    CComBSTR xml;
    if (FAILED(copy->get_xml(&xml))) {
        DTM_LOG_ERROR("OffLineDataSource::GetXML serialising failed");
        return std::wstring();
    }
    return wren::BstrToWString(xml);
}

void OffLineDataSource::GetOffLineItems(ItemCollection& items) const
{
    const std::lock_guard<std::mutex> guard(m_documentLock);
    for (const CComPtr<IXMLDOMNode>& node : SelectNodes(m_document, kDataItemPath)) {
        // An item without a name attribute is listed under an empty name, though a lookup by the
        // empty name does not match it.
        const std::wstring name = AttributeText(node, kNameAttribute).value_or(std::wstring());
        if (name != kReservedName) {
            items.Add(Item(name));
        }
    }
}

// Takes the lock itself; code that already holds it has to use FindDataItemNodeLocked.
CComPtr<IXMLDOMNode> OffLineDataSource::GetDataItemNode(std::wstring name) const
{
    DTM_SCOPE_TRACE("OffLineDataSource::GetDataItemNode");
    const std::lock_guard<std::mutex> guard(m_documentLock);
    return FindDataItemNodeLocked(name);
}

// Walks the items in document order, so with duplicate names the first one is read and written.
// The cost grows with the number of items for each lookup.
CComPtr<IXMLDOMNode> OffLineDataSource::FindDataItemNodeLocked(const std::wstring& name) const
{
    // Compared here rather than in the path, so that every name is matched as plain text.
    for (const CComPtr<IXMLDOMNode>& node : SelectNodes(m_document, kDataItemPath)) {
        // A missing attribute compares unequal to any string, so an empty name matches only an
        // item whose name attribute is present and empty.
        if (AttributeText(node, kNameAttribute) == name) {
            return node;
        }
    }
    return nullptr;
}

// An item with no content gives an empty string, not nothing, so Read reports it as found.
std::optional<std::wstring> OffLineDataSource::ReadTextLocked(const std::wstring& name) const
{
    CComPtr<IXMLDOMNode> node = FindDataItemNodeLocked(name);
    if (!node) {
        return std::nullopt;
    }
    CComBSTR text;
    if (FAILED(node->get_text(&text))) {
        return std::nullopt;
    }
    return wren::BstrToWString(text);
}

bool OffLineDataSource::IsItemCachable(std::wstring name) const
{
    const DataItemDefinition* definition = FindItemDefinition(name);
    return definition != nullptr && definition->IsCachable();
}

// The getters are called only for their conversion: the result is thrown away, and an exception
// means the value does not fit. A null definition and the types under default pass unchecked.
StatusCode OffLineDataSource::ValidateValue(DataItemDefinition* definition, ItemValue value)
{
    if (definition == nullptr) {
        return kStatusSuccess;
    }
    try {
        switch (definition->GetDataType()) {
        case DataItemType::Bit:
        case DataItemType::UInt8: static_cast<void>(value.GetShortValue()); break;
        case DataItemType::Bool: static_cast<void>(value.GetBoolValue()); break;
        case DataItemType::Byte: static_cast<void>(value.GetByteValue()); break;
        case DataItemType::Int16:
        case DataItemType::UInt16:
        case DataItemType::UInt24: static_cast<void>(value.GetIntValue()); break;
        case DataItemType::UInt32: {
            // Values above the signed range are the item's own (a join key part up to 2^32 - 1).
            CComVariant copy = value.GetValue();
            if (copy.vt == VT_UNKNOWN || FAILED(copy.ChangeType(VT_UI4))) return kStatusValueNotConvertible;
            break;
        }
        case DataItemType::Float: static_cast<void>(value.GetFloatValue()); break;
        case DataItemType::String:
        case DataItemType::Time_Value:
        case DataItemType::PackedAscii: static_cast<void>(value.GetStringValue()); break;
        default: break;
        }
    } catch (const std::exception&) {
        return kStatusValueNotConvertible;
    }
    return kStatusSuccess;
}

// Works in three passes: find out which items are copies, fetch all texts under one lock, then
// build the results without it. The three lists run parallel to items by position, so each pass
// has to add exactly one entry per item.
StatusCode OffLineDataSource::Read(ItemCollection& items, ItemValueResultCollection& results)
{
    DTM_SCOPE_TRACE("OffLineDataSource::Read");
    // A copy is answered from the item it copies; its own entry (a data set saved before copies
    // followed their item) only stands in while the data set lacks that item.
    std::vector<std::optional<ItemCopy>> copies;
    copies.reserve(items.size());
    for (const Item& item : items) copies.push_back(ItemCopyOf(FindCachedItemDefinition(item.GetName())));
    std::vector<std::optional<std::wstring>> texts;
    std::vector<std::optional<std::wstring>> copied;
    texts.reserve(items.size());
    copied.reserve(items.size());
    {
        // One lock for the whole request, so all answers come from the same state of the data set
        // even if a load swaps the document meanwhile.
        const std::lock_guard<std::mutex> guard(m_documentLock);
        std::size_t index = 0;
        for (const Item& item : items) {
            const std::optional<ItemCopy>& copy = copies[index++];
            // Both texts are fetched for a copy, since only the next pass decides whether its item
            // or its own entry answers.
            copied.push_back(copy ? ReadTextLocked(copy->item) : std::nullopt);
            texts.push_back(ReadTextLocked(item.GetName()));
        }
    }
    bool found = false;
    std::size_t index = 0;
    for (const Item& item : items) {
        const std::optional<ItemCopy>& copy = copies[index];
        const std::optional<std::wstring>& source = copied[index];
        const std::optional<std::wstring>& text = texts[index++];
        CComVariant value;
        if (copy && source) {
            const std::optional<CComVariant> bit = CopiedValue(*copy, CComVariant(std::wstring_view(*source)));
            if (!bit) {
                DTM_LOG_ERROR(L"OffLineDataSource::Read " + item.GetName() + L": " + copy->item +
                              L" holds no integer to take a bit of");
                results.Add(ItemValueResult(item.GetName(), CComVariant(), kStatusValueNotConvertible));
                continue;
            }
            // Turned back into a string, because reads answer in text and a copy should look like
            // any other item. If that conversion fails, the item's text is used as it is.
            CComVariant shown;
            if (FAILED(VariantChangeType(&shown, &*bit, 0, VT_BSTR))) shown = std::wstring_view(*source);
            value = shown;
        } else if (text) {
            value = CComVariant(std::wstring_view(*text));
        } else {
            results.Add(ItemValueResult(item.GetName(), CComVariant(), kStatusItemNotInDataSet));
            continue;
        }
        results.Add(ItemValueResult(item.GetName(), value, kStatusSuccess));
        // Only successful answers reach this point, so a missing or unusable value does not enter
        // the cache.
        if (IsItemCachable(item.GetName())) {
            UpdateCacheValue(item.GetName(), CurrentTime(), value);
        }
        found = true;
    }
    // One hit is enough: three items of which one is found give success, with the other two marked
    // in their own results. An empty request gives failure.
    return found ? kStatusSuccess : kStatusFailure;
}

StatusCode OffLineDataSource::Read(DtmReadRequest* request)
{
    if (request == nullptr) {
        return kStatusBadRequest;
    }
    // A local collection, as the overload called below takes a reference it could change. The
    // request's earlier results are replaced, not added to.
    ItemCollection items = request->GetItems();
    ItemValueResultCollection results;
    const StatusCode status = Read(items, results);
    request->results = results;
    request->SetStatusCode(status);
    return status;
}

StatusCode OffLineDataSource::StoreTextLocked(const std::wstring& name, const std::wstring& text)
{
    if (!m_document) {
        return kStatusFailure;
    }
    // A text the document cannot hold (a control character, a zero) is refused by the DOM
    // before anything changes, so the saved data set always loads again.
    const auto failure = [](HRESULT hr) {
        // Tells a text that XML cannot hold, which is the value's fault, from other DOM errors,
        // which are reported as a general failure.
        return hr == XML_E_INVALID_CHARACTER ? kStatusValueNotConvertible : kStatusFailure;
    };
    // An existing item is changed in place, so its position and its other attributes stay as they
    // are.
    if (CComPtr<IXMLDOMNode> node = FindDataItemNodeLocked(name)) {
        CComPtr<IXMLDOMNode> modified = AttributeNode(node, kModifiedAttribute);
        CComBSTR previous;
        // The old text is fetched before the new one is set, to be put back if the mark cannot be
        // changed. If it cannot be read, nothing is written.
        HRESULT hr = node->get_text(&previous);
        if (SUCCEEDED(hr)) hr = node->put_text(CComBSTR(text));
        if (FAILED(hr)) {
            return failure(hr);
        }
        if (modified && FAILED(modified->put_text(CComBSTR(L"true")))) {
            node->put_text(previous);  // all or nothing
            return kStatusFailure;
        }
        return kStatusSuccess;
    }
    CComPtr<IXMLDOMNode> section;
    // A path without a match gives S_FALSE, so only S_OK with a node counts as found.
    if (m_document->selectSingleNode(CComBSTR(kDataSectionPath), &section) != S_OK || !section) {
        return kStatusItemNotInDataSet;
    }
    CComPtr<IXMLDOMElement> element;
    // The element is completed before it is attached. Each step runs only if the one before
    // succeeded, so hr keeps the first error, and a failure on the way leaves the document without
    // a half-built item.
    HRESULT hr = m_document->createElement(CComBSTR(kDataItemName), &element);
    if (SUCCEEDED(hr)) hr = element->setAttribute(CComBSTR(kNameAttribute), CComVariant(std::wstring_view(name)));
    if (SUCCEEDED(hr)) hr = element->setAttribute(CComBSTR(kModifiedAttribute), CComVariant(L"false"));
    if (SUCCEEDED(hr)) hr = element->put_text(CComBSTR(text));
    if (SUCCEEDED(hr)) hr = section->appendChild(element, nullptr);
    return SUCCEEDED(hr) ? kStatusSuccess : failure(hr);
}

// Definition lookup, validation and conversion come before the lock, which is held only for the
// change to the document.
StatusCode OffLineDataSource::StoreValue(const std::wstring& name, const ItemValue& value)
{
    DataItemDefinition* definition = FindItemDefinition(name);
    if (definition == nullptr) {
        // An item the configuration does not know has no text form: refuse it.
        DTM_LOG_ERROR(L"OffLineDataSource::Write no definition for item = " + name);
        return kStatusFailure;
    }
    const StatusCode valid = ValidateValue(definition, value);
    if (!valid.IsSuccess()) {
        return valid;
    }
    std::wstring text;
    try {
        text = ValueText(*definition, value);
    } catch (const std::exception&) {
        return kStatusValueNotConvertible;
    }
    if (text.size() > kMaxOffLineText) {
        DTM_LOG_ERROR(L"OffLineDataSource::Write the text of item " + name + L" is longer than a value may be");
        return kStatusValueNotConvertible;
    }
    StatusCode stored = kStatusFailure;
    // An exception here becomes a failure of this one item, so that Write can go on with the
    // remaining values.
    try {
        const std::lock_guard<std::mutex> guard(m_documentLock);
        stored = StoreTextLocked(name, text);
    } catch (const std::exception&) {
        stored = kStatusFailure;
    }
    if (!stored.IsSuccess()) {
        DTM_LOG_ERROR(L"OffLineDataSource::Write item not stored = " + name + L" status = " +
                      std::to_wstring(static_cast<std::int32_t>(stored.GetCode())));
    }
    return stored;
}

StatusCode OffLineDataSource::StoreCopy(const std::wstring& name, const ItemCopy& copy, const ItemValue& value)
{
    // A negative bit marks a copy of the whole item: the value is stored under the item's name and
    // checked against the item's definition, not the copy's.
    if (copy.bit < 0) return StoreValue(copy.item, ItemValue(copy.item, value.GetValueRef()));
    std::optional<std::wstring> current;
    {
        const std::lock_guard<std::mutex> guard(m_documentLock);
        current = ReadTextLocked(copy.item);
    }
    // Without the item (a data set saved before it was kept) the bit is kept on its own.
    if (!current) return StoreValue(name, value);
    // The bit is merged into the item's current value so that its other bits survive. If the copy
    // stands for the lowest bit and the item holds 4, writing 1 stores 5.
    const std::optional<std::int32_t> merged =
        WithCopiedBit(copy, CComVariant(std::wstring_view(*current)), value.GetValueRef());
    if (!merged) {
        DTM_LOG_ERROR(L"OffLineDataSource::Write " + name + L" is not stored: it or " + copy.item + L" is no integer");
        return kStatusValueNotConvertible;
    }
    return StoreValue(copy.item, ItemValue(copy.item, CComVariant(static_cast<int>(*merged))));
}

StatusCode OffLineDataSource::Write(ItemValueCollection& values, ItemResultCollection& results)
{
    DTM_SCOPE_TRACE("OffLineDataSource::Write");
    // The items first, then the copies: an item written in the same request keeps its own value,
    // and its copies answer with its result.
    std::map<std::wstring, StatusCode> stored;
    // Points into values, which must therefore stay unchanged until the second loop is done.
    std::vector<std::pair<const ItemValue*, ItemCopy>> copies;
    for (const ItemValue& value : values) {
        const std::wstring& name = value.GetName();
        if (name.empty()) {
            continue;
        }
        if (std::optional<ItemCopy> copy = ItemCopyOf(FindCachedItemDefinition(name))) {
            copies.emplace_back(&value, std::move(*copy));
            continue;
        }
        // With the same name twice in a request, both values are stored in order, the last one
        // stays, and both results show the last status.
        stored.insert_or_assign(name, StoreValue(name, value));
    }
    for (const auto& [value, copy] : copies) {
        const auto item = stored.find(copy.item);
        // Also true when the item's own write failed: the copy then reports that failure, and its
        // own value is not tried.
        if (item != stored.end()) {
            stored.insert_or_assign(value->GetName(), item->second);
        } else {
            // The item's name is not added to stored here. Several bit copies of one item are thus
            // each merged in turn, building on what the one before has written.
            stored.insert_or_assign(value->GetName(), StoreCopy(value->GetName(), copy, *value));
        }
    }
    bool changed = false;
    for (const ItemValue& value : values) {
        if (value.GetName().empty()) continue;
        // at() finds an entry for each named value, because the loops above recorded a status for
        // every item and every copy.
        results.Add(ItemResult(value.GetName(), stored.at(value.GetName())));
        changed = changed || stored.at(value.GetName()).IsSuccess();
    }
    DropCopiesOfStoredItems();
    if (changed) TellChanged();
    // Success here means the request was carried out; which values were stored is told only by the
    // results.
    return kStatusSuccess;
}

// Runs in two steps because GetOffLineItems takes the lock itself and the definitions are looked
// up without it. The names found are then checked again under the lock, as the document may have
// changed in between.
void OffLineDataSource::DropCopiesOfStoredItems()
{
    ItemCollection names;
    GetOffLineItems(names);
    std::vector<std::wstring> stale;
    std::vector<std::wstring> copied;
    for (const Item& item : names) {
        if (std::optional<ItemCopy> copy = ItemCopyOf(FindLoadedItemDefinition(item.GetName()))) {
            stale.push_back(item.GetName());
            copied.push_back(copy->item);
        }
    }
    const std::lock_guard<std::mutex> guard(m_documentLock);
    for (std::size_t index = 0; index < stale.size(); ++index) {
        // A copy whose item is absent keeps its entry, as that is the only place its value is
        // held.
        if (!FindDataItemNodeLocked(copied[index])) continue;
        CComPtr<IXMLDOMNode> node = FindDataItemNodeLocked(stale[index]);
        CComPtr<IXMLDOMNode> parent;
        CComPtr<IXMLDOMNode> removed;
        if (!node || node->get_parentNode(&parent) != S_OK || !parent || FAILED(parent->removeChild(node, &removed))) {
            DTM_LOG_ERROR(L"OffLineDataSource::DropCopiesOfStoredItems cannot remove " + stale[index]);
        }
    }
}

StatusCode OffLineDataSource::Write(DtmWriteRequest* request)
{
    if (request == nullptr) {
        return kStatusBadRequest;
    }
    ItemValueCollection values = request->GetValues();
    ItemResultCollection results;
    const StatusCode status = Write(values, results);
    request->results = results;
    request->SetStatusCode(status);
    return status;
}

}  // namespace DtmLib
