/*
 * Supplies number-holding COM objects that differ only in the persistence interface they offer, so
 * that stream code can be run against each case. The value and its byte form sit in one shared
 * base, and the concrete classes add a COM map and pass their stream methods on to it. The
 * creators turn a class id into an object or answer REGDB_E_CLASSNOTREG, and a scope object
 * installs one of them and puts the former one back when it ends. The helpers at the end build
 * numbers and read or build streams.
 */
#pragma once
// Small persistable COM objects for the stream tests, and a creator that knows their classes.

#include "platform/com/ComObject.h"
#include "platform/persist/MemoryStream.h"
#include "platform/persist/OleStream.h"
#include "testsupport/HResultChecks.h"

#include <vector>

DECLARE_CLSID(PersistedNumber, "{8C1F2A40-3B5D-4E6F-8071-92A3B4C5D6E7}");
DECLARE_CLSID(InitOnlyNumber, "{8C1F2A40-3B5D-4E6F-8071-92A3B4C5D6E8}");
DECLARE_CLSID(BrokenNumber, "{8C1F2A40-3B5D-4E6F-8071-92A3B4C5D6E9}");
DECLARE_IID(INumber, "{8C1F2A40-3B5D-4E6F-8071-92A3B4C5D6EA}");

struct INumber : IUnknown {
    STDMETHOD_(LONG, Value)() PURE;
    STDMETHOD_(void, SetValue)(LONG value) PURE;

protected:
    // Protected and not virtual, so an object cannot be deleted through an INumber pointer; its
    // life is ended by Release.
    ~INumber() = default;
};

// The number's state and its 4-byte little-endian stream form.
class NumberState : public INumber {
public:
    STDMETHOD_(LONG, Value)() override { return m_value; }
    STDMETHOD_(void, SetValue)(LONG value) override
    {
        m_value = value;
        // Set even when the new value equals the old one, as no comparison is made.
        m_dirty = true;
    }
    bool Dirty() const { return m_dirty; }

protected:
    HRESULT SaveNumber(IStream* stream, BOOL clearDirty)
    {
        // Lowest byte first whatever the machine's own order: 0x01020304 is written as 04 03 02
        // 01.
        const BYTE bytes[4] = {BYTE(m_value), BYTE(m_value >> 8), BYTE(m_value >> 16), BYTE(m_value >> 24)};
        const HRESULT hr = stream->Write(bytes, 4, nullptr);
        // The flag falls only after a successful write that asked for it, so a failed save or a
        // save with clearDirty FALSE leaves the object dirty.
        if (SUCCEEDED(hr) && clearDirty) m_dirty = false;
        return hr;
    }
    HRESULT LoadNumber(IStream* stream)
    {
        BYTE bytes[4] = {};
        ULONG read = 0;
        const HRESULT hr = stream->Read(bytes, 4, &read);
        if (FAILED(hr)) return hr;
        // A read that meets the end of the stream can still report success, so the count decides.
        // With 3 bytes left the load fails and m_value keeps its old value.
        if (read != 4) return E_FAIL;
        // The top byte is widened to ULONG before its shift, since 0x80 or more moved up by 24
        // would not fit an int. Example: FE FF FF FF gives 0xFFFFFFFE, which is -2 as a LONG.
        m_value = LONG(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | ULONG(bytes[3]) << 24);
        return S_OK;
    }

    LONG m_value = 0;
    bool m_dirty = true;
};

// Saves through IPersistStream; also an IDispatch.
class PersistedNumber : public CComObjectRootEx<CComSingleThreadModel>,
                        public NumberState,
                        public IPersistStream,
                        public IDispatchImpl<IDispatch> {
public:
    // IPersist is answered through the IPersistStream base, which derives from it.
    BEGIN_COM_MAP(PersistedNumber)
        COM_INTERFACE_ENTRY(INumber)
        COM_INTERFACE_ENTRY(IPersistStream)
        COM_INTERFACE_ENTRY2(IPersist, IPersistStream)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHOD(GetClassID)(CLSID* clsid) override
    {
        *clsid = CLSID_PersistedNumber;
        return S_OK;
    }
    STDMETHOD(IsDirty)() override { return m_dirty ? S_OK : S_FALSE; }
    STDMETHOD(Load)(IStream* stream) override { return LoadNumber(stream); }
    STDMETHOD(Save)(IStream* stream, BOOL clearDirty) override { return SaveNumber(stream, clearDirty); }
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* size) override
    {
        // Must stay equal to the number of bytes SaveNumber writes.
        size->QuadPart = 4;
        return S_OK;
    }
};

