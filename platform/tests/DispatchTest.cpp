// Late binding through IDispatchImpl and its member table, and the client-side driver.

#include "platform/automation/ComSupport.h"
#include "platform/automation/ComVariant.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/DispatchMap.h"
#include "platform/automation/ErrorInfo.h"
#include "platform/com/ComObject.h"
#include "testsupport/HResultChecks.h"

#include <string>
#include <vector>

namespace {

DECLARE_IID(ICounter, "5A0C4E61-3B1F-4B7A-9E0B-6C1D2E3F4A51");
// Each member stands for one kind of call the dispatch table has to serve: a sum with narrowing
// arguments, properties, a failure with an error object, a C++ exception, an interface argument, a
// VARIANT passed through and an interface result.
struct ICounter : IDispatch {
    STDMETHOD(Add)(LONG a, SHORT b, LONG* sum) PURE;
    STDMETHOD(get_Name)(BSTR* name) PURE;
    STDMETHOD(put_Name)(BSTR name) PURE;
    STDMETHOD(get_Visible)(VARIANT_BOOL* visible) PURE;
    STDMETHOD(put_Visible)(VARIANT_BOOL visible) PURE;
    STDMETHOD(Fail)(BSTR text) PURE;
    STDMETHOD(Throw)() PURE;
    STDMETHOD(Keep)(ICounter* other) PURE;
    STDMETHOD(Echo)(VARIANT value, VARIANT* echoed) PURE;
    STDMETHOD(get_Self)(IUnknown** self) PURE;

protected:
    // Protected and not virtual: nobody can delete an object through the interface pointer, and no
    // destructor slot gets in among the COM methods of the vtable. Lifetime goes through Release.
    ~ICounter() = default;
};

// The object most tests call. A table entry gives the name, the DISPID, the member, the result
// type and then the parameter types, so Add is VT_I4 from VT_I4 and VT_I2. The result type belongs
// to the trailing out-pointer, which a late-bound caller does not pass as an argument. The types
// must match the C++ signature, since Invoke converts to what the table says.
class Counter : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<ICounter> {
public:
    BEGIN_COM_MAP(Counter)
        COM_INTERFACE_ENTRY(ICounter)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(Counter)
        DISP_METHOD(L"Add", 1, &Counter::Add, VT_I4, VT_I4, VT_I2)
        DISP_PROPERTY(L"Name", 2, &Counter::get_Name, &Counter::put_Name, VT_BSTR)
        DISP_PROPERTY(L"Visible", 0x68030001, &Counter::get_Visible, &Counter::put_Visible, VT_BOOL)
        DISP_METHOD(L"Fail", 4, &Counter::Fail, VT_EMPTY, VT_BSTR)
        DISP_METHOD(L"Throw", 5, &Counter::Throw, VT_EMPTY)
        DISP_METHOD(L"Keep", 6, &Counter::Keep, VT_EMPTY, VT_DISPATCH)
        DISP_METHOD(L"Echo", 7, &Counter::Echo, VT_VARIANT, VT_VARIANT)
        DISP_PROPERTY_GET(L"Self", 8, &Counter::get_Self, VT_DISPATCH)
    END_DISPATCH_MAP()

