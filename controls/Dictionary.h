#pragma once
// Dictionary: the control library's published string-keyed hash table. Buckets head chains of
// slots in one growing slot array with a free list; beside them an ordered list of the keys as
// Add was given them. Nothing in the DTM creates it; it is built to its published behaviour.
//
// - A new table has 1024 buckets and 2048 free slots and grows by 1024 slots whenever no slot is
//   free (SetSize changes the three). Slot 0 is never used, so that 0 means "no slot"; new slots
//   are handed out in increasing order, a freed slot is the next one reused.
// - A key hashes to the exclusive or of the 32-bit little-endian words of its first Len bytes in
//   the ANSI code page (UTF-8 here), Len being its length in characters ("abc" is 6,513,249);
//   its bucket is the hash, taken as unsigned, modulo the number of buckets.
// - With IgnoreCase the key is upper-cased before it is hashed, compared and stored.
// - Failures are automation errors that change nothing: 1001 "Invalid key" (an empty key),
//   1001 "The Hash Table isn't empty" (IgnoreCase put while keys are held), 457 (Add of a key
//   that is there), 5 (Remove of an absent key; SetSize with fewer than 1 bucket), 6 (Keys of
//   more than 32,767 keys, an index beyond 32 bits), 7 (out of memory).
//
// User-interface thread only (one thread at a time).

#include "controls/DTMControlsWrenR1.h"
#include "platform/automation/ComVariant.h"
#include "platform/com/ComObject.h"

#include <string>
#include <string_view>
#include <vector>

class Dictionary : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<_Dictionary> {
public:
    BEGIN_COM_MAP(Dictionary)
        COM_INTERFACE_ENTRY(_Dictionary)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    static constexpr LONG kDefaultHashSize = 1024;
    static constexpr LONG kDefaultListSize = 2048;
    static constexpr LONG kDefaultChunkSize = 1024;
    // The most keys Keys can list (its index is 16 bits wide).
    static constexpr std::size_t kMaxListedKeys = 32767;

    // A new table: SetSize(1024, 2048, 1024).
    HRESULT FinalConstruct();

    // The hash of a key as stored (upper-cased already when IgnoreCase is set).
    static LONG HashKey(std::wstring_view key);

    // _Dictionary
    STDMETHOD(get_IgnoreCase)(VARIANT_BOOL* ignoreCase) override;
    STDMETHOD(put_IgnoreCase)(VARIANT_BOOL ignoreCase) override;
    STDMETHOD(SetSize)(LONG hashSize, LONG listSize, LONG chunkSize) override;
    STDMETHOD(Exists)(BSTR* key, VARIANT_BOOL* exists) override;
    // Keeps a copy of the value (an object by reference; a reference is followed to its value).
    STDMETHOD(Add)(BSTR* key, VARIANT* value) override;
    // Empty for an absent key, which is not created.
    STDMETHOD(get_item)(BSTR* key, VARIANT* value) override;
    // put and putref create an absent key's slot (it counts, but Keys does not list it).
    STDMETHOD(put_item)(BSTR* key, VARIANT value) override;
    STDMETHOD(putref_item)(BSTR* key, IDispatch* object) override;
    STDMETHOD(Remove)(BSTR* key) override;
    STDMETHOD(RemoveAll)() override;
    STDMETHOD(get_Count)(LONG* count) override;
    STDMETHOD(get_Keys)(VARIANT* keys) override;

    // The layout, for tests: the slot of a key (0 when absent), its bucket, the slot array's
    // length (slot 0 included) and the number of free slots.
    LONG SlotOfForTesting(std::wstring_view key) const;
    LONG BucketOfForTesting(std::wstring_view key) const;
    std::size_t SlotArraySizeForTesting() const { return m_slots.size(); }
    std::size_t FreeSlotsForTesting() const;

protected:
    Dictionary();
    ~Dictionary() = default;

private:
    struct Slot {
        std::wstring key;
        CComVariant value;
        LONG next = 0;  // next slot of the chain, or of the free list
    };
    struct Place {
        LONG bucket = 0;
        LONG slot = 0;      // 0: absent
        LONG previous = 0;  // the slot before it on the chain, 0 when it is (or would be) the head
    };

    std::wstring StoredKey(std::wstring_view key) const;
    LONG BucketOf(std::wstring_view storedKey) const;
    Place Find(const std::wstring& storedKey) const;
    // Finds the key's slot, or creates and links one; *created tells which.
    [[nodiscard]] HRESULT FindOrCreate(BSTR* key, LONG* slot, bool* created);
    [[nodiscard]] static HRESULT GrowSlots(std::vector<Slot>& slots, LONG* freeHead, LONG count);
    [[nodiscard]] HRESULT Store(BSTR* key, CComVariant value);
    [[nodiscard]] static HRESULT Raise(LONG number, std::wstring_view description = {});

    std::vector<LONG> m_buckets;
    std::vector<Slot> m_slots;
    LONG m_freeHead = 0;
    LONG m_listSize = 0;
    LONG m_chunkSize = 0;
    LONG m_count = 0;
    std::vector<std::wstring> m_keys;
    bool m_ignoreCase = false;
};
