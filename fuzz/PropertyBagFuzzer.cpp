// The memory property bag and the persistence adapter's property-bag form, driven by a list of
// operations from the input and checked against a plain map of what was written.
//
// Operations: write a value (a scalar, a text, a byte array, or a reference to a value that is
// gone after the write), read it as it is, read it as another type, read a name never written,
// and the adapter's write and read of one pair.
// - A read gives what the last write of that name stored (the referenced value, not the reference),
//   or that value converted as VariantChangeType converts it; a failed read leaves the caller's
//   variant as it came; a missing name is E_INVALIDARG and is reported to the error log.
// - The bag holds exactly the names written.
#include "FuzzSupport.h"

#include "DtmLib/data/PersistManager.h"
#include "platform/automation/SafeArray.h"
#include "platform/com/ComObject.h"
#include "platform/persist/MemoryPropertyBag.h"

#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr VARTYPE kScalars[] = {VT_I1,   VT_UI1, VT_I2, VT_UI2, VT_I4,   VT_UI4,  VT_I8,    VT_UI8,   VT_INT,
                                VT_UINT, VT_R4,  VT_R8, VT_CY,  VT_DATE, VT_BOOL, VT_ERROR, VT_EMPTY, VT_NULL};
constexpr VARTYPE kWanted[] = {VT_EMPTY, VT_I2, VT_I4, VT_UI1, VT_R8, VT_BSTR, VT_BOOL, VT_DATE, VT_CY, VT_I8, VT_NULL};

class CountingErrorLog : public CComObjectRootEx<CComMultiThreadModel>, public IErrorLog {
public:
    BEGIN_COM_MAP(CountingErrorLog)
        COM_INTERFACE_ENTRY(IErrorLog)
    END_COM_MAP()
    STDMETHOD(AddError)(LPCOLESTR, EXCEPINFO*) override
    {
        ++errors;
        return S_OK;
    }
    int errors = 0;
};

std::wstring Name(fuzz::Input& input)
{
    static const wchar_t* const names[] = {L"Address1", L"Tag", L"a", L"A", L""};
    const std::size_t choice = input.Pick(6);
    if (choice < 5) return names[choice];
    return fuzz::Wide(input.Until('\0'));
}

// A value from the input; a reference points into *storage, which the caller drops after the write.
CComVariant Value(fuzz::Input& input, std::unique_ptr<VARIANT>* storage)
{
    CComVariant value;
    switch (input.Pick(4)) {
    case 0: {
        value = CComVariant(fuzz::Wide(input.Until('\0')).c_str());
        break;
    }
    case 1: {
        const fuzz::Bytes bytes = input.Take(input.Pick(16));
        SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
        FUZZ_CHECK(array != nullptr, "array");
        void* data = nullptr;
        FUZZ_CHECK(SUCCEEDED(SafeArrayAccessData(array, &data)), "array data");
        if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
        static_cast<void>(SafeArrayUnaccessData(array));
        value.vt = VT_ARRAY | VT_UI1;
        value.parray = array;
        break;
    }
    case 2: {
        // A reference to a scalar that is gone once the write returns.
        *storage = std::make_unique<VARIANT>();
        VariantInit(storage->get());
        (*storage)->vt = kScalars[input.Pick(16)];
        input.Fill(&(*storage)->llVal, sizeof(LONGLONG));
        value.vt = static_cast<VARTYPE>((*storage)->vt | VT_BYREF);
        value.byref = &(*storage)->llVal;
        break;
    }
    default: {
        value.vt = kScalars[input.Pick(std::size(kScalars))];
        if (value.vt != VT_EMPTY && value.vt != VT_NULL) input.Fill(&value.llVal, sizeof(LONGLONG));
        break;
    }
    }
    return value;
}

struct Model {
    std::map<std::wstring, CComVariant> values;
};