    STDMETHOD(Add)(LONG a, SHORT b, LONG* sum) override
    {
        *sum = a + b;
        return S_OK;
    }
    // Hands out a copy that the caller frees; m_name keeps its own string.
    STDMETHOD(get_Name)(BSTR* name) override { return m_name.CopyTo(name); }
    STDMETHOD(put_Name)(BSTR name) override
    {
        // The assignment copies the text, so the caller still owns the BSTR it passed.
        m_name = name;
        return S_OK;
    }
    STDMETHOD(get_Visible)(VARIANT_BOOL* visible) override
    {
        *visible = m_visible;
        return S_OK;
    }
    STDMETHOD(put_Visible)(VARIANT_BOOL visible) override
    {
        m_visible = visible;
        return S_OK;
    }
    // Leaves a description and a source on the thread, then fails. Invoke has to carry both into
    // the caller's EXCEPINFO, or leave the error object in place when there is none.
    STDMETHOD(Fail)(BSTR text) override
    {
        CComPtr<ICreateErrorInfo> create;
        CreateErrorInfo(&create);
        create->SetDescription(text);
        create->SetSource(const_cast<LPOLESTR>(L"Counter"));
        CComPtr<IErrorInfo> info;
        // The object is filled through ICreateErrorInfo, but SetErrorInfo takes an IErrorInfo,
        // hence the query. The thread holds its own reference, so both smart pointers may let go
        // on return.
        create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
        SetErrorInfo(0, info);
        return E_INVALIDARG;
    }
    // Leaves by a C++ exception instead of an HRESULT, which must not cross the COM boundary;
    // Invoke has to catch it.
    STDMETHOD(Throw)() override { _com_issue_error(E_ACCESSDENIED, L"not now"); }
    STDMETHOD(Keep)(ICounter* other) override
    {
        // The smart pointer takes a reference to the new object and releases the one kept before;
        // null just drops the old one.
        m_kept = other;
        return S_OK;
    }
    // VariantCopy clears its destination first, so echoed must point to an initialised VARIANT.
    STDMETHOD(Echo)(VARIANT value, VARIANT* echoed) override { return VariantCopy(echoed, &value); }
    STDMETHOD(get_Self)(IUnknown** self) override
    {
        // The signature says IUnknown while the table says VT_DISPATCH, and it is the table that
        // decides the type of the result variant. The reference added here passes to the caller.
        return QueryInterface(IID_IUnknown, reinterpret_cast<void**>(self));
    }

    CComBSTR m_name;
    VARIANT_BOOL m_visible = VARIANT_FALSE;
    CComPtr<ICounter> m_kept;
};

// A class that extends the table of its base and replaces one member.
class LoudCounter : public Counter {
public:
    // The entries here are searched before those of Counter. DISPID 1 therefore leads to Add10,
    // while Name, Visible and the rest are still found through the chain.
    BEGIN_DISPATCH_MAP(LoudCounter)
        DISP_METHOD(L"Shout", 20, &LoudCounter::Shout, VT_BSTR)
        DISP_METHOD(L"Add", 1, &LoudCounter::Add10, VT_I4, VT_I4, VT_I2)
    END_DISPATCH_MAP_CHAIN(Counter)

    STDMETHOD(Shout)(BSTR* text)
    {
        *text = SysAllocString(L"HELLO");
        return S_OK;
    }
    // Not an override of Counter::Add: only a call through Invoke gets the extra 10, and a direct
    // call of ICounter::Add still returns the plain sum.
    STDMETHOD(Add10)(LONG a, SHORT b, LONG* sum)
    {
        *sum = a + b + 10;
        return S_OK;
    }
};

// Drops the HRESULT on purpose of brevity: id starts as DISPID_UNKNOWN, so a failed lookup shows
// up as a value no test expects.
DISPID IdOf(IDispatch* dispatch, const wchar_t* name)
{
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    return id;
}

class DispatchTableTest : public ::testing::Test {
protected:
    CComPtr<CComObject<Counter>> object = MakeComObject<Counter>();
    // Borrowed from object, which holds the only counted reference here. It must stay declared
    // after object, because members are initialised in order of declaration.
    IDispatch* dispatch = static_cast<ICounter*>(object.p);
};

TEST_F(DispatchTableTest, NamesResolveWithoutRegardToCase)
{
    EXPECT_EQ(IdOf(dispatch, L"Add"), 1);
    EXPECT_EQ(IdOf(dispatch, L"visible"), 0x68030001);
    EXPECT_EQ(IdOf(dispatch, L"NAME"), 2);

    // Starts at zero so that the DISPID_UNKNOWN found below must have been written by the call.
    DISPID ids[2] = {0, 0};
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"Nope")};
    EXPECT_HR(DISP_E_UNKNOWNNAME, dispatch->GetIDsOfNames(IID_NULL, unknown, 1, 0, ids));
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
    // The member is known, its parameter names are not.
    LPOLESTR withParameter[] = {const_cast<LPOLESTR>(L"Add"), const_cast<LPOLESTR>(L"a")};
    // The call fails as a whole, yet each slot is filled in: the first with the DISPID of Add, the
    // second with DISPID_UNKNOWN.
    EXPECT_HR(DISP_E_UNKNOWNNAME, dispatch->GetIDsOfNames(IID_NULL, withParameter, 2, 0, ids));
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    // The interface id is reserved and must be IID_NULL. The name is unknown as well, so this also
    // shows that the id is checked first.
    EXPECT_HR(DISP_E_UNKNOWNINTERFACE, dispatch->GetIDsOfNames(IID_ICounter, unknown, 1, 0, ids));
}