// Saves only through IPersistStreamInit.
class InitOnlyNumber : public CComObjectRootEx<CComSingleThreadModel>, public NumberState, public IPersistStreamInit {
public:
    // With neither IPersist nor IPersistStream listed, a caller has to ask for IPersistStreamInit
    // to save this object.
    BEGIN_COM_MAP(InitOnlyNumber)
        COM_INTERFACE_ENTRY(INumber)
        COM_INTERFACE_ENTRY(IPersistStreamInit)
    END_COM_MAP()

    STDMETHOD(GetClassID)(CLSID* clsid) override
    {
        *clsid = CLSID_InitOnlyNumber;
        return S_OK;
    }
    STDMETHOD(IsDirty)() override { return m_dirty ? S_OK : S_FALSE; }
    STDMETHOD(Load)(IStream* stream) override { return LoadNumber(stream); }
    STDMETHOD(Save)(IStream* stream, BOOL clearDirty) override { return SaveNumber(stream, clearDirty); }
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* size) override
    {
        size->QuadPart = 4;
        return S_OK;
    }
    // Leaves the value as it stands, which is 0 in a fresh object.
    STDMETHOD(InitNew)() override { return S_OK; }
};

// Cannot save itself.
class PlainNumber : public CComObjectRootEx<CComSingleThreadModel>, public NumberState {
public:
    // INumber is the one interface listed, so a query for a persistence interface fails.
    // CreateTestObject relies on that for CLSID_BrokenNumber.
    BEGIN_COM_MAP(PlainNumber)
        COM_INTERFACE_ENTRY(INumber)
    END_COM_MAP()
};

// Creates the test classes; CLSID_BrokenNumber is known but its objects cannot load.
inline HRESULT CreateTestObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (clsid == CLSID_PersistedNumber) return CreateComInstance<PersistedNumber>(riid, ppv);
    if (clsid == CLSID_InitOnlyNumber) return CreateComInstance<InitOnlyNumber>(riid, ppv);
    if (clsid == CLSID_BrokenNumber) return CreateComInstance<PlainNumber>(riid, ppv);
    *ppv = nullptr;
    return REGDB_E_CLASSNOTREG;
}

// Knows no class at all.
inline HRESULT CreateNoObject(REFCLSID, REFIID, void** ppv)
{
    *ppv = nullptr;
    return REGDB_E_CLASSNOTREG;
}

// Routes object creation to creator (CreateTestObject unless told) for the lifetime of the scope.
class ScopedTestObjectCreator {
public:
    // What the setter returns is kept for the destructor to hand back, so nested scopes must end
    // in the reverse order of their creation.
    explicit ScopedTestObjectCreator(ObjectCreator creator = CreateTestObject)
        : m_previous(SetObjectCreatorForTesting(creator))
    {}
    ~ScopedTestObjectCreator() { SetObjectCreatorForTesting(m_previous); }
    ScopedTestObjectCreator(const ScopedTestObjectCreator&) = delete;
    ScopedTestObjectCreator& operator=(const ScopedTestObjectCreator&) = delete;

private:
    ObjectCreator m_previous;
};

template <class T>
CComPtr<INumber> MakeNumber(LONG value)
{
    CComPtr<CComObject<T>> object = MakeComObject<T>();
    object->SetValue(value);
    CComPtr<INumber> number;
    // Detach gives up the reference without a Release and Attach takes it without an AddRef, so
    // the one reference passes to the INumber pointer with the count unchanged.
    number.Attach(object.Detach());
    return number;
}

// Streams of bytes.
namespace wren::test {

using Bytes = std::vector<BYTE>;

// The whole content of a stream, wherever it stands.
inline Bytes Contents(IStream* stream)
{
    Bytes bytes;
    EXPECT_OK(GetStreamBytes(stream, &bytes));
    return bytes;
}

inline ULONGLONG Position(IStream* stream)
{
    ULARGE_INTEGER position{};
    // A seek by zero from the current place moves nothing and reports where the stream stands.
    EXPECT_OK(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &position));
    return position.QuadPart;
}

inline CComPtr<IStream> StreamOf(const Bytes& bytes)
{
    CComPtr<IStream> stream;
    EXPECT_OK(CreateStreamOnBytes(bytes, &stream));
    return stream;
}

}  // namespace wren::test
