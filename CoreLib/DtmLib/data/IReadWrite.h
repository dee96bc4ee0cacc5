#pragma once
// IReadWrite: how screens, method pages, upload/download and feature conditions read items
// and hand values to the value cache, whoever answers (the business object, a user-interface
// object, a screen binding). Implementers supply ReadItems, the collection ReadDataFromCache
// and the collection WriteDataToCache; the single-item forms are the same for everyone.
//
// An implementer that overrides a collection form hides the single-item overloads of the same
// name: add "using IReadWrite::ReadDataFromCache; using IReadWrite::WriteDataToCache;".

#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/data/Items.h"

#include <string>

namespace DtmLib {

class IReadWrite {
public:
    virtual ~IReadWrite() = default;

    virtual StatusCode ReadItems(ItemCollection& items, ItemValueResultCollection& results) = 0;
    virtual StatusCode ReadDataFromCache(ItemCollection& items, ItemValueResultCollection& results) = 0;
    // One item through ReadItems: the first result, if any, is copied into result (name,
    // value, status, device status) whatever the status is; without one, result stays as it
    // was. Returns the status of ReadItems.
    virtual StatusCode ReadItem(const std::wstring& name, ItemValueResult& result);
    virtual StatusCode ReadItem(const Item& item, ItemValueResult& result);
    // One item through the collection ReadDataFromCache, the same way.
    virtual StatusCode ReadDataFromCache(const std::wstring& name, ItemValueResult& result);
    virtual long WriteDataToCache(ItemValueCollection values) = 0;
    // One value through the collection WriteDataToCache.
    virtual long WriteDataToCache(const std::wstring& name, const VARIANT& value);
};

}  // namespace DtmLib
