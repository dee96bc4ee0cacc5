// The instance's persisted state through the frame's property bag and stream, the dirty state
// that follows it, and the data-set lock given back after a save.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DeviceDtmTestSupport.h"
#include "testsupport/LogCapture.h"

#include "platform/automation/ErrorInfo.h"
#include "platform/persist/MemoryPropertyBag.h"
#include "platform/persist/MemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace DtmLib;
using namespace wren::test;

namespace {

using Bytes = std::vector<BYTE>;

// Compares whole messages: a log line with extra text before or after `text` does not count.
bool Contains(const std::vector<std::string>& messages, const std::string& text)
{
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}

void Append(Bytes& bytes, std::initializer_list<unsigned> values)
{
    for (unsigned value : values) bytes.push_back(static_cast<BYTE>(value));
}

// Least significant byte first, whatever the host's byte order: 1033 (0x409) becomes 09 04 00 00.
void AppendLong(Bytes& bytes, std::uint32_t value)
{
    Append(bytes, {value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF, value >> 24});
}

// The stream form of a VT_BSTR variant: its type, the byte count, UTF-16LE text and a zero.
void AppendText(Bytes& bytes, const std::wstring& text)
{
    // The type word is VT_BSTR, 8, in two bytes. A text of n characters takes 2 + 4 + 2n + 2 bytes
    // in all, so "default" takes 22.
    Append(bytes, {0x08, 0x00});
    // The count covers the closing zero as well: 7 characters give 7 * 2 + 2 = 16.
    AppendLong(bytes, static_cast<std::uint32_t>(text.size() * 2 + 2));
    // Two bytes go out per character however wide wchar_t is, and Append cuts off higher bits.
    // This holds for the plain ASCII texts used here; a character above 0xFFFF would need a
    // surrogate pair.
    for (wchar_t c : text) Append(bytes, {static_cast<unsigned>(c) & 0xFF, static_cast<unsigned>(c) >> 8});
    Append(bytes, {0x00, 0x00});
}

// VT_I4 is 3. The whole variant takes six bytes, type word and number, and the load tests below
// rely on this when they cut the language value off the end of a stream.
void AppendI4(Bytes& bytes, std::uint32_t value)
{
    Append(bytes, {0x03, 0x00});
    AppendLong(bytes, value);
}

// A frame's property bag that keeps nothing: every write fails.
class FullPropertyBag : public CComObjectRootEx<CComSingleThreadModel>, public IPropertyBag {
public:
    BEGIN_COM_MAP(FullPropertyBag)
        COM_INTERFACE_ENTRY(IPropertyBag)
    END_COM_MAP()

