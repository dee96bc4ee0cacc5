#pragma once
// OffLineDataSource: the data source that answers reads and writes from the offline data set,
// an XML document persisted with the DTM:
//
//   <configuration>
//     <dataSection>
//       <dataItem name="tag" isValueModified="false">WREN</dataItem>
//       ...
//
// one text value per item (reads give the text as a string, not converted to the item's
// type). Items named "RESERVED" are left out of the list of offline items but can be read and
// written. Everything else in the document is kept as it is. A write of an existing item sets
// its isValueModified mark to "true" (when it has the attribute); an item added by a write
// starts with "false".
//
// Copies (ItemCopy.h: copyOf, copyBit) follow the item they copy: a read answers a copy from that
// item's value (the bit of it), a write stores the copy's value in that item (sets the bit in it),
// and the data set keeps no entry of a copy beside its item, so every road that sets the data set
// (a new one, a load, an upload, an edit) leaves the copies equal to their items. A copy whose
// item the data set lacks keeps an entry of its own.
//
// Threads: reads and writes run on the worker thread while the business object loads, saves
// and lists the data set on the user-interface thread; the document is guarded by a lock,
// which is not held while the configuration helper or the value cache is used. The change
// listener is called on the thread that changed the data set, outside the lock.

#include "DtmLib/data/DataSource.h"

#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace DtmLib {

class DataItemDefinition;
struct ItemCopy;

class OffLineDataSource : public DataSource {
    DECLARE_DYNCREATE(OffLineDataSource)

public:
    using DataSource::Read;
    using DataSource::Write;

    // Creates an empty document; when that fails the source has none (logged): reads find no
    // item, writes fail per item, LoadXML gives 0 and GetXML "".
    OffLineDataSource();
    ~OffLineDataSource() override;

    void Initialize() override;

    // Replaces the data set by the parsed text: VARIANT_TRUE (-1) when loaded. Text that does
    // not parse, or whose document element is no "configuration", is refused (logged) with
    // VARIANT_FALSE (0) and the data set stays as it was. Secret items (a set saved before they
    // were left out) are dropped. A refusal says why in *reason when it is given (the parser's
    // reason with its line and column, or the document element found).
    // A text with more than kMaxOffLineElements elements, or a text between tags or a quoted
    // attribute value longer than kMaxOffLineText, is refused before it is parsed.
    short LoadXML(const std::wstring& xml, std::wstring* reason = nullptr);
    // The same from the counted text of a BSTR, parsed without a copy of it.
    short LoadXmlBstr(BSTR xml, std::wstring* reason = nullptr);
    // The most elements an offline data set may hold: the DTM's own holds a few hundred items, and
    // the parsed document costs some 200 bytes an element.
    static constexpr std::size_t kMaxOffLineElements = 65536;
    // The longest value an item of the data set may have: the DTM's longest is 32 characters, and
    // a text held as wide characters costs four bytes a character in each copy.
    static constexpr std::size_t kMaxOffLineText = 65536;
    // The whole data set as XML text, without secret items (the text is what is persisted);
    // "" without a document.
    std::wstring GetXML() const;
    // Appends one item per "configuration/dataSection/dataItem", in document order, named by
    // its "name" (empty when missing), leaving out "RESERVED". items is not emptied first.
    void GetOffLineItems(ItemCollection& items) const;

    // One result per item in order: the text (VT_BSTR) and 0, or VT_EMPTY and 0x8000002D
    // when the data set has no such item (a copy: neither it nor its item; 0x8000001B when its
    // bit is asked of a text that is no integer). Cachable items go into the value cache. 0 when at
    // least one item was found, else 0x80000000.
    StatusCode Read(ItemCollection& items, ItemValueResultCollection& results) override;
    // Reads the request's items into its results and status; returns the status.
    StatusCode Read(DtmReadRequest* request) override;
    // One result per value with a name, in order; the overall status is 0. Per item: 0 when
    // stored; 0x8000001B when the value does not convert to the item's type, its text holds
    // a character XML cannot hold (a control character, a zero) or is longer than
    // kMaxOffLineText; 0x80000000 when
    // the item has no definition or the document cannot be changed; 0x8000002D when the item
    // is new and the data set has no "dataSection" to take it. A failed item changes nothing.
    StatusCode Write(ItemValueCollection& values, ItemResultCollection& results) override;
    // Writes the request's values into its results and status; returns the status.
    StatusCode Write(DtmWriteRequest* request) override;

    // Called after every change of the data set: a write that stored a value, a load.
    void SetChangeListener(std::function<void()> listener);

    // The "dataItem" whose "name" equals name exactly (quotation marks and all), or null.
    CComPtr<IXMLDOMNode> GetDataItemNode(std::wstring name) const;
    // The "cachable" flag of the item's definition; false without one.
    bool IsItemCachable(std::wstring name) const;
    // The "secret" flag of the item's definition; false without one (not recorded as missing).
    bool IsItemSecret(const std::wstring& name) const;
    // 0 when the value converts to the definition's data type, else 0x8000001B.
    StatusCode ValidateValue(DataItemDefinition* definition, ItemValue value);

private:
    CComPtr<IXMLDOMNode> FindDataItemNodeLocked(const std::wstring& name) const;
    // Removes the secret items of a document no other thread sees.
    void RemoveSecretItems(IXMLDOMDocument2* document) const;
    // The document as it stands, secrets included.
    std::wstring DocumentText() const;
    // Stores one value of an item that is no copy; the item's status.
    StatusCode StoreValue(const std::wstring& name, const ItemValue& value);
    // Stores a copy's value in the item it copies; the copy's status.
    StatusCode StoreCopy(const std::wstring& name, const ItemCopy& copy, const ItemValue& value);
    // Removes the entries of copies whose item the data set holds.
    void DropCopiesOfStoredItems();
    // The text of the item's node, or nothing when there is none.
    std::optional<std::wstring> ReadTextLocked(const std::wstring& name) const;
    // Stores the text; the status of the item.
    StatusCode StoreTextLocked(const std::wstring& name, const std::wstring& text);

    // Calls the change listener, if there is one.
    void TellChanged() const;

    mutable std::mutex m_documentLock;
    CComPtr<IXMLDOMDocument2> m_document;
    std::function<void()> m_changeListener;  // guarded by m_documentLock
};

}  // namespace DtmLib
