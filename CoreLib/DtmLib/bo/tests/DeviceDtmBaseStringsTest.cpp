// The device DTM base's translation of string keys through the language files of the data
// folder, and the languages the DTM information offers.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DeviceDtmTestSupport.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace DtmLib;
using namespace wren::test;

namespace {

using wren::test::ContainsPrefix;

class Strings : public InstalledObject {
protected:
    // The translation as the control library asks for it.
    std::wstring Translate(const wchar_t* key)
    {
        CComBSTR text;
        // A null key goes in as a null BSTR, not as an empty one. The answer must be a real text
        // in either case, which the next check makes sure of.
        EXPECT_OK(As<IGenericDtm>()->GetString(key != nullptr ? CComBSTR(key) : CComBSTR(), &text));
        EXPECT_NE(text.m_str, nullptr);
        return text.str();
    }
};

TEST_F(Strings, KeysStandForThemselvesUntilTheEnvironmentLoadsEnglish)
{
    // No language file has been read yet, so the key itself comes back.
    EXPECT_EQ(Translate(L"Empty_value_not_allowed"), L"Empty_value_not_allowed");
    TakeEnvironment();
    EXPECT_EQ(Translate(L"Empty_value_not_allowed"), L"An empty value is not allowed") << "the first entry counts";
}

TEST_F(Strings, TranslationsOfTheCurrentLanguage)
{
    TakeEnvironment();
    // Keys are compared as plain text. The one with quotes and brackets would end a quoted XPath
    // string and select "Two_lines" if it were pasted into a query, but it has to come back
    // unchanged.
    const struct {
        const wchar_t* key;
        const wchar_t* text;
    } rows[] = {
        {L"Two_lines", L"First line\nSecond line"},
        {L"Say \"hi\"", L"Quoted key"},
        {L"No such key", L"No such key"},
        {L"x\"] | //string[@name=\"Two_lines", L"x\"] | //string[@name=\"Two_lines"},
        {L"", L""},
        {nullptr, L""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(wren::test::ToUtf8(row.key != nullptr ? row.key : L"(null)"));
        EXPECT_EQ(Translate(row.key), row.text);
        EXPECT_EQ(Translate(row.key), row.text) << "again, from the cache";
        // The wide-string form takes no null pointer, so the null and empty keys are tried through
        // the COM method only.
        if (row.key != nullptr && *row.key != L'\0') {
            EXPECT_EQ(Dtm().GetLocalizedString(row.key), row.text);
        }
    }
    EXPECT_EQ(Dtm()._StringCache.count(L"No such key"), 1u) << "a miss is looked up once per language";
    // This form also answers a miss with the key, but leaves no entry in the cache, as the next
    // check shows.
    EXPECT_EQ(Dtm().GetString(std::wstring(L"Another missing key")), L"Another missing key");
    EXPECT_EQ(Dtm()._StringCache.count(L"Another missing key"), 0u) << "the plain form caches no miss";
}

TEST_F(Strings, SetLanguageLoadsTheLanguageOrFallsBackToEnglish)
{
    TakeEnvironment();
    CComQIPtr<IDtm> dtm = As<IDtm>();
    VARIANT_BOOL answer = VARIANT_FALSE;
    EXPECT_OK(dtm->SetLanguage(1031, &answer));
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(Dtm().Language(), 1031u);
    EXPECT_EQ(Translate(L"Empty_value_not_allowed"), L"Ein leerer Wert ist nicht erlaubt");
    // English does have this key. A key missing in the current language stands for itself and is
    // not looked up in English.
    EXPECT_EQ(Translate(L"Two_lines"), L"Two_lines") << "no entry in German";

    wren::test::LogCapture capture(log4cxx::Level::getError());
    // Set to the opposite of the expected answer, so that a call that writes nothing would fail
    // the check.
    answer = VARIANT_TRUE;
    EXPECT_OK(dtm->SetLanguage(1036, &answer));
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_EQ(Dtm().Language(), 0x409u);
    // The German text of this key was cached a moment ago, so a change of language must not let
    // cached texts through.
    EXPECT_EQ(Translate(L"Empty_value_not_allowed"), L"An empty value is not allowed");
    EXPECT_TRUE(ContainsPrefix(capture.Messages(),
                               "CDeviceDtmBase::SetLanguage DTM not support language 1036. "
                               "loading default language strings"));
}

// The worker translates (a device that cannot be identified is reported from the completion of
// the DTM's own read) while the user-interface thread translates and changes the language.
TEST_F(Strings, TranslationsHoldWhileAnotherThreadTranslatesAndTheLanguageChanges)
{
    TakeEnvironment();
    CComQIPtr<IDtm> dtm = As<IDtm>();
    const std::wstring english = L"An empty value is not allowed";
    const std::wstring german = L"Ein leerer Wert ist nicht erlaubt";
    std::atomic<bool> stop{false};
    // The worker only counts its mismatches; they are checked on the test's own thread after the
    // join.
    std::atomic<int> wrong{0};
    std::thread worker([&] {
        for (int round = 0; !stop.load(); ++round) {
            const std::wstring text = Dtm().GetLocalizedString(L"Empty_value_not_allowed");
            // Either language is right, because the change may fall before or after the lookup.
            // Anything else, such as the bare key seen during a reload, counts as wrong.
            if (text != english && text != german) ++wrong;
            // Fifty keys in rotation, so the worker both adds misses to the cache and finds them
            // there again: rounds 3 and 53 ask for "Missing key 3".
            const std::wstring missing = L"Missing key " + std::to_wstring(round % 50);
            if (Dtm().GetLocalizedString(missing) != missing) ++wrong;
        }
    });
    for (int round = 0; round < 200; ++round) {
        VARIANT_BOOL answer = VARIANT_FALSE;
        // Even rounds set German and odd ones English, so round 199, the last, leaves English. The
        // checks in this loop must not be ASSERTs: returning early would destroy a thread not yet
        // joined, which ends the process.
        EXPECT_OK(dtm->SetLanguage(round % 2 == 0 ? 1031 : 1033, &answer));
        const std::wstring text = Translate(L"Empty_value_not_allowed");
        EXPECT_TRUE(text == english || text == german) << wren::test::ToUtf8(text.c_str());
    }
    stop = true;
    // Must come before the count is read and before the fixture takes the object away that the
    // worker still uses.
    worker.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(Translate(L"Empty_value_not_allowed"), english) << "the last language set";
}

TEST_F(Strings, LanguagesOfTheDtmInformationAreSupported)
{
    TakeEnvironment();
    EXPECT_EQ(Dtm()._SupportedLanguages, (std::vector<long>{1033, 1031}));
    CComQIPtr<IGenericDtm2> generic2 = As<IGenericDtm2>();
    const std::pair<LONG, VARIANT_BOOL> rows[] = {
        {1033, VARIANT_TRUE}, {1031, VARIANT_TRUE}, {1036, VARIANT_FALSE}, {0, VARIANT_FALSE}};
    for (const auto& [language, supported] : rows) {
        // 1 is neither VARIANT_TRUE, which is -1, nor VARIANT_FALSE, so an answer left unwritten
        // fails in every row.
        VARIANT_BOOL answer = 1;
        EXPECT_OK(generic2->IsLanguageSupported(language, &answer));
        EXPECT_EQ(answer, supported) << language;
    }
}

TEST_F(Strings, AMissingLanguageFileIsReportedOnceAndKeysStandForThemselves)
{
    // Removed before the environment is taken, because that is when the English strings are read.
    std::filesystem::remove_all(installed.DataPath("Languages/1033"));
    wren::test::LogCapture capture(log4cxx::Level::getError());
    TakeEnvironment();
    const std::string expected = "CDeviceDtmBase::LoadLocalizationStrings failed to load xml, path = " +
                                 wren::test::ToUtf8(installed.DataFolder()) + "Languages/1033/string.xml";
    const std::vector<std::string> errors = capture.Messages();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), expected), 1);
    EXPECT_EQ(Translate(L"Empty_value_not_allowed"), L"Empty_value_not_allowed");
}

}  // namespace