// One row of the Invoke table. With namedPut the single argument is labelled DISPID_PROPERTYPUT,
// as a regular property put does. An expected result of {} means the variant stays empty.
struct InvokeCase {
    const char* what;
    DISPID dispid;
    WORD flags;
    std::vector<CComVariant> args;  // in declaration order
    bool namedPut;
    HRESULT expected;
    CComVariant result;
    // Index of the refused argument in the reversed array, so the last declared argument is 0. The
    // default ~0u means Invoke must leave the caller's value alone.
    UINT argError = ~0u;
};

TEST_F(DispatchTableTest, InvokeConvertsArgumentsAndChecksTheCall)
{
    // Some worked rows: the text "12" becomes 12 and 2.4 rounds to 2, which gives 14. True becomes
    // VARIANT_TRUE, which is -1 as a VT_I2, so 1 + -1 is 0. 100000 does not fit a SHORT (at most
    // 32767), and as the second of two arguments it has index 0; "twelve" as the first of two has
    // index 1.
    const InvokeCase cases[] = {
        {"method", 1, DISPATCH_METHOD, {CComVariant(40), CComVariant(short{2})}, false, S_OK, CComVariant(42)},
        {"method with method|get flags",
         1,
         DISPATCH_METHOD | DISPATCH_PROPERTYGET,
         {CComVariant(1), CComVariant(short{1})},
         false,
         S_OK,
         CComVariant(2)},
        {"text and double convert",
         1,
         DISPATCH_METHOD,
         {CComVariant(L"12"), CComVariant(2.4)},
         false,
         S_OK,
         CComVariant(14)},
        {"boolean to VT_I2", 1, DISPATCH_METHOD, {CComVariant(1), CComVariant(true)}, false, S_OK, CComVariant(0)},
        {"too few arguments", 1, DISPATCH_METHOD, {CComVariant(1)}, false, DISP_E_BADPARAMCOUNT, {}},
        {"too many arguments",
         1,
         DISPATCH_METHOD,
         {CComVariant(1), CComVariant(short{1}), CComVariant(1)},
         false,
         DISP_E_BADPARAMCOUNT,
         {}},
        {"text that is no number",
         1,
         DISPATCH_METHOD,
         {CComVariant(L"twelve"), CComVariant(short{1})},
         false,
         DISP_E_TYPEMISMATCH,
         {},
         1},
        {"second argument overflows",
         1,
         DISPATCH_METHOD,
         {CComVariant(1), CComVariant(100000)},
         false,
         DISP_E_OVERFLOW,
         {},
         0},
        {"getter as a method", 2, DISPATCH_METHOD, {}, false, DISP_E_MEMBERNOTFOUND, {}},
        {"method as a put", 1, DISPATCH_PROPERTYPUT, {CComVariant(1)}, true, DISP_E_MEMBERNOTFOUND, {}},
        {"unknown dispid", 99, DISPATCH_METHOD, {}, false, DISP_E_MEMBERNOTFOUND, {}},
        {"put by reference of a text",
         2,
         DISPATCH_PROPERTYPUTREF,
         {CComVariant(L"x")},
         true,
         DISP_E_MEMBERNOTFOUND,
         {}},
        {"put without the named argument", 0x68030001, DISPATCH_PROPERTYPUT, {CComVariant(true)}, false, S_OK, {}},
        {"put of a text to a boolean", 0x68030001, DISPATCH_PROPERTYPUT, {CComVariant(L"True")}, true, S_OK, {}},
        {"put of an object where none fits",
         6,
         DISPATCH_METHOD,
         {CComVariant(L"text")},
         false,
         DISP_E_TYPEMISMATCH,
         {},
         0},
        {"variant passes as it is", 7, DISPATCH_METHOD, {CComVariant(2.5)}, false, S_OK, CComVariant(2.5)},
    };
    for (const InvokeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // DISPPARAMS wants the arguments last to first. These are shallow VARIANT copies: the
        // strings still belong to c.args, and the vector must not clear them.
        std::vector<VARIANT> reversed(c.args.rbegin(), c.args.rend());
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{reversed.data(), c.namedPut ? &named : nullptr, static_cast<UINT>(reversed.size()),
                          c.namedPut ? 1u : 0u};
        CComVariant result;
        UINT argError = ~0u;
        EXPECT_HR(c.expected, dispatch->Invoke(c.dispid, IID_NULL, 0, c.flags, &params, &result, nullptr, &argError));
        // A put is a success too, and its expected result is an empty variant, so it must not
        // produce a value.
        if (SUCCEEDED(c.expected)) {
            EXPECT_TRUE(result == c.result) << "vt " << result.vt;
        }
        // Checked for every row: a wrong argument count or an unknown member blames no argument
        // and must leave ~0u.
        EXPECT_EQ(argError, c.argError);
    }
}

