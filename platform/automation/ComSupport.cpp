/*
 * Implements the throwing layer over HRESULTs, BSTRs and VARIANTs, and the identity test for COM
 * pointers. A failed HRESULT becomes a thrown _com_error whose message is composed at
 * construction. _bstr_t objects share one reference-counted Data block, so copying is cheap and
 * joining builds a new block; _variant_t owns its VARIANT alone and copies or converts through the
 * Variant functions. Strings, references and VARIANT contents pass in and out either by copy or by
 * handing over ownership, and the flag or method chosen decides who must free them.
 */
#include "platform/automation/ComSupport.h"

#include "platform/text/Utf8.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <new>

// ---------------------------------------------------------------------------------------------
// _com_error

namespace {

// The range of HRESULTs that stand for 16-bit codes. It has 0xFE00 values, fewer than a WORD can
// hold, which is why WCodeToHRESULT has an upper limit.
constexpr HRESULT kWCodeFirst = HResultOf(0x80040200);
constexpr HRESULT kWCodeLast = HResultOf(0x8004FFFF);

struct KnownMessage {
    HRESULT hr;
    const wchar_t* text;
};

// The Windows system texts of the codes this platform raises.
constexpr KnownMessage kMessages[] = {
    {S_OK, L"No error"},
    {S_FALSE, L"Incorrect function."},
    {E_UNEXPECTED, L"Catastrophic failure"},
    {E_NOTIMPL, L"Not implemented"},
    {E_NOINTERFACE, L"No such interface supported"},
    {E_POINTER, L"Invalid pointer"},
    {E_ABORT, L"Operation aborted"},
    {E_FAIL, L"Unspecified error"},
    {E_PENDING, L"The data necessary to complete this operation is not yet available."},
    {E_ACCESSDENIED, L"Access is denied."},
    {E_HANDLE, L"The handle is invalid."},
    {E_OUTOFMEMORY, L"Not enough memory resources are available to complete this operation."},
    {E_INVALIDARG, L"The parameter is incorrect."},
    {E_BOUNDS, L"The operation attempted to access data outside the valid range"},
    {DISP_E_UNKNOWNINTERFACE, L"Unknown interface."},
    {DISP_E_MEMBERNOTFOUND, L"Member not found."},
    {DISP_E_PARAMNOTFOUND, L"Parameter not found."},
    {DISP_E_TYPEMISMATCH, L"Type mismatch."},
    {DISP_E_UNKNOWNNAME, L"Unknown name."},
    {DISP_E_NONAMEDARGS, L"No named arguments."},
    {DISP_E_BADVARTYPE, L"Bad variable type."},
    {DISP_E_EXCEPTION, L"Exception occurred."},
    {DISP_E_OVERFLOW, L"Out of present range."},
    {DISP_E_BADINDEX, L"Invalid index."},
    {DISP_E_ARRAYISLOCKED, L"Memory is locked."},
    {DISP_E_BADPARAMCOUNT, L"Invalid number of parameters."},
    {DISP_E_DIVBYZERO, L"Division by zero."},
    {TYPE_E_TYPEMISMATCH, L"Type mismatch."},
    {TYPE_E_ELEMENTNOTFOUND, L"Element not found."},
    {CLASS_E_NOAGGREGATION, L"Class does not support aggregation (or class object is remote)"},
    {CLASS_E_CLASSNOTAVAILABLE, L"ClassFactory cannot supply requested class"},
    {REGDB_E_CLASSNOTREG, L"Class not registered"},
    {CO_E_NOTINITIALIZED, L"CoInitialize has not been called."},
    {CO_E_CLASSSTRING, L"Invalid class string"},
    {CO_E_DLLNOTFOUND, L"DLL for class not found"},
    {RPC_E_WRONG_THREAD, L"The application called an interface that was marshalled for a different thread."},
    {RPC_E_DISCONNECTED, L"The object invoked has disconnected from its clients."},
};

// Looks in the table first, then tries the 16-bit code range, and last formats the value itself,
// so the result is not empty for an unlisted code. 0x80040205 gives "IDispatch error #5".
std::wstring MessageOf(HRESULT hr)
{
    for (const auto& m : kMessages) {
        if (m.hr == hr) {
            return m.text;
        }
    }
    if (const WORD code = _com_error::HRESULTToWCode(hr); code != 0) {
        return L"IDispatch error #" + std::to_wstring(code);
    }
    // The text needs 24 characters and a terminator: 14 for the words and the space after them, 10
    // for the number.
    wchar_t text[40];
    std::swprintf(text, sizeof text / sizeof text[0], L"Unknown error 0x%08X", static_cast<unsigned>(hr));
    return text;
}

}  // namespace