    STDMETHOD(Read)(LPCOLESTR, VARIANT*, IErrorLog*) override { return E_INVALIDARG; }
    // The code differs from the STG_E_WRITEFAULT the tests expect of Save, so they can tell the
    // DTM's own answer from one merely passed through.
    STDMETHOD(Write)(LPCOLESTR, VARIANT*) override { return STG_E_MEDIUMFULL; }
};

// Drives the instance through its COM persistence interfaces. Stream and Bag query the current
// `object` at each call, so after Renew they reach the new object, and no interface pointer kept
// here holds on to the old one.
class Persistence : public InstalledObject {
protected:
    CComQIPtr<IPersistStreamInit> Stream() { return As<IPersistStreamInit>(); }
    CComQIPtr<IPersistPropertyBag> Bag() { return As<IPersistPropertyBag>(); }
    // Both answers are success codes, S_OK for dirty and S_FALSE for clean, so callers compare the
    // exact value instead of testing for success.
    HRESULT IsDirty() { return Stream()->IsDirty(); }
    // Saving is not neutral: a successful save makes a transient instance persistent and clean, so
    // the tests also call this just for that effect.
    Bytes SavedStream(HRESULT expected = S_OK)
    {
        CComPtr<IStream> stream;
        // A null handle lets the stream allocate its own memory, and TRUE frees that memory with
        // the last reference to the stream.
        EXPECT_OK(CreateStreamOnHGlobal(nullptr, TRUE, &stream));
        EXPECT_HR(expected, Stream()->Save(stream, TRUE));
        Bytes bytes;
        EXPECT_OK(GetStreamBytes(stream, &bytes));
        return bytes;
    }
    // Hands the result of Load back unchecked, because the failure tests need the refusal codes
    // too.
    HRESULT LoadStream(const Bytes& bytes)
    {
        CComPtr<IStream> stream;
        EXPECT_OK(CreateStreamOnBytes(bytes, &stream));
        return Stream()->Load(stream);
    }
    // A new business object in the place of the one the test used.
    void Renew()
    {
        // The old object goes first, so values found after a later load can only have come from
        // the stream or bag. The ASSERT_TRUE below leaves Renew alone, not the test that called
        // it.
        ReleaseObject(object);
        object = CreateObject();
        ASSERT_TRUE(object);
    }
};

// --- The stream and the property bag --------------------------------------------------------

TEST_F(Persistence, StreamHoldsTheNamedValuesInOrderByteForByteAndLoadsBack)
{
    ASSERT_OK(Stream()->InitNew());
    // The stream is nothing but name and value variants in turn, with no header and no count of
    // entries, so a change of order or type changes the stored format.
    Bytes expected;
    AppendText(expected, L"DtmDataStage");
    AppendText(expected, L"default");
    AppendText(expected, L"DtmStorageState");
    // The instance was transient until this save. What is written is the state it has once saved,
    // so that an instance loaded from the stream comes up clean.
    AppendText(expected, L"persistent");
    AppendText(expected, L"LanguageCode");
    AppendI4(expected, 1033);
    const Bytes saved = SavedStream();
    EXPECT_EQ(saved, expected);

    Renew();
    ASSERT_OK(LoadStream(saved));
    // A load leads to state 3, whereas InitNew leads to state 1.
    EXPECT_EQ(State(), 3);
    EXPECT_EQ(Dtm().DataState(), L"default");
    EXPECT_EQ(Dtm().StorageState(), L"persistent");
    EXPECT_EQ(Dtm().Language(), 1033u);
    EXPECT_HR(S_FALSE, IsDirty());
}

TEST_F(Persistence, PropertyBagHoldsTheValuesByNameInTheirTypesAndLoadsBack)
{
    TakeEnvironment();
    VARIANT_BOOL answer = VARIANT_FALSE;
    // 1031 differs from the default 1033, so a load that ignored the stored language would show.
    ASSERT_OK(As<IDtm>()->SetLanguage(1031, &answer));
    auto bag = MemoryPropertyBag::Create();
    ASSERT_OK(Bag()->Save(bag, TRUE, TRUE));
    EXPECT_EQ(bag->Names(), (std::vector<std::wstring>{L"DtmDataStage", L"DtmStorageState", L"LanguageCode"}));
    CComVariant language;
    ASSERT_OK(bag->Read(L"LanguageCode", &language, nullptr));
    // The type is checked along with the number, since a language stored as the text "1031" would
    // be another format.
    EXPECT_EQ(language.vt, VT_I4);
    EXPECT_EQ(language.lVal, 1031);

    Renew();
    ASSERT_OK(Bag()->Load(bag, nullptr));
    EXPECT_EQ(State(), 3);
    EXPECT_EQ(Dtm().StorageState(), L"persistent");
    EXPECT_EQ(Dtm().Language(), 1031u);
    CComBSTR text;
    // The new object was given no environment, which is what otherwise loads the strings, so Load
    // itself must have fetched those of the stored language.
    EXPECT_OK(As<IGenericDtm>()->GetString(CComBSTR(L"Empty_value_not_allowed"), &text));
    EXPECT_EQ(text.str(), L"Ein leerer Wert ist nicht erlaubt") << "the strings of the stored language";
}

TEST_F(Persistence, SizeMaxIsTheSizeOfTheListAsItStands)
{
    ASSERT_OK(Stream()->InitNew());
    ULARGE_INTEGER size{};
    // Asked before the save, because saving changes the storage state. The list measures 32 + 22 +
    // 38 + 26 + 32 + 6 = 156 bytes with "transient" and 158 with "persistent".
    ASSERT_OK(Stream()->GetSizeMax(&size));
    EXPECT_HR(S_OK, IsDirty()) << "the size query saves nothing";
    EXPECT_EQ(SavedStream().size(), size.QuadPart + 2) << "\"persistent\" is one character longer than \"transient\"";
}

// --- The dirty state ------------------------------------------------------------------------

TEST_F(Persistence, TheInstanceIsDirtyExactlyWhileItsStorageStateIsTransient)
{
    // A successful save stores "persistent", so a bag with the transient state has to be filled by
    // hand.
    auto transientBag = MemoryPropertyBag::Create();
    for (const auto& [name, value] : {std::pair{L"DtmDataStage", CComVariant(L"allDataLoaded")},
                                      std::pair{L"DtmStorageState", CComVariant(L"transient")},
                                      std::pair{L"LanguageCode", CComVariant(static_cast<LONG>(1033))}}) {
        // Write takes a pointer to a non-const VARIANT, while the elements of the list are const.
        CComVariant copy(value);
        ASSERT_OK(transientBag->Write(name, &copy));
    }
    auto fullBag = MakeComObject<FullPropertyBag>();
    // The rows share one object and run in order, each starting where the one before ended. The
    // failed save comes last because it needs the transient state loaded by the row before it;
    // after a successful save the instance would be clean anyway.
    const struct {
        const char* road;
        std::function<void()> travel;
        HRESULT dirty;
    } rows[] = {
        {"new instance", [&] { ASSERT_OK(Stream()->InitNew()); }, S_OK},
        {"new instance saved", [&] { (void)SavedStream(); }, S_FALSE},
        {"loaded from a saved stream",
         [&] {
             const Bytes saved = SavedStream();
             Renew();
             ASSERT_OK(LoadStream(saved));
         },
         S_FALSE},
        {"loaded as transient",
         [&] {
             Renew();
             ASSERT_OK(Bag()->Load(transientBag, nullptr));
         },
         S_OK},
        {"saved to a bag that keeps nothing", [&] { EXPECT_HR(STG_E_WRITEFAULT, Bag()->Save(fullBag, TRUE, TRUE)); },
         S_OK},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.road);
        row.travel();
        EXPECT_HR(row.dirty, IsDirty());
    }
}

