/*
 * Implements a string-keyed hash table whose chains and free list are linked by slot index rather
 * than by pointer, so the links survive a reallocation of the slot array. The public methods
 * refuse an empty key first, then turn the key into its stored form and look it up through Find.
 * Adding and storing both reach FindOrCreate, which takes a slot from the free list and calls
 * GrowSlots when that list is empty. SetSize builds the whole layout and has to succeed before any
 * lookup, which is why FinalConstruct runs it.
 */
#include "controls/Dictionary.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/SafeArray.h"
#include "platform/text/Utf16.h"
#include "platform/text/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <limits>
#include <new>

namespace {

constexpr wchar_t kSource[] = L"DTMControlsWrenR1.Dictionary";
// Shared by two different failures, which only their description tells apart.
constexpr LONG kErrInvalidKey = 1001;
constexpr wchar_t kInvalidKey[] = L"Invalid key";
constexpr wchar_t kNotEmpty[] = L"The Hash Table isn't empty";
constexpr int kWordBytes = 4;

// The view points into the caller's BSTR and takes its length from there, so embedded nulls belong
// to the key and a null BSTR reads as empty.
std::wstring_view KeyText(const BSTR* key) { return std::wstring_view(*key, SysStringLen(*key)); }

}  // namespace

Dictionary::Dictionary() = default;

HRESULT Dictionary::FinalConstruct() { return SetSize(kDefaultHashSize, kDefaultListSize, kDefaultChunkSize); }

LONG Dictionary::HashKey(std::wstring_view key)
{
    // Len counts characters as the key's UTF-16 form does; the ANSI form is never shorter.
    const std::string ansi = wren::utf8::FromWide(key);
    // A key with non-ASCII characters has more bytes than characters, and its last bytes are left
    // out: "é" (C3 A9) hashes to 0xC3 alone, as "è" does. Such keys merely share a bucket, since
    // Find compares the whole key.
    const std::size_t length = std::min(wren::utf16::CodeUnits(key), ansi.size());
    std::uint32_t hash = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // Byte i lands in byte i % 4 of the word, so the fifth byte folds onto the first: "abcde"
        // gives 0x61 ^ 0x65 = 0x04 in the low byte and 0x64636204 in all, which is bucket 516 of
        // 1024.
        hash ^= static_cast<std::uint32_t>(static_cast<unsigned char>(ansi[i])) << (8 * (i % kWordBytes));
    }
    return static_cast<LONG>(hash);
}

HRESULT Dictionary::Raise(LONG number, std::wstring_view description)
{
    return RaiseAutomationError(number, kSource, description);
}

// Lookups must go through this form; a raw key would miss its entry once IgnoreCase is set.
std::wstring Dictionary::StoredKey(std::wstring_view key) const
{
    std::wstring stored(key);
    if (m_ignoreCase) {
        std::transform(stored.begin(), stored.end(), stored.begin(),
                       [](wchar_t c) { return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c))); });
    }
    return stored;
}

LONG Dictionary::BucketOf(std::wstring_view storedKey) const
{
    // The cast back to unsigned keeps a hash with its top bit set from being sign-extended before
    // the modulo. SetSize refuses fewer than one bucket, so the divisor is not zero.
    return static_cast<LONG>(static_cast<std::uint32_t>(HashKey(storedKey)) % m_buckets.size());
}

// On a miss, previous is left at the last slot of the chain, which is where FindOrCreate appends
// the new one.
Dictionary::Place Dictionary::Find(const std::wstring& storedKey) const
{
    Place place;
    place.bucket = BucketOf(storedKey);
    for (LONG slot = m_buckets[place.bucket]; slot != 0; slot = m_slots[slot].next) {
        if (m_slots[slot].key == storedKey) {
            place.slot = slot;
            return place;
        }
        place.previous = slot;
    }
    return place;
}

// Slots L + 1 to L + n go on the free list ahead of the slots already free, in increasing order.
HRESULT Dictionary::GrowSlots(std::vector<Slot>& slots, LONG* freeHead, LONG count)
{
    // Slot 0 must already exist and count must be positive. For a new table last is 0 and grown is
    // 2048, giving an array of 2049; the next growth by 1024 adds slots 2049 to 3072.
    const std::size_t last = slots.size() - 1;
    const std::size_t grown = last + static_cast<std::size_t>(count);
    if (grown > static_cast<std::size_t>(std::numeric_limits<LONG>::max())) return Raise(kErrOverflow);
    try {
        // Reserving first means the loop below cannot fail halfway through linking the new slots.
        slots.reserve(grown + 1);
    } catch (const std::bad_alloc&) {
        return Raise(kErrOutOfMemory);
    }
    for (std::size_t i = last + 1; i <= grown; ++i) {
        slots.emplace_back();
        slots.back().next = i == grown ? *freeHead : static_cast<LONG>(i + 1);
    }
    *freeHead = static_cast<LONG>(last + 1);
    return S_OK;
}