_com_error::_com_error(HRESULT hr) : m_hr(hr), m_message(MessageOf(hr)) {}

// A null description is stored as an empty one; the message depends on hr alone.
_com_error::_com_error(HRESULT hr, const wchar_t* description)
    : m_hr(hr), m_description(description ? description : L""), m_message(MessageOf(hr))
{}

_com_error::_com_error(HRESULT hr, const std::wstring& description)
    : m_hr(hr), m_description(description), m_message(MessageOf(hr))
{}

_com_error::~_com_error() = default;

_bstr_t _com_error::Description() const { return _bstr_t(m_description); }
_bstr_t _com_error::Source() const { return _bstr_t(); }

// 0xFDFF is the last code with a value of its own, 0x80040200 + 0xFDFF = 0x8004FFFF; larger codes
// all give that same HRESULT.
HRESULT _com_error::WCodeToHRESULT(WORD wCode) noexcept { return wCode >= 0xFE00 ? kWCodeLast : kWCodeFirst + wCode; }

// Compares as unsigned, because failure HRESULTs are negative numbers. 0x80040201 gives 1; 0 is
// the answer outside the range and also for its first value.
WORD _com_error::HRESULTToWCode(HRESULT hr) noexcept
{
    const auto value = static_cast<std::uint32_t>(hr);
    if (value >= static_cast<std::uint32_t>(kWCodeFirst) && value <= static_cast<std::uint32_t>(kWCodeLast)) {
        return static_cast<WORD>(value - static_cast<std::uint32_t>(kWCodeFirst));
    }
    return 0;
}

void _com_issue_error(HRESULT hr) { throw _com_error(hr); }
void _com_issue_error(HRESULT hr, const std::wstring& description) { throw _com_error(hr, description); }
void _com_issue_errorex(HRESULT hr, IUnknown*, REFIID) { throw _com_error(hr); }

// ---------------------------------------------------------------------------------------------
// _bstr_t

struct _bstr_t::Data {
    // Starts at 1 for the _bstr_t that creates the block, so NewData adds no reference.
    std::atomic<unsigned> refs{1};
    // May be null although the block exists, after Attach(nullptr) or GetAddress for example;
    // readers therefore test both m_data and wide.
    BSTR wide = nullptr;
    // The UTF-8 form of wide, made on the first request and kept so that the pointer handed out
    // stays valid.
    std::atomic<char*> narrow{nullptr};

    ~Data()
    {
        SysFreeString(wide);
        delete[] narrow.load();
    }
    // Must run before wide may change, and it invalidates narrow pointers handed out earlier.
    void DropNarrow() { delete[] narrow.exchange(nullptr); }
};

namespace {

// A null s gives length zeroed characters for the caller to fill, as operator+ does.
BSTR AllocOrThrow(const wchar_t* s, std::size_t length)
{
    BSTR b = SysAllocStringLen(s, static_cast<UINT>(length));
    if (b == nullptr) _com_issue_error(E_OUTOFMEMORY);
    return b;
}

}  // namespace

// Takes ownership of owned even when it fails: the string is freed before the throw, so callers
// need no cleanup. The non-throwing new leaves room for that step.
_bstr_t::Data* _bstr_t::NewData(BSTR owned)
{
    Data* d = new (std::nothrow) Data;
    if (d == nullptr) {
        SysFreeString(owned);
        _com_issue_error(E_OUTOFMEMORY);
    }
    d->wide = owned;
    return d;
}

void _bstr_t::ReleaseData() noexcept
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last share.
    // m_data is cleared in the same step, which makes a second call harmless.
    if (Data* d = std::exchange(m_data, nullptr); d != nullptr && d->refs.fetch_sub(1) == 1) {
        delete d;
    }
}

_bstr_t::_bstr_t(const _bstr_t& s) noexcept : m_data(s.m_data)
{
    if (m_data) m_data->refs.fetch_add(1);
}

