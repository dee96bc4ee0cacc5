/*
 * Saves and loads COM objects as a 16-byte class identifier followed by whatever the object writes
 * itself. Saving asks the object for its identifier, writes it and calls Save; loading reads the
 * identifier, creates the object and calls Load on the same stream. The two halves rely on the
 * stream position, which must stand right after the identifier when Load begins. Creation goes
 * through a replaceable function pointer shared by the whole process.
 */
#include "platform/persist/OleStream.h"

#include "platform/com/ComPtr.h"
#include "platform/persist/LittleEndian.h"

#include <atomic>

namespace {

using wren::persist::kClassIdBytes;
// In-process, local and remote servers, as ole32 asks when it loads an object.
constexpr DWORD kLoadContext = 0x1 | 0x4 | 0x10;

// Adapts CoCreateInstance to the ObjectCreator signature, with no outer object for aggregation.
HRESULT CreateWithCoCreateInstance(REFCLSID clsid, REFIID riid, void** ppv)
{
    return CoCreateInstance(clsid, nullptr, kLoadContext, riid, ppv);
}

// Null stands for CreateWithCoCreateInstance. It is atomic because loading may read it on one
// thread while another replaces it.
std::atomic<ObjectCreator> g_creator{nullptr};

// Shifts rather than copies memory, so the result does not depend on the host's byte order:
// 0x0BE35203 in 4 bytes becomes 03 52 E3 0B.
void PutLittleEndian(BYTE* out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<BYTE>(value >> (8 * i));
}

std::uint64_t GetLittleEndian(const BYTE* in, int bytes)
{
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | in[i];
    return value;
}

// A template because IPersistStream and IPersistStreamInit share only IPersist, yet both have a
// Save of the same form. The identifier is fetched before anything is written, so an object that
// cannot give one leaves the stream unchanged.
template <class Persist>
[[nodiscard]] HRESULT SaveWithClassId(Persist* object, IStream* stream)
{
    CLSID clsid{};
    HRESULT hr = object->GetClassID(&clsid);
    if (FAILED(hr)) return hr;
    hr = WriteClassStm(stream, clsid);
    if (FAILED(hr)) return hr;
    return object->Save(stream, TRUE);
}

}  // namespace

HRESULT WriteClassStm(IStream* pStm, REFCLSID rclsid)
{
    if (pStm == nullptr) return E_INVALIDARG;
    BYTE bytes[kClassIdBytes];
    PutLittleEndian(bytes, rclsid.Data1, 4);
    PutLittleEndian(bytes + 4, rclsid.Data2, 2);
    PutLittleEndian(bytes + 6, rclsid.Data3, 2);
    for (int i = 0; i < 8; ++i) bytes[8 + i] = rclsid.Data4[i];
    ULONG written = 0;
    const HRESULT hr = pStm->Write(bytes, kClassIdBytes, &written);
    if (FAILED(hr)) return hr;
    // A stream may report success for a partial write, so the count is checked as well.
    return written == kClassIdBytes ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT ReadClassStm(IStream* pStm, CLSID* pclsid)
{
    if (pStm == nullptr || pclsid == nullptr) return E_INVALIDARG;
    *pclsid = CLSID_NULL;
    BYTE bytes[kClassIdBytes];
    ULONG read = 0;
    const HRESULT hr = pStm->Read(bytes, kClassIdBytes, &read);
    if (FAILED(hr)) return hr;
    // Read may return S_FALSE at the end of the stream, which FAILED does not catch. *pclsid is
    // still CLSID_NULL here.
    if (read != kClassIdBytes) return STG_E_READFAULT;
    pclsid->Data1 = static_cast<DWORD>(GetLittleEndian(bytes, 4));
    pclsid->Data2 = static_cast<WORD>(GetLittleEndian(bytes + 4, 2));
    pclsid->Data3 = static_cast<WORD>(GetLittleEndian(bytes + 6, 2));
    for (int i = 0; i < 8; ++i) pclsid->Data4[i] = bytes[8 + i];
    return S_OK;
}

HRESULT OleSaveToStream(IPersistStream* pPStm, IStream* pStm)
{
    if (pStm == nullptr) return E_INVALIDARG;
    if (pPStm == nullptr) {
        // The identifier is written even though the result is an error code, so loading from this
        // place finds a whole identifier and ends with REGDB_E_CLASSNOTREG.
        const HRESULT hr = WriteClassStm(pStm, CLSID_NULL);
        return FAILED(hr) ? hr : OLE_E_BLANK;
    }
    return SaveWithClassId(pPStm, pStm);
}

HRESULT SaveObjectToStream(IUnknown* object, IStream* stream)
{
    if (stream == nullptr) return E_INVALIDARG;
    if (object == nullptr) return WriteClassStm(stream, CLSID_NULL);
    CComPtr<IPersistStream> persistStream;
    // Both interfaces are queried before any write, which is why an object with neither leaves the
    // stream as it was.
    if (SUCCEEDED(object->QueryInterface(&persistStream)) && persistStream) {
        return SaveWithClassId(persistStream.p, stream);
    }
    CComPtr<IPersistStreamInit> persistStreamInit;
    if (SUCCEEDED(object->QueryInterface(&persistStreamInit)) && persistStreamInit) {
        return SaveWithClassId(persistStreamInit.p, stream);
    }
    return E_NOINTERFACE;
}

HRESULT LoadObjectFromStream(IStream* stream, REFCLSID clsid, REFIID iid, void** ppv)
{
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (stream == nullptr) return E_INVALIDARG;
    if (clsid == CLSID_NULL) return REGDB_E_CLASSNOTREG;
    ObjectCreator create = g_creator.load();
    if (create == nullptr) create = CreateWithCoCreateInstance;
    // Typed as IUnknown but holding the pointer the creator returned for iid. If Load fails, this
    // smart pointer releases the new object.
    CComPtr<IUnknown> object;
    HRESULT hr = create(clsid, iid, reinterpret_cast<void**>(&object));
    if (FAILED(hr)) return hr;
    if (!object) return E_NOINTERFACE;
    CComPtr<IPersistStream> persistStream;
    CComPtr<IPersistStreamInit> persistStreamInit;
    if (SUCCEEDED(object->QueryInterface(&persistStream)) && persistStream) {
        hr = persistStream->Load(stream);
    } else if (SUCCEEDED(object->QueryInterface(&persistStreamInit)) && persistStreamInit) {
        hr = persistStreamInit->Load(stream);
    } else {
        hr = E_NOINTERFACE;
    }
    if (FAILED(hr)) return hr;
    // The creator answered for iid, so the pointer held is already of that interface.
    *ppv = object.Detach();
    return S_OK;
}

HRESULT OleLoadFromStream(IStream* pStm, REFIID iidInterface, void** ppvObj)
{
    if (ppvObj == nullptr) return E_POINTER;
    *ppvObj = nullptr;
    if (pStm == nullptr) return E_INVALIDARG;
    CLSID clsid{};
    const HRESULT hr = ReadClassStm(pStm, &clsid);
    if (FAILED(hr)) return hr;
    return LoadObjectFromStream(pStm, clsid, iidInterface, ppvObj);
}

// The exchange returns the previous pointer in one step, so a test can put it back later; null
// means the default was in use.
ObjectCreator SetObjectCreatorForTesting(ObjectCreator creator) { return g_creator.exchange(creator); }