HRESULT Dictionary::FindOrCreate(BSTR* key, LONG* slot, bool* created)
{
    std::wstring storedKey = StoredKey(KeyText(key));
    const Place place = Find(storedKey);
    *created = place.slot == 0;
    if (!*created) {
        *slot = place.slot;
        return S_OK;
    }
    if (m_freeHead == 0) {
        const HRESULT hr = GrowSlots(m_slots, &m_freeHead, m_chunkSize);
        if (FAILED(hr)) return hr;
    }
    *slot = m_freeHead;
    // The reference is taken only after any growth, which may move the array; the indices in place
    // stay valid across it.
    Slot& taken = m_slots[*slot];
    m_freeHead = taken.next;
    taken.next = 0;
    taken.key = std::move(storedKey);
    if (place.previous != 0) {
        m_slots[place.previous].next = *slot;
    } else {
        m_buckets[place.bucket] = *slot;
    }
    ++m_count;
    return S_OK;
}

STDMETHODIMP Dictionary::get_IgnoreCase(VARIANT_BOOL* ignoreCase)
{
    if (ignoreCase == nullptr) return E_POINTER;
    *ignoreCase = m_ignoreCase ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP Dictionary::put_IgnoreCase(VARIANT_BOOL ignoreCase)
{
    // Keys already held were stored and hashed under the old setting and could no longer be found
    // under the new one.
    if (m_count != 0) return Raise(kErrInvalidKey, kNotEmpty);
    m_ignoreCase = ignoreCase != VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP Dictionary::SetSize(LONG hashSize, LONG listSize, LONG chunkSize)
{
    if (hashSize < 1) return Raise(kErrInvalidProcedureCall);
    // Zero or a negative number keeps the current setting, whereas the number of buckets has to be
    // given each time.
    const LONG list = listSize > 0 ? listSize : m_listSize;
    const LONG chunk = chunkSize > 0 ? chunkSize : m_chunkSize;
    // Built aside, so that a failure changes nothing.
    std::vector<LONG> buckets;
    std::vector<Slot> slots;
    LONG freeHead = 0;
    try {
        buckets.assign(static_cast<std::size_t>(hashSize), 0);
        slots.resize(1);
    } catch (const std::bad_alloc&) {
        return Raise(kErrOutOfMemory);
    }
    const HRESULT hr = GrowSlots(slots, &freeHead, list);
    if (FAILED(hr)) return hr;
    m_buckets = std::move(buckets);
    m_slots = std::move(slots);
    m_freeHead = freeHead;
    m_listSize = list;
    m_chunkSize = chunk;
    m_count = 0;
    return S_OK;
}

STDMETHODIMP Dictionary::Exists(BSTR* key, VARIANT_BOOL* exists)
{
    if (key == nullptr || exists == nullptr) return E_POINTER;
    if (SysStringLen(*key) == 0) return Raise(kErrInvalidKey, kInvalidKey);
    *exists = Find(StoredKey(KeyText(key))).slot != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP Dictionary::Add(BSTR* key, VARIANT* value)
{
    if (key == nullptr || value == nullptr) return E_POINTER;
    if (SysStringLen(*key) == 0) return Raise(kErrInvalidKey, kInvalidKey);
    // Checked here because FindOrCreate would return the existing slot and its value would be
    // overwritten.
    if (Find(StoredKey(KeyText(key))).slot != 0) return Raise(kErrKeyAlreadyAssociated);
    CComVariant copy;
    HRESULT hr = VariantCopyInd(&copy, value);
    if (FAILED(hr)) return hr;
    // Listed first, so that no failure is left to come once the slot is taken.
    try {
        m_keys.emplace_back(KeyText(key));
    } catch (const std::bad_alloc&) {
        return Raise(kErrOutOfMemory);
    }
    LONG slot = 0;
    bool created = false;
    hr = FindOrCreate(key, &slot, &created);
    if (FAILED(hr)) {
        // Takes back the key listed above, so that the list and the table still agree.
        m_keys.pop_back();
        return hr;
    }
    m_slots[slot].value = std::move(copy);
    return S_OK;
}

STDMETHODIMP Dictionary::get_item(BSTR* key, VARIANT* value)
{
    if (key == nullptr || value == nullptr) return E_POINTER;
    // Leaves the result Empty on each failure below and for an absent key, which is reported as
    // success.
    VariantInit(value);
    if (SysStringLen(*key) == 0) return Raise(kErrInvalidKey, kInvalidKey);
    const LONG slot = Find(StoredKey(KeyText(key))).slot;
    return slot != 0 ? VariantCopy(value, &m_slots[slot].value) : S_OK;
}

// Shared by put_item and putref_item. The value arrives as a copy of its own, so only a move
// remains once the slot is found, and an existing value is replaced.
HRESULT Dictionary::Store(BSTR* key, CComVariant value)
{
    if (SysStringLen(*key) == 0) return Raise(kErrInvalidKey, kInvalidKey);
    LONG slot = 0;
    bool created = false;
    const HRESULT hr = FindOrCreate(key, &slot, &created);
    if (FAILED(hr)) return hr;
    m_slots[slot].value = std::move(value);
    return S_OK;
}

STDMETHODIMP Dictionary::put_item(BSTR* key, VARIANT value)
{
    if (key == nullptr) return E_POINTER;
    CComVariant copy;
    const HRESULT hr = VariantCopyInd(&copy, &value);
    if (FAILED(hr)) return hr;
    return Store(key, std::move(copy));
}

STDMETHODIMP Dictionary::putref_item(BSTR* key, IDispatch* object)
{
    if (key == nullptr) return E_POINTER;
    return Store(key, CComVariant(object));
}

STDMETHODIMP Dictionary::Remove(BSTR* key)
{
    if (key == nullptr) return E_POINTER;
    if (SysStringLen(*key) == 0) return Raise(kErrInvalidKey, kInvalidKey);
    const std::wstring storedKey = StoredKey(KeyText(key));
    const Place place = Find(storedKey);
    if (place.slot == 0) return Raise(kErrInvalidProcedureCall);

    Slot& removed = m_slots[place.slot];
    // Unlinks the slot before its next field is reused for the free list; without a predecessor
    // the bucket itself has to point past it.
    if (place.previous != 0) {
        m_slots[place.previous].next = removed.next;
    } else {
        m_buckets[place.bucket] = removed.next;
    }
    removed.key.clear();
    removed.value.Clear();
    removed.next = m_freeHead;
    m_freeHead = place.slot;
    --m_count;
    // The list holds keys as they were given, so each is converted before comparing: with
    // IgnoreCase, removing "ABC" also drops a listed "abc". A key created by put_item matches
    // nothing here.
    std::erase_if(m_keys, [&](const std::wstring& listed) { return StoredKey(listed) == storedKey; });
    return S_OK;
}

STDMETHODIMP Dictionary::RemoveAll()
{
    // Keeps the number of buckets but returns the slot array to its initial length, giving up any
    // later growth. The key list is cleared only after this succeeds, so a failure leaves the
    // contents whole.
    const HRESULT hr = SetSize(static_cast<LONG>(m_buckets.size()), m_listSize, m_chunkSize);
    if (FAILED(hr)) return hr;
    m_keys.clear();
    return S_OK;
}

STDMETHODIMP Dictionary::get_Count(LONG* count)
{
    if (count == nullptr) return E_POINTER;
    *count = m_count;
    return S_OK;
}

STDMETHODIMP Dictionary::get_Keys(VARIANT* keys)
{
    if (keys == nullptr) return E_POINTER;
    VariantInit(keys);
    if (m_keys.size() > kMaxListedKeys) return Raise(kErrOverflow);
    // An empty list yields an array of no elements, not an Empty result.
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(m_keys.size()));
    if (array == nullptr) return Raise(kErrOutOfMemory);
    for (LONG i = 0; i < static_cast<LONG>(m_keys.size()); ++i) {
        CComVariant key{std::wstring_view(m_keys[i])};
        // The array stores its own copy of the element, so the local key can be freed on each
        // pass.
        const HRESULT hr = SafeArrayPutElement(array, &i, &key);
        if (FAILED(hr)) {
            SafeArrayDestroy(array);
            return hr;
        }
    }
    keys->vt = VT_ARRAY | VT_VARIANT;
    keys->parray = array;
    return S_OK;
}

LONG Dictionary::SlotOfForTesting(std::wstring_view key) const { return Find(StoredKey(key)).slot; }

LONG Dictionary::BucketOfForTesting(std::wstring_view key) const { return BucketOf(StoredKey(key)); }

// Walks the free list itself, so a broken link shows up as a wrong count; a new table gives 2048.
std::size_t Dictionary::FreeSlotsForTesting() const
{
    std::size_t free = 0;
    for (LONG slot = m_freeHead; slot != 0; slot = m_slots[slot].next) ++free;
    return free;
}