TEST_F(DispatchTableTest, PropertiesKeepTheirAutomationType)
{
    CComDispatchDriver driver(static_cast<IUnknown*>(dispatch));
    CComVariant name(L"Wren");
    ASSERT_OK(driver.PutPropertyByName(L"Name", &name));
    // A VT_I4 of 1 on purpose: the conversion to VT_BOOL has to turn it into VARIANT_TRUE (-1),
    // not store the 1.
    CComVariant visible(1);
    ASSERT_OK(driver.PutProperty(0x68030001, &visible));

    CComVariant value;
    ASSERT_OK(driver.GetPropertyByName(L"name", &value));
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_STREQ(value.bstrVal, L"Wren");
    value.Clear();
    ASSERT_OK(driver.GetProperty(0x68030001, &value));
    EXPECT_EQ(value.vt, VT_BOOL);  // not VT_I2, although VARIANT_BOOL is a short
    EXPECT_EQ(value.boolVal, VARIANT_TRUE);
    value.Clear();
    ASSERT_OK(driver.GetProperty(8, &value));
    EXPECT_EQ(value.vt, VT_DISPATCH);
    // Same pointer as the fixture's, since the object's identity is what get_Self returns.
    EXPECT_EQ(value.pdispVal, dispatch);
    // A result nobody asked for is released (LeakSanitizer watches).
    EXPECT_OK(CComDispatchDriver::Call(dispatch, 2, DISPATCH_PROPERTYGET, nullptr, nullptr));
    EXPECT_HR(DISP_E_UNKNOWNNAME, driver.GetPropertyByName(L"Missing", &value));
}

TEST_F(DispatchTableTest, InterfaceArgumentsAreQueriedForTheParameterType)
{
    CComDispatchDriver driver(static_cast<IUnknown*>(dispatch));
    auto other = MakeComObject<Counter>();
    // The caller passes a plain IDispatch, but Keep takes an ICounter*, so Invoke has to query for
    // that interface rather than cast the pointer.
    CComVariant otherValue(static_cast<IDispatch*>(static_cast<ICounter*>(other.p)));
    ASSERT_OK(driver.Invoke1(6, &otherValue));
    EXPECT_EQ(object->m_kept, static_cast<ICounter*>(other.p));
    // A null object is a valid argument and arrives as null, which makes Keep drop the counter it
    // held.
    CComVariant nothing(static_cast<IDispatch*>(nullptr));
    ASSERT_OK(driver.Invoke1(6, &nothing));
    EXPECT_EQ(object->m_kept, nullptr);
}