// --- Failures -------------------------------------------------------------------------------

TEST_F(Persistence, FailedSaveWasReportedAsSuccessAndLeftTheDtmClean)
{
    // The name of the test tells the opposite of what is checked: a save that cannot write has to
    // answer with an error and leave the instance dirty and transient.
    ASSERT_OK(Stream()->InitNew());
    auto fullBag = MakeComObject<FullPropertyBag>();
    wren::test::LogCapture capture(log4cxx::Level::getError());
    EXPECT_HR(STG_E_WRITEFAULT, Bag()->Save(fullBag, TRUE, TRUE));
    EXPECT_HR(S_OK, IsDirty()) << "nothing was saved";
    EXPECT_EQ(Dtm().StorageState(), L"transient");
    EXPECT_TRUE(Contains(capture.Messages(), "Exception in CDeviceDtmBase::Save Write Failed"));
}

TEST_F(Persistence, PartialLoadLookedLikeASuccess)
{
    // Despite the name of the test, each row below must fail with STG_E_READFAULT, leave the
    // instance as created and give its own reason.
    ASSERT_OK(Stream()->InitNew());
    // A complete stream of 158 bytes for the rows to damage. Without its last 3 bytes, the
    // language value keeps its type word and a single byte of the number.
    Bytes saved = SavedStream();
    // The stream of the three values with the texts given.
    const auto stateStream = [](const wchar_t* stage, const wchar_t* storage) {
        Bytes bytes;
        AppendText(bytes, L"DtmDataStage");
        AppendText(bytes, stage);
        AppendText(bytes, L"DtmStorageState");
        AppendText(bytes, storage);
        AppendText(bytes, L"LanguageCode");
        AppendI4(bytes, 1033);
        return bytes;
    };
    // Each says why through the thread's error object: it said only STG_E_READFAULT.
    const struct {
        const char* what;
        std::function<HRESULT()> load;
        const wchar_t* reason;
    } rows[] = {
        {"a bag without the later values",
         [&] {
             auto bag = MemoryPropertyBag::Create();
             // Differs from the initial "default", so the check after the load sees whether this
             // value, read before the failure, was kept.
             CComVariant stage(L"allDataLoaded");
             EXPECT_OK(bag->Write(L"DtmDataStage", &stage));
             return Bag()->Load(bag, nullptr);
         },
         L"the property bag has no readable value DtmStorageState"},
        {"a stream that ends early", [&] { return LoadStream(Bytes(saved.begin(), saved.end() - 3)); },
         L"the value LanguageCode: the stream ends inside it (cut short)"},
        {"a stored text where the language belongs",
         [&] {
             // Six bytes are the whole language value, so its name stays and a text variant
             // follows where the number was.
             Bytes wrong(saved.begin(), saved.end() - 6);
             AppendText(wrong, L"English");
             return LoadStream(wrong);
         },
         L"the value LanguageCode holds text (\"English\") where a whole number belongs"},
        // One flipped byte loaded as an empty or another state, and was saved back so.
        {"a data stage whose type word reads as empty",
         [&] {
             Bytes flipped = stateStream(L"default", L"persistent");
             // Turns the type word from 8, a text, into 0, VT_EMPTY; the count and characters
             // after it stay as they were.
             flipped[32] = 0;  // after the name's variant: type word, count, 12 characters, zero
             return LoadStream(flipped);
         },
         L"the value DtmDataStage holds nothing where text belongs"},
        {"the two state words swapped", [&] { return LoadStream(stateStream(L"persistent", L"default")); },
         L"the value DtmDataStage is \"persistent\", none of \"default\", \"allDataLoaded\", \"validModified\", "
         L"\"invalidModified\", \"zombie\""},
        {"a letter of the storage state flipped", [&] { return LoadStream(stateStream(L"default", L"persistenu")); },
         L"the value DtmStorageState is \"persistenu\", none of \"transient\", \"persistent\""},
        {"a language whose type word reads as empty",
         [&] {
             Bytes flipped = stateStream(L"default", L"persistent");
             Bytes empty(flipped.begin(), flipped.end() - 6);
             // An empty type word and four zero bytes replace the six bytes cut off, so the stream
             // keeps its length and only the type is wrong.
             Append(empty, {0x00, 0x00});
             AppendLong(empty, 0);
             return LoadStream(empty);
         },
         L"the value LanguageCode holds nothing where a whole number belongs"},
        {"another file",
         [&] {
             // The first two characters, 3C 3F, read as the type word 0x3F3C, which is not the 8
             // of a text, so the load already stops at the first name.
             return LoadStream(Bytes{'<', '?', 'x', 'm', 'l', ' '});
         },
         L"the stream holds no name where the value DtmDataStage belongs: it is not a state this DTM saved"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row needs an object still in state 0. It is made before the capture opens, so the
        // messages captured come from the load.
        Renew();
        wren::test::LogCapture capture(log4cxx::Level::getError());
        EXPECT_HR(STG_E_READFAULT, row.load());
        EXPECT_EQ(State(), 0) << "the instance is not left half loaded";
        EXPECT_EQ(Dtm().DataState(), L"default") << "a value read before the failure stayed";
        EXPECT_FALSE(capture.Messages().empty());
        CComPtr<IErrorInfo> info;
        // GetErrorInfo takes the error object off the thread, so each row reads the reason set by
        // its own load and leaves nothing for the next.
        ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
        CComBSTR description;
        ASSERT_OK(info->GetDescription(&description));
        EXPECT_EQ(description.str(), row.reason);
    }
}

TEST_F(Persistence, LoadAndInitNewOnlyStartTheLifeCycle)
{
    ASSERT_OK(Stream()->InitNew());
    const Bytes saved = SavedStream();
    Renew();
    ASSERT_OK(LoadStream(saved));
    // S_FALSE counts as success for a caller that tests with SUCCEEDED, but the life cycle does
    // not start a second time.
    EXPECT_HR(S_FALSE, LoadStream(saved)) << "loaded already";
    EXPECT_HR(S_FALSE, Stream()->InitNew());
    Dtm().SetDtmState(DtmState::Zombie);
    EXPECT_HR(E_UNEXPECTED, LoadStream(saved)) << "a released instance has nothing to load into";
    EXPECT_EQ(State(), 11);
}

// --- The data-set lock after a save ---------------------------------------------------------

TEST_F(Persistence, SaveGivesTheDataSetBack)
{
    // The data-set handler exists only once an environment is taken; without it there would be no
    // frame to unlock.
    TakeEnvironment();
    CComQIPtr<IGenericDtm2> generic2 = As<IGenericDtm2>();
    // The recorder counts from the start of the test, so the expected numbers below are running
    // totals: 0, 1, 2.
    const auto unlocks = [&] { return frame->Recorder().Count(L"IFdtContainer::UnlockDataSet"); };

    auto bag = MemoryPropertyBag::Create();
    ASSERT_OK(Bag()->Save(bag, TRUE, TRUE));
    EXPECT_EQ(unlocks(), 0u) << "the bag form unlocks only a lock of its own";
    (void)SavedStream();
    EXPECT_EQ(unlocks(), 1u) << "the stream form unlocks whatever the lock state";

    VARIANT_BOOL locked = VARIANT_FALSE;
    // Now the instance holds a lock of its own, which is the case in which the bag form has to
    // unlock.
    ASSERT_OK(generic2->LockDataSet(&locked));
    ASSERT_EQ(locked, VARIANT_TRUE);
    // The frame refuses the unlock from here on. The save still succeeds, and the failure reaches
    // the frame as an error message.
    frame->SetUnlockDataSetAnswer(VARIANT_FALSE);
    ASSERT_OK(Bag()->Save(bag, TRUE, TRUE)) << "a failed unlock does not fail the save";
    EXPECT_EQ(unlocks(), 2u);
    const auto reported = frame->Recorder().Last(L"IDtmEvents::OnErrorMessage");
    ASSERT_TRUE(reported.has_value());
    EXPECT_EQ(reported->args, (std::vector<std::wstring>{L"wren-1", L"Unlock dataSet Failed;Cleanup database"}));
}

}  // namespace
