/*
 * Builds the single-item forms on the collection forms: each wraps its item or value in a
 * one-element collection, calls the implementer's virtual method and passes its return value on
 * unchanged.
 */
#include "DtmLib/data/IReadWrite.h"

namespace DtmLib {

namespace {

// The first result, if any, into result.
void CopyFirstResult(const ItemValueResultCollection& results, ItemValueResult& result)
{
    // Calling front on an empty list is undefined, so the caller's result is left alone then.
    if (!results.empty()) {
        result = results.GetList().front();
    }
}

}  // namespace

StatusCode IReadWrite::ReadItem(const std::wstring& name, ItemValueResult& result)
{
    return ReadItem(Item(name), result);
}

StatusCode IReadWrite::ReadItem(const Item& item, ItemValueResult& result)
{
    ItemCollection items;
    items.Add(item);
    ItemValueResultCollection results;
    const StatusCode status = ReadItems(items, results);
    CopyFirstResult(results, result);
    return status;
}

StatusCode IReadWrite::ReadDataFromCache(const std::wstring& name, ItemValueResult& result)
{
    ItemCollection items;
    items.Add(Item(name));
    ItemValueResultCollection results;
    // The collection argument selects the implementer's overload, so this does not call itself.
    const StatusCode status = ReadDataFromCache(items, results);
    CopyFirstResult(results, result);
    return status;
}

long IReadWrite::WriteDataToCache(const std::wstring& name, const VARIANT& value)
{
    ItemValueCollection values;
    values.Add(ItemValue(name, value));
    return WriteDataToCache(std::move(values));
}

}  // namespace DtmLib