TEST_F(DispatchTableTest, FailuresCarryTheirDescriptionInExcepinfo)
{
    CComVariant text(L"bad unit");
    DISPPARAMS params{&text, nullptr, 1, 0};
    EXCEPINFO info{};
    // Given an EXCEPINFO, Invoke itself returns DISP_E_EXCEPTION and the member's own code moves
    // to scode.
    EXPECT_HR(DISP_E_EXCEPTION, dispatch->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, &info, nullptr));
    EXPECT_HR(E_INVALIDARG, info.scode);
    EXPECT_STREQ(info.bstrDescription, L"bad unit");
    EXPECT_STREQ(info.bstrSource, L"Counter");
    // The strings of a filled EXCEPINFO belong to the caller. SysFreeString accepts null, so the
    // help file needs no check.
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrHelpFile);

    // Without an EXCEPINFO the caller sees the member's own code.
    EXPECT_HR(E_INVALIDARG, dispatch->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr));
    CComPtr<IErrorInfo> left;
    // GetErrorInfo also takes the object off the thread, so the check after the driver's call
    // cannot find this one again.
    ASSERT_EQ(GetErrorInfo(0, &left), S_OK);

    // A C++ exception thrown by the member does not leave Invoke; the driver gives the code back
    // and keeps the description as the thread's error object.
    CComDispatchDriver driver(static_cast<IUnknown*>(dispatch));
    EXPECT_HR(E_ACCESSDENIED, driver.Invoke0(5));
    CComPtr<IErrorInfo> error;
    ASSERT_EQ(GetErrorInfo(0, &error), S_OK);
    CComBSTR description;
    error->GetDescription(&description);
    EXPECT_STREQ(description, L"not now");
}

TEST_F(DispatchTableTest, FailureWithoutErrorObjectGetsTheSystemText)
{
    CComVariant nothing(static_cast<IDispatch*>(nullptr));
    EXCEPINFO info{};
    CComVariant text(L"x");
    DISPPARAMS params{&text, nullptr, 1, 0};
    // Clears the thread's error object, so that a description left by an earlier call cannot pass
    // for the system text.
    SetErrorInfo(0, nullptr);
    // Fail sets an error object; Throw of a plain _com_error without text has none of its own.
    class Quiet : public Counter {
    public:
        // The table of Counter holds a pointer to the virtual member, so a call through it lands
        // in this override without a table for Quiet. It sets no error object, which leaves only
        // the code to describe the failure.
        STDMETHOD(Fail)(BSTR) override { return E_OUTOFMEMORY; }
    };
    auto quiet = MakeComObject<Quiet>();
    EXPECT_HR(DISP_E_EXCEPTION, static_cast<ICounter*>(quiet.p)->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &params,
                                                                        nullptr, &info, nullptr));
    EXPECT_HR(E_OUTOFMEMORY, info.scode);
    ASSERT_NE(info.bstrDescription, nullptr);
    EXPECT_GT(SysStringLen(info.bstrDescription), 0u);
    SysFreeString(info.bstrDescription);
}

TEST(DispatchTableChain, DerivedEntriesWinAndBaseEntriesStayReachable)
{
    auto object = MakeComObject<LoudCounter>();
    CComDispatchDriver driver(static_cast<IUnknown*>(static_cast<ICounter*>(object.p)));
    CComVariant result;
    ASSERT_OK(driver.InvokeN(L"shout", {}, &result));
    EXPECT_STREQ(result.bstrVal, L"HELLO");
    CComVariant a(1);
    CComVariant b(short{2});
    result.Clear();
    ASSERT_OK(driver.Invoke2(1, &a, &b, &result));
    // 1 + 2 + 10 from Add10; the entry of the base would have given 3.
    EXPECT_EQ(result.lVal, 13);
    CComVariant name(L"base");
    ASSERT_OK(driver.PutPropertyByName(L"Name", &name));
    EXPECT_STREQ(object->m_name, L"base");
}