// Reads s as UTF-8. A null s allocates no block, while an empty one gives a block with an empty
// string.
_bstr_t::_bstr_t(const char* s)
{
    if (s != nullptr) {
        const std::wstring wide = wren::utf8::ToWide(s);
        m_data = NewData(AllocOrThrow(wide.data(), wide.size()));
    }
}

_bstr_t::_bstr_t(const wchar_t* s)
{
    if (s != nullptr) {
        m_data = NewData(AllocOrThrow(s, std::wcslen(s)));
    }
}

_bstr_t::_bstr_t(const std::wstring& s) : _bstr_t(std::wstring_view(s)) {}

// An empty view still gives an allocated string, so operator! is false for it.
_bstr_t::_bstr_t(std::wstring_view s) : m_data(NewData(AllocOrThrow(s.data(), s.size()))) {}

_bstr_t::_bstr_t(BSTR bstr, bool fCopy)
{
    if (fCopy) {
        if (bstr != nullptr) {
            m_data = NewData(AllocOrThrow(bstr, SysStringLen(bstr)));
        }
    } else {
        // The block takes over bstr itself, and the caller must not free it afterwards. A null
        // bstr still gets a block.
        m_data = NewData(bstr);
    }
}

_bstr_t::~_bstr_t() { ReleaseData(); }

_bstr_t& _bstr_t::operator=(const _bstr_t& s) noexcept
{
    // Comparing blocks covers self-assignment and two strings that already share, where the count
    // must stay as it is.
    if (s.m_data != m_data) {
        if (s.m_data) s.m_data->refs.fetch_add(1);
        ReleaseData();
        m_data = s.m_data;
    }
    return *this;
}

_bstr_t& _bstr_t::operator=(_bstr_t&& s) noexcept
{
    if (this != &s) {
        ReleaseData();
        m_data = std::exchange(s.m_data, nullptr);
    }
    return *this;
}

_bstr_t& _bstr_t::operator=(const char* s) { return *this = _bstr_t(s); }
_bstr_t& _bstr_t::operator=(const wchar_t* s) { return *this = _bstr_t(s); }
_bstr_t& _bstr_t::operator=(const std::wstring& s) { return *this = _bstr_t(s); }

_bstr_t _bstr_t::operator+(const _bstr_t& s) const
{
    // A null operand returns the other one as a share, without allocating; two null operands give
    // null.
    if (m_data == nullptr || m_data->wide == nullptr) return s;
    if (s.m_data == nullptr || s.m_data->wide == nullptr) return *this;
    const std::wstring_view a = View();
    const std::wstring_view b = s.View();
    // Allocated for both lengths with the terminator in place, then filled and handed over without
    // another copy. Lengths are counted, so embedded zeros survive.
    BSTR joined = AllocOrThrow(nullptr, a.size() + b.size());
    std::wmemcpy(joined, a.data(), a.size());
    std::wmemcpy(joined + a.size(), b.data(), b.size());
    return _bstr_t(joined, false);
}

// The joined text goes into a new block, so after b = a and b += L"x" the string a is unchanged.
_bstr_t& _bstr_t::operator+=(const _bstr_t& s) { return *this = *this + s; }

_bstr_t operator+(const char* a, const _bstr_t& b) { return _bstr_t(a) + b; }
_bstr_t operator+(const wchar_t* a, const _bstr_t& b) { return _bstr_t(a) + b; }

_bstr_t::operator const wchar_t*() const noexcept { return m_data ? m_data->wide : nullptr; }
_bstr_t::operator wchar_t*() const noexcept { return m_data ? m_data->wide : nullptr; }

// Converts to UTF-8 once per block and returns the cached pointer afterwards. The pointer belongs
// to the block: it ends with the last share or when GetBSTR drops the cache.
_bstr_t::operator const char*() const
{
    if (m_data == nullptr || m_data->wide == nullptr) return nullptr;
    if (char* cached = m_data->narrow.load()) return cached;
    const std::string utf8 = wren::utf8::FromWide(View());
    char* fresh = new char[utf8.size() + 1];
    std::memcpy(fresh, utf8.c_str(), utf8.size() + 1);
    // Two threads may convert at once. The exchange stores fresh only while the cache is still
    // null; otherwise it writes the winner's pointer into expected, and both threads return the
    // same buffer.
    char* expected = nullptr;
    if (!m_data->narrow.compare_exchange_strong(expected, fresh)) {
        delete[] fresh;  // another thread was first
        return expected;
    }
    return fresh;
}

