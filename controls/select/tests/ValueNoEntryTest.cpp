// Both data combo boxes with a value that is no entry of their enumeration: shown as itself, given
// back unchanged by a read of Value (what an Apply or a method's Next writes of a hot control, and
// what decides the hot state), and given back again when the user chooses an entry and then the
// undefined row.

#include "controls/select/DTMDataComboBox.h"
#include "controls/select/DTMDataComboBox2.h"
#include "controls/select/tests/DataComboFixture.h"

#include <string>

namespace wren::test {
namespace {

using controls::DTMDataComboBox;
using controls::DTMDataComboBox2;

struct FirstCombo {
    using Fixture =
        DataComboFixture<DTMDataComboBox, _DTMDataComboBox, &IID__DTMDataComboBox, DISPID_DTMDataComboBox_HasEnumData>;
    static constexpr wchar_t kWindowClass[] = L"WrenValueNoEntryCombo";
    // What the user reads: the combo box's field.
    static std::wstring Shown(DTMDataComboBox& combo) { return combo.ComboForTesting()->Text(); }
};

struct SecondCombo {
    using Fixture = DataComboFixture<DTMDataComboBox2, _DTMDataComboBox2, &IID__DTMDataComboBox2,
                                     DISPID_DTMDataComboBox2_HasEnumData>;
    static constexpr wchar_t kWindowClass[] = L"WrenValueNoEntryCombo2";
    // What the user reads: the label over the field, which shows the field's choice.
    static std::wstring Shown(DTMDataComboBox2& combo)
    {
        EXPECT_EQ(combo.LabelForTesting()->Caption(), combo.ComboForTesting()->Text());
        return combo.LabelForTesting()->Caption();
    }
};

template <class Kind>
class ValueNoEntry : public Kind::Fixture {
protected:
    ValueNoEntry() : Kind::Fixture(Kind::kWindowClass) {}
};

using ComboKinds = ::testing::Types<FirstCombo, SecondCombo>;
TYPED_TEST_SUITE(ValueNoEntry, ComboKinds);

// The second box showed "246 [Undefined]" while its list kept the entry before and gave that back
// (Burst Message 2 wrote 246 -> 2); the first one, after the user chose an entry and then the
// undefined row again, gave the entry back (Manual Setup wrote 7 -> 1).
TYPED_TEST(ValueNoEntry, ShownAsItselfAndGivenBackUntilTheUserChoosesAnEntry)
{
    enum Action { Device, HotFalse, Choose, ChooseUndefined, Put };
    const struct {
        const char* what;
        Action action;
        CComVariant argument;  // the value, or the entry chosen
        const wchar_t* shown;
        CComVariant value;
        bool hot;
        LONG rows;  // the three entries, and the undefined row while its value may be chosen
    } steps[] = {
        {"a device value that is no entry", Device, CComVariant(L"246"), L"246 [Undefined]", CComVariant(L"246"), false,
         4},
        {"the page commits the control", HotFalse, CComVariant(), L"246 [Undefined]", CComVariant(L"246"), false, 4},
        {"the user chooses an entry", Choose, CComVariant(LONG{0}), L"degC", CComVariant(L"32"), true, 4},
        {"and the undefined row again", ChooseUndefined, CComVariant(), L"246 [Undefined]", CComVariant(L"246"), false,
         4},
        {"a number that is no entry keeps its type", Device, CComVariant(LONG{247}), L"247 [Undefined]",
         CComVariant(LONG{247}), false, 4},
        {"an entry", Device, CComVariant(L"33"), L"degF", CComVariant(L"33"), false, 3},
        {"no entry after an entry", Device, CComVariant(L"7"), L"7 [Undefined]", CComVariant(L"7"), false, 4},
        {"an empty value shows none", Device, CComVariant(L""), L"", CComVariant(L""), false, 3},
        {"a value the host puts", Put, CComVariant(L"246"), L"246 [Undefined]", CComVariant(L"246"), true, 4},
    };
    this->Bind();
    wren::ComboBox* list = this->combo->ComboForTesting();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        switch (step.action) {
        case Device: this->Device(step.argument); break;
        case HotFalse: ASSERT_OK(this->data->put_Hot(VARIANT_FALSE)); break;
        case Choose: this->combo->ChooseForTesting(step.argument.lVal); break;
        case ChooseUndefined: this->combo->ChooseForTesting(list->ListCount() - 1); break;
        case Put: this->Put(step.argument); break;
        }
        EXPECT_EQ(TypeParam::Shown(*this->combo), step.shown);
        EXPECT_EQ(this->Value(), step.value);
        EXPECT_EQ(this->Hot(), step.hot);
        EXPECT_EQ(list->ListCount(), step.rows);
    }
}

// A value put before the enumeration arrives (read from a stream) is given back and makes no choice
// (no hot state); the enumeration then lists its entries alone until the next value.
TYPED_TEST(ValueNoEntry, ValueBeforeTheEnumerationIsGivenBack)
{
    this->Host();
    this->Put(CComVariant(L"35"));
    EXPECT_EQ(this->Value(), CComVariant(L"35"));
    EXPECT_FALSE(this->Hot());
    this->Bind();
    EXPECT_EQ(this->combo->ComboForTesting()->ListCount(), 3);
    EXPECT_EQ(this->Value(), CComVariant(L"35"));
    this->Put(CComVariant(L"35"));
    EXPECT_EQ(TypeParam::Shown(*this->combo), L"Kelvin");
}

}  // namespace
}  // namespace wren::test