// Two dual interfaces of one object with a member of the same name and DISPID, each with its own
// table; the second has out-parameters in the middle and at the end.
DECLARE_IID(ILeftSide, "5A0C4E61-3B1F-4B7A-9E0B-6C1D2E3F4A52");
struct ILeftSide : IDispatch {
    STDMETHOD(Name)(BSTR* name) PURE;

protected:
    ~ILeftSide() = default;
};
DECLARE_IID(IRightSide, "5A0C4E61-3B1F-4B7A-9E0B-6C1D2E3F4A53");
struct IRightSide : IDispatch {
    STDMETHOD(Name)(BSTR* name) PURE;
    STDMETHOD(Split)(BSTR text, BSTR* head, VARIANT* rest, LONG* length) PURE;

protected:
    ~IRightSide() = default;
};

// Holds two separate IDispatch bases, one for each interface, so a cast to IDispatch has to name
// the side it goes through. Each side is tied to its own member table, which lets both use the
// name "Name" and DISPID 1 for different methods.
class TwoSided : public CComObjectRootEx<CComSingleThreadModel>,
                 public IDispatchImpl<ILeftSide>,
                 public IDispatchImpl<IRightSide> {
public:
    BEGIN_COM_MAP(TwoSided)
        COM_INTERFACE_ENTRY(ILeftSide)
        COM_INTERFACE_ENTRY(IRightSide)
    END_COM_MAP()

    BEGIN_INTERFACE_DISPATCH_MAP(TwoSided, LeftMembers)
        DISP_METHOD(L"Name", 1, &TwoSided::LeftName, VT_BSTR)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(TwoSided, RightMembers)
        DISP_METHOD(L"Name", 1, &TwoSided::RightName, VT_BSTR)
        DISP_METHOD(L"Split", 2, &TwoSided::Split, VT_I4, VT_BSTR, VT_BYREF | VT_BSTR, VT_BYREF | VT_VARIANT)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_DISPATCH_INTERFACES(TwoSided)
    DISPATCH_INTERFACE(ILeftSide, LeftMembers)
    DISPATCH_INTERFACE(IRightSide, RightMembers)
    END_DISPATCH_INTERFACES()

    HRESULT LeftName(BSTR* name)
    {
        *name = SysAllocString(L"left");
        return S_OK;
    }
    HRESULT RightName(BSTR* name)
    {
        *name = SysAllocString(L"right");
        return S_OK;
    }
    // One override fills the Name slot of both interfaces, as their signatures are equal. A direct
    // call thus answers "left" on either side; RightName is reached through the table of
    // IRightSide.
    STDMETHOD(Name)(BSTR* name) override { return LeftName(name); }
    // The first character to head, the rest to rest (in/out: its old value is replaced).
    STDMETHOD(Split)(BSTR text, BSTR* head, VARIANT* rest, LONG* length) override
    {
        // A null BSTR counts as an empty text, and std::wstring cannot be built from null.
        const std::wstring whole = text != nullptr ? text : L"";
        *head = SysAllocString(whole.substr(0, 1).c_str());
        // Reads the old type to free the old value, so rest must be an initialised VARIANT.
        VariantClear(rest);
        rest->vt = VT_BSTR;
        // substr(1) throws on an empty string, hence the test of the size. "Wren" splits into "W"
        // and "ren" with length 4.
        rest->bstrVal = SysAllocString(whole.size() > 1 ? whole.substr(1).c_str() : L"");
        *length = static_cast<LONG>(whole.size());
        return S_OK;
    }
};

TEST(DispatchInterfaces, EachInterfaceAnswersItsOwnMembers)
{
    auto object = MakeComObject<TwoSided>();
    // The cast selects which of the two IDispatch bases, and so which member table, the driver
    // talks to.
    CComDispatchDriver left(static_cast<IDispatch*>(static_cast<ILeftSide*>(object.p)));
    CComDispatchDriver right(static_cast<IDispatch*>(static_cast<IRightSide*>(object.p)));
    CComVariant name;
    EXPECT_OK(left.Invoke0(1, &name));
    EXPECT_EQ(std::wstring(name.bstrVal), L"left");
    EXPECT_OK(name.Clear());  // a result variant is the caller's to clear before it is used again
    EXPECT_OK(right.Invoke0(1, &name));
    EXPECT_EQ(std::wstring(name.bstrVal), L"right");
    DISPID id = 0;
    EXPECT_HR(DISP_E_UNKNOWNNAME, left.GetIDOfName(L"Split", &id));
    // DISPID 2 is Split in the right table; the left one ends at 1 and must not fall through to
    // its neighbour.
    EXPECT_HR(DISP_E_MEMBERNOTFOUND, left.Invoke0(2));
}