_bstr_t::operator char*() const { return const_cast<char*>(static_cast<const char*>(*this)); }

bool _bstr_t::operator!() const noexcept { return m_data == nullptr || m_data->wide == nullptr; }

std::wstring_view _bstr_t::View() const noexcept
{
    if (m_data == nullptr || m_data->wide == nullptr) return std::wstring_view();
    return std::wstring_view(m_data->wide, SysStringLen(m_data->wide));
}

// Orders by character value, without locale or case rules, and reduces the result to -1, 0 or 1.
// Null compares equal to empty, since View gives an empty view for both.
int _bstr_t::Compare(std::wstring_view other) const noexcept
{
    const int c = View().compare(other);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// With fCopy the caller owns the result and frees it. Without it the result is the block's own
// string, valid only while the block lives and not to be freed.
BSTR _bstr_t::copy(bool fCopy) const
{
    if (m_data == nullptr || m_data->wide == nullptr) return nullptr;
    if (!fCopy) return m_data->wide;
    return AllocOrThrow(m_data->wide, SysStringLen(m_data->wide));
}

unsigned int _bstr_t::length() const noexcept { return m_data ? SysStringLen(m_data->wide) : 0; }

// The copy is complete before the old block is released, so s may be this string's own BSTR.
void _bstr_t::Assign(BSTR s) { *this = s ? _bstr_t(s, true) : _bstr_t(); }

BSTR& _bstr_t::GetBSTR()
{
    if (m_data == nullptr) m_data = NewData(nullptr);
    // The caller can change the text through the reference, and a kept narrow form would go on
    // showing the old one.
    m_data->DropNarrow();
    return m_data->wide;
}

// For out-parameters: this object leaves its old block, so other shares keep their text, and the
// callee writes into a fresh block that holds null.
BSTR* _bstr_t::GetAddress()
{
    ReleaseData();
    m_data = NewData(nullptr);
    return &m_data->wide;
}

void _bstr_t::Attach(BSTR s)
{
    // Made first, so that a throw leaves the present text in place; s is freed in that case.
    Data* fresh = NewData(s);
    ReleaseData();
    m_data = fresh;
}

BSTR _bstr_t::Detach()
{
    if (m_data == nullptr) return nullptr;
    BSTR result;
    // The only share can give its string away; with other shares the string must stay with them,
    // so the caller gets a copy. Either way the caller frees the result and this object ends up
    // null.
    if (m_data->refs.load() == 1) {
        result = std::exchange(m_data->wide, nullptr);
    } else {
        result = copy(true);
    }
    ReleaseData();
    return result;
}

// ---------------------------------------------------------------------------------------------
// _variant_t

using wren::ThrowIfFailed;

_variant_t::_variant_t(const VARIANT& v)
{
    // VariantCopy clears its destination first, so the type must be a defined VT_EMPTY before the
    // call.
    VariantInit(this);
    ThrowIfFailed(VariantCopy(this, &v));
}

_variant_t::_variant_t(const VARIANT* p)
{
    VariantInit(this);
    if (p == nullptr) _com_issue_error(E_POINTER);
    ThrowIfFailed(VariantCopy(this, p));
}

_variant_t::_variant_t(const _variant_t& v) : _variant_t(static_cast<const VARIANT&>(v)) {}

_variant_t::_variant_t(_variant_t&& v) noexcept
{
    // Moves the bytes without touching references or strings; resetting v then leaves one owner
    // for whatever they point to.
    std::memcpy(static_cast<VARIANT*>(this), static_cast<VARIANT*>(&v), sizeof(VARIANT));
    VariantInit(&v);
}

_variant_t::_variant_t(VARIANT& v, bool fCopy)
{
    VariantInit(this);
    if (fCopy) {
        ThrowIfFailed(VariantCopy(this, &v));
    } else {
        // Takes over the contents, and marking v empty keeps its later VariantClear from freeing
        // them too.
        std::memcpy(static_cast<VARIANT*>(this), &v, sizeof(VARIANT));
        v.vt = VT_EMPTY;
    }
}

// vtSrc chooses the stored type, and any other than VT_I2 or VT_BOOL throws E_INVALIDARG. As
// VT_BOOL every non-zero value becomes VARIANT_TRUE: 5 is stored as -1.
_variant_t::_variant_t(short s, VARTYPE vtSrc)
{
    VariantInit(this);
    if (vtSrc == VT_BOOL) {
        vt = VT_BOOL;
        boolVal = s ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (vtSrc == VT_I2) {
        vt = VT_I2;
        iVal = s;
    } else {
        _com_issue_error(E_INVALIDARG);
    }
}

// VT_INT and VT_I4 keep the same number under different types, and operator== tells them apart.
_variant_t::_variant_t(int i, VARTYPE vtSrc)
{
    VariantInit(this);
    switch (vtSrc) {
    case VT_I4: vt = VT_I4, lVal = i; break;
    case VT_INT: vt = VT_INT, intVal = i; break;
    case VT_ERROR: vt = VT_ERROR, scode = i; break;
    case VT_BOOL: vt = VT_BOOL, boolVal = i ? VARIANT_TRUE : VARIANT_FALSE; break;
    default: _com_issue_error(E_INVALIDARG);
    }
}

// Stored as VT_I8 whatever the width of long on the platform, and operator long reads it back
// through the same type.
_variant_t::_variant_t(long l) : _variant_t(static_cast<long long>(l)) {}

_variant_t::_variant_t(long long ll)
{
    VariantInit(this);
    vt = VT_I8;
    llVal = ll;
}

_variant_t::_variant_t(unsigned short us)
{
    VariantInit(this);
    vt = VT_UI2;
    uiVal = us;
}

_variant_t::_variant_t(unsigned int ui, VARTYPE vtSrc)
{
    VariantInit(this);
    if (vtSrc == VT_UI4) {
        vt = VT_UI4;
        ulVal = ui;
    } else if (vtSrc == VT_UINT) {
        vt = VT_UINT;
        uintVal = ui;
    } else {
        _com_issue_error(E_INVALIDARG);
    }
}

_variant_t::_variant_t(unsigned long ul) : _variant_t(static_cast<unsigned long long>(ul)) {}

_variant_t::_variant_t(unsigned long long ull)
{
    VariantInit(this);
    vt = VT_UI8;
    ullVal = ull;
}

_variant_t::_variant_t(float f)
{
    VariantInit(this);
    vt = VT_R4;
    fltVal = f;
}

// The type only labels the value: for VT_DATE the double is stored as given, without conversion.
_variant_t::_variant_t(double d, VARTYPE vtSrc)
{
    VariantInit(this);
    if (vtSrc == VT_R8) {
        vt = VT_R8;
        dblVal = d;
    } else if (vtSrc == VT_DATE) {
        vt = VT_DATE;
        date = d;
    } else {
        _com_issue_error(E_INVALIDARG);
    }
}

_variant_t::_variant_t(const CY& cy)
{
    VariantInit(this);
    vt = VT_CY;
    cyVal = cy;
}

_variant_t::_variant_t(bool b)
{
    VariantInit(this);
    vt = VT_BOOL;
    boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
}

_variant_t::_variant_t(BYTE b)
{
    VariantInit(this);
    vt = VT_UI1;
    bVal = b;
}

_variant_t::_variant_t(char c)
{
    VariantInit(this);
    vt = VT_I1;
    cVal = c;
}

_variant_t::_variant_t(signed char c) : _variant_t(static_cast<char>(c)) {}

_variant_t::_variant_t(const _bstr_t& s)
{
    VariantInit(this);
    // The variant gets its own copy, independent of the shared block. A null s gives VT_BSTR with
    // a null string.
    bstrVal = s.copy(true);
    vt = VT_BSTR;
}

_variant_t::_variant_t(const wchar_t* s)
{
    VariantInit(this);
    if (s != nullptr) bstrVal = AllocOrThrow(s, std::wcslen(s));
    vt = VT_BSTR;
}

_variant_t::_variant_t(const char* s)
{
    VariantInit(this);
    if (s != nullptr) {
        const std::wstring wide = wren::utf8::ToWide(s);
        bstrVal = AllocOrThrow(wide.data(), wide.size());
    }
    vt = VT_BSTR;
}

_variant_t::_variant_t(const std::wstring& s)
{
    VariantInit(this);
    // Allocated before vt is set, so a throw leaves no VT_BSTR without its string.
    bstrVal = AllocOrThrow(s.data(), s.size());
    vt = VT_BSTR;
}

// With fAddRef the variant holds a reference of its own; without it the caller's reference passes
// to the variant. A null p is stored as a null VT_DISPATCH, not as VT_EMPTY.
_variant_t::_variant_t(IDispatch* p, bool fAddRef)
{
    VariantInit(this);
    vt = VT_DISPATCH;
    pdispVal = p;
    if (p && fAddRef) p->AddRef();
}

_variant_t::_variant_t(IUnknown* p, bool fAddRef)
{
    VariantInit(this);
    vt = VT_UNKNOWN;
    punkVal = p;
    if (p && fAddRef) p->AddRef();
}

_variant_t& _variant_t::operator=(const _variant_t& v)
{
    if (this != &v) {
        // The copy can throw, and doing it in a separate object keeps the present value until it
        // has succeeded; the swap then moves the old value into fresh.
        _variant_t fresh(v);
        Swap(fresh);
    }
    return *this;
}

_variant_t& _variant_t::operator=(_variant_t&& v) noexcept
{
    // A self-move would clear the value before moving it.
    if (this != &v) {
        VariantClear(this);
        std::memcpy(static_cast<VARIANT*>(this), static_cast<VARIANT*>(&v), sizeof(VARIANT));
        VariantInit(&v);
    }
    return *this;
}

_variant_t& _variant_t::operator=(const VARIANT& v)
{
    if (&v != this) {
        _variant_t fresh(v);
        Swap(fresh);
    }
    return *this;
}

// Exchanges raw bytes, so no reference count changes and no string is copied, and nothing in it
// can fail.
void _variant_t::Swap(_variant_t& other) noexcept
{
    VARIANT held;
    std::memcpy(&held, static_cast<VARIANT*>(this), sizeof held);
    std::memcpy(static_cast<VARIANT*>(this), static_cast<VARIANT*>(&other), sizeof held);
    std::memcpy(static_cast<VARIANT*>(&other), &held, sizeof held);
}

void _variant_t::Clear() { ThrowIfFailed(VariantClear(this)); }

void _variant_t::ChangeType(VARTYPE vartype, const _variant_t* src)
{
    if (src == nullptr) src = this;
    // Skipped only for an in-place change to the type already held. With another src the call runs
    // even for equal types and so acts as a copy.
    if (src != this || vartype != vt) {
        ThrowIfFailed(VariantChangeType(this, src, 0, vartype));
    }
}

void _variant_t::Attach(VARIANT& v)
{
    // The old value must go before its bytes are overwritten, or it would leak. If clearing
    // throws, v still owns its contents.
    Clear();
    std::memcpy(static_cast<VARIANT*>(this), &v, sizeof(VARIANT));
    v.vt = VT_EMPTY;
}

// Ownership goes to the caller, who must clear the result.
VARIANT _variant_t::Detach() noexcept
{
    VARIANT out;
    std::memcpy(&out, static_cast<VARIANT*>(this), sizeof out);
    VariantInit(this);
    return out;
}

VARIANT* _variant_t::GetAddress()
{
    // A callee that fills the VARIANT overwrites it without freeing, so it has to be empty first.
    Clear();
    return this;
}

void _variant_t::SetString(const char* s) { *this = _variant_t(s); }

// Compares without converting: a VT_I2 of 5 and a VT_I4 of 5 differ. Types of equal width share a
// case, since the types already match and only the bits remain to compare.
bool _variant_t::operator==(const VARIANT& v) const noexcept
{
    if (&v == this) return true;
    if (vt != v.vt) return false;
    // By-reference variants are equal when they point at the same place; the values there are not
    // read.
    if (vt & VT_BYREF) return byref == v.byref;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL: return true;
    case VT_I1:
    case VT_UI1: return bVal == v.bVal;
    case VT_I2:
    case VT_UI2: return iVal == v.iVal;
    // Any non-zero value counts as true, so 1 equals VARIANT_TRUE.
    case VT_BOOL: return (boolVal != 0) == (v.boolVal != 0);
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR: return lVal == v.lVal;
    case VT_I8:
    case VT_UI8:
    case VT_CY: return llVal == v.llVal;
    case VT_R4: return fltVal == v.fltVal;
    case VT_R8:
    case VT_DATE: return dblVal == v.dblVal;
    case VT_BSTR: {
        // A null string equals an empty one, and the stored lengths bring embedded zeros into the
        // comparison.
        const std::wstring_view a = bstrVal ? std::wstring_view(bstrVal, SysStringLen(bstrVal)) : std::wstring_view();
        const std::wstring_view b =
            v.bstrVal ? std::wstring_view(v.bstrVal, SysStringLen(v.bstrVal)) : std::wstring_view();
        return a == b;
    }
    case VT_UNKNOWN:
    // Compares the pointers as they are, without the IUnknown query of SameComObject, so two
    // interfaces of one object can differ here.
    case VT_DISPATCH: return punkVal == v.punkVal;
    default: return std::memcmp(static_cast<const VARIANT*>(this), &v, sizeof(VARIANT)) == 0;
    }
}

// Returns this variant itself when the type fits, otherwise holder with the converted value. The
// result may refer to holder, so the operators below keep h alive until they have read the field.
// A failed conversion throws.
const VARIANT& _variant_t::As(VARTYPE type, _variant_t& holder) const
{
    if (vt == type) return *this;
    ThrowIfFailed(VariantChangeType(&holder, this, 0, type));
    return holder;
}

_variant_t::operator short() const
{
    _variant_t h;
    return As(VT_I2, h).iVal;
}
_variant_t::operator unsigned short() const
{
    _variant_t h;
    return As(VT_UI2, h).uiVal;
}
_variant_t::operator int() const
{
    _variant_t h;
    return As(VT_I4, h).lVal;
}
_variant_t::operator unsigned int() const
{
    _variant_t h;
    return As(VT_UI4, h).ulVal;
}
_variant_t::operator long() const
{
    _variant_t h;
    return static_cast<long>(As(VT_I8, h).llVal);
}
_variant_t::operator unsigned long() const
{
    _variant_t h;
    return static_cast<unsigned long>(As(VT_UI8, h).ullVal);
}
_variant_t::operator long long() const
{
    _variant_t h;
    return As(VT_I8, h).llVal;
}
_variant_t::operator unsigned long long() const
{
    _variant_t h;
    return As(VT_UI8, h).ullVal;
}
_variant_t::operator float() const
{
    _variant_t h;
    return As(VT_R4, h).fltVal;
}
_variant_t::operator double() const
{
    _variant_t h;
    return As(VT_R8, h).dblVal;
}
_variant_t::operator CY() const
{
    _variant_t h;
    return As(VT_CY, h).cyVal;
}
_variant_t::operator bool() const
{
    _variant_t h;
    return As(VT_BOOL, h).boolVal != VARIANT_FALSE;
}
_variant_t::operator BYTE() const
{
    _variant_t h;
    return As(VT_UI1, h).bVal;
}
_variant_t::operator char() const
{
    _variant_t h;
    return As(VT_I1, h).cVal;
}
_variant_t::operator _bstr_t() const
{
    // Copied by its stored length; a null string gives a null _bstr_t.
    if (vt == VT_BSTR) return _bstr_t(bstrVal, true);
    _variant_t h;
    ThrowIfFailed(VariantChangeType(&h, this, 0, VT_BSTR));
    // The converted string moves into the result without a second copy, and the exchange leaves h
    // nothing to free.
    return _bstr_t(std::exchange(h.bstrVal, nullptr), false);
}
// Returns a reference the caller must release. If a conversion was needed, h holds the converted
// pointer and gives up its reference on return, so AddRef has to come first.
_variant_t::operator IDispatch*() const
{
    _variant_t h;
    IDispatch* p = As(VT_DISPATCH, h).pdispVal;
    if (p) p->AddRef();
    return p;
}
_variant_t::operator IUnknown*() const
{
    _variant_t h;
    IUnknown* p = As(VT_UNKNOWN, h).punkVal;
    if (p) p->AddRef();
    return p;
}

// ---------------------------------------------------------------------------------------------

bool wren::detail::SameComObject(IUnknown* a, IUnknown* b) noexcept
{
    // Equal pointers need no query, and two nulls count as the same object.
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    IUnknown* ua = nullptr;
    IUnknown* ub = nullptr;
    // COM requires an object to answer each query for IUnknown with the same pointer, while its
    // other interfaces may have different addresses. If the first query fails the second is not
    // made, and ub stays null.
    const bool queried = SUCCEEDED(a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ua))) &&
                         SUCCEEDED(b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ub)));
    // A failed query counts as different objects. The pointers are compared before the releases,
    // while both references are still held.
    const bool same = queried && ua == ub;
    if (ua) ua->Release();
    if (ub) ub->Release();
    return same;
}