void CheckRead(IPropertyBag* bag, CountingErrorLog* log, const Model& model, const std::wstring& name, VARTYPE wanted)
{
    CComVariant value;
    if (wanted != VT_EMPTY) {
        value.vt = wanted;  // the type asked for; the value bits stay zero
    }
    const CComVariant before(value);
    const int errorsBefore = log->errors;
    const HRESULT hr = bag->Read(name.c_str(), &value, log);
    const auto stored = model.values.find(name);
    if (stored == model.values.end()) {
        FUZZ_CHECK(hr == E_INVALIDARG, "a missing name read as " + std::to_string(hr));
        FUZZ_CHECK(log->errors == errorsBefore + 1, "a missing name was not reported to the error log");
        FUZZ_CHECK(fuzz::SameVariant(value, before), "a failed read changed the caller's variant");
        return;
    }
    if (wanted == VT_EMPTY || wanted == stored->second.vt) {
        FUZZ_CHECK(hr == S_OK, "a stored value does not read");
        FUZZ_CHECK(fuzz::SameVariant(value, stored->second),
                   "read " + fuzz::Describe(value) + " where " + fuzz::Describe(stored->second) + " was written");
        return;
    }
    CComVariant expected;
    const HRESULT converted = VariantChangeType(&expected, &stored->second, 0, wanted);
    if (FAILED(hr)) {
        FUZZ_CHECK(FAILED(converted), "a read as vt " + std::to_string(wanted) + " fails where the conversion works");
        FUZZ_CHECK(fuzz::SameVariant(value, before), "a failed read changed the caller's variant");
        return;
    }
    FUZZ_CHECK(SUCCEEDED(converted) && fuzz::SameVariant(value, expected),
               "read as vt " + std::to_string(wanted) + ": " + fuzz::Describe(value) + " instead of " +
                   fuzz::Describe(expected));
}

// The adapter writes one pair to its bag and reads it back.
void AdapterPair(IPropertyBag* bag, Model& model, const std::wstring& name, CComVariant& value)
{
    DtmLib::PersistManager adapter(bag, nullptr);
    try {
        adapter.Write(name.c_str(), value);
    } catch (const std::runtime_error&) {
        return;
    }
    CComVariant stored;
    FUZZ_CHECK(SUCCEEDED(VariantCopyInd(&stored, &value)), "copy");
    model.values[name] = stored;
    CComVariant back;
    try {
        adapter.Read(name.c_str(), back);
    } catch (const std::runtime_error&) {
        FUZZ_CHECK(false, "the adapter does not read back the pair it wrote");
    }
    FUZZ_CHECK(fuzz::SameVariant(back, stored), "the adapter read back " + fuzz::Describe(back));
}

}  // namespace

FUZZ_TARGET_SETUP

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    CComPtr<CComObject<MemoryPropertyBag>> bag = MemoryPropertyBag::Create();
    CComPtr<CountingErrorLog> log = MakeComObject<CountingErrorLog>();
    Model model;
    for (int step = 0; step < 64 && !input.Empty(); ++step) {
        const std::size_t op = input.Pick(4);
        const std::wstring name = Name(input);
        if (op == 0 || op == 3) {
            std::unique_ptr<VARIANT> storage;
            CComVariant value = Value(input, &storage);
            if (op == 3) {
                AdapterPair(bag, model, name, value);
            } else if (SUCCEEDED(bag->Write(name.c_str(), &value))) {
                CComVariant stored;
                FUZZ_CHECK(SUCCEEDED(VariantCopyInd(&stored, &value)), "copy");
                model.values[name] = stored;
            }
            // The referenced value is gone: the bag must hold its own copy.
            if (storage) {
                std::memset(storage.get(), 0xA5, sizeof(VARIANT));
                storage.reset();
            }
        } else {
            CheckRead(bag, log, model, name,
                      op == 1 ? static_cast<VARTYPE>(VT_EMPTY) : kWanted[input.Pick(std::size(kWanted))]);
        }
    }
    std::vector<std::wstring> names;
    for (const auto& entry : model.values) names.push_back(entry.first);
    FUZZ_CHECK(bag->Names() == names, "the bag holds other names than were written");
    return 0;
}