TEST(DispatchInterfaces, ByReferenceParametersWriteThroughTheCallersStorage)
{
    auto object = MakeComObject<TwoSided>();
    CComDispatchDriver right(static_cast<IDispatch*>(static_cast<IRightSide*>(object.p)));
    CComVariant text(L"Wren");
    CComBSTR head;
    // A bare VARIANT, not a CComVariant: it only refers to head and owns nothing that would need
    // clearing.
    VARIANT headRef;
    headRef.vt = VT_BYREF | VT_BSTR;
    headRef.pbstrVal = &head;
    CComVariant rest(42);  // replaced by the method
    VARIANT restRef;
    restRef.vt = VT_BYREF | VT_VARIANT;
    restRef.pvarVal = &rest;
    CComVariant length;
    // InvokeN takes the arguments in declaration order, unlike the raw array below. The last
    // parameter of Split is the result by its table entry, so it arrives in length.
    ASSERT_OK(right.InvokeN(L"Split", {&text, &headRef, &restRef}, &length));
    EXPECT_EQ(std::wstring(head), L"W");
    ASSERT_EQ(rest.vt, VT_BSTR);
    EXPECT_EQ(std::wstring(rest.bstrVal), L"ren");
    EXPECT_EQ(length, CComVariant(4));

    // A plain value for the in/out VARIANT is taken; what the method writes there is not seen.
    CComVariant plain(7);
    // Split stores a new string in *head without freeing the old one, so head must be empty before
    // each call.
    head.Empty();
    EXPECT_OK(right.InvokeN(L"Split", {&text, &headRef, &plain}, &length));
    EXPECT_EQ(std::wstring(head), L"W");
    EXPECT_EQ(plain, CComVariant(7));

    // A by-reference text needs a reference to a text: a value or another type is refused.
    LONG number = 0;
    VARIANT numberRef;
    numberRef.vt = VT_BYREF | VT_I4;
    numberRef.plVal = &number;
    // The type is right but there is no storage behind it, which must be refused as a mismatch
    // rather than written through.
    VARIANT nullRef;
    nullRef.vt = VT_BYREF | VT_BSTR;
    nullRef.pbstrVal = nullptr;
    for (const VARIANT* wrong : {static_cast<const VARIANT*>(&text), static_cast<const VARIANT*>(&numberRef),
                                 static_cast<const VARIANT*>(&nullRef)}) {
        // The outer two arguments are valid, so only the middle one can be blamed; it has index 1
        // counted from either end. The copies are shallow and own nothing.
        std::vector<VARIANT> args{restRef, *wrong, text};  // last to first
        DISPPARAMS params{args.data(), nullptr, 3, 0};
        UINT argError = 99;
        EXPECT_HR(DISP_E_TYPEMISMATCH,
                  right->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, &argError));
        EXPECT_EQ(argError, 1u);
    }
    // The refused call must not have written through the reference of the wrong type.
    EXPECT_EQ(number, 0);
}

// Declares no dispatch map at all; the class must still compile and behave as one with an empty
// table.
class NoTable : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IDispatch> {
public:
    BEGIN_COM_MAP(NoTable)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
};

TEST(DispatchTableMissing, ClassWithoutTableKnowsNoMembers)
{
    auto object = MakeComObject<NoTable>();
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Anything")};
    DISPID id = 0;
    EXPECT_HR(DISP_E_UNKNOWNNAME, object->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
    // The parameters are null as well: an unknown member is reported without needing them.
    EXPECT_HR(DISP_E_MEMBERNOTFOUND,
              object->Invoke(0, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr));
}

}  // namespace
