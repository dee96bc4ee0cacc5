/*
 * Checks that Win32-style registry calls, used directly and through CRegKey, behave as expected on
 * top of a text file. Tests built on the Registry fixture work against a TempRegistry, and data
 * goes in through SetString, SetDword or raw calls and comes back through Query, QueryString or
 * ReadFile on the file itself. The middle group covers overrides held by this process, and the
 * next group covers sharing between processes and threads and the treatment of damaged, older and
 * hand-edited files. The last tests cover the file's path and the formatter and parser, which they
 * call on trees in memory without handles. Size and length arguments are both input and output in
 * the calls used here, so the tests set them again before reuse.
 */
#include "TempRegistry.h"
#include "platform/registry/RegKey.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryTree.h"
#include "platform/text/Utf8.h"
#include "testsupport/HResultChecks.h"

#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Keeps terminators as ordinary characters, which is why callers compare with an explicit L'\0' at
// the end. The division drops bytes that do not fill a whole wchar_t, and memcpy avoids reading a
// byte buffer through a wchar_t pointer.
std::wstring DataText(const std::vector<BYTE>& bytes)
{
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
    return text;
}

// Returns the exact bytes, with no line-end translation, so results can be compared with what was
// written. A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces any earlier content. The temporary stream is destroyed at the end of the statement, so
// the text is flushed and the file closed before the caller's next registry call reads it.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The byte count includes the terminator: "abc" is passed as (3 + 1) * sizeof(wchar_t), or 16
// bytes where wchar_t has four. Because size() is used, null characters inside the text are
// counted too.
LONG SetString(HKEY key, const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ)
{
    return RegSetValueEx(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

LONG SetDword(HKEY key, const wchar_t* name, DWORD value)
{
    return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Reads a whole value (type and bytes).
LONG Query(HKEY key, const wchar_t* name, DWORD& type, std::vector<BYTE>& data)
{
    // The first call has no buffer and just asks for the size. If it fails, data keeps its earlier
    // contents, so callers must look at the result before they look at data.
    DWORD size = 0;
    LONG result = RegQueryValueEx(key, name, nullptr, &type, nullptr, &size);
    if (result != ERROR_SUCCESS) return result;
    data.resize(size);
    result = RegQueryValueEx(key, name, nullptr, &type, data.data(), &size);
    // Trims to the size the second call reports. For a value without data both sizes are 0 and the
    // vector ends up empty.
    data.resize(size);
    return result;
}

// Opens the key by path on each call, so the answer does not depend on a handle the test already
// holds. Failures come back as marker text, which lets a test compare success and failure in one
// expression: a missing value reads as "<error 2>", since ERROR_FILE_NOT_FOUND is 2. The buffer
// holds 255 characters and a terminator, so longer texts give an error marker.
std::wstring QueryString(HKEY root, const wchar_t* path, const wchar_t* name)
{
    CRegKey key;
    if (key.Open(root, path, KEY_READ) != ERROR_SUCCESS) return L"<no key>";
    wchar_t text[256];
    ULONG chars = 256;
    const LONG result = key.QueryStringValue(name, text, &chars);
    return result == ERROR_SUCCESS ? std::wstring(text) : L"<error " + std::to_wstring(result) + L">";
}

// Runs body in a child process; true when it exited with 0.
template <class Body>
bool RunInChild(Body body)
{
    const pid_t child = fork();
    if (child == 0) {
        // _exit leaves without running destructors or exit handlers, so the child does not tear
        // down its copy of the fixture or go on with the parent's remaining tests.
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has no exit code and counts as failed, because WIFEXITED is false
    // for it.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// GoogleTest builds a new fixture object for each test, so every TEST_F here gets its own
// TempRegistry and cannot see keys another one made.
class Registry : public ::testing::Test {
protected:
    TempRegistry registry;
};

TEST_F(Registry, ValuesOfEveryTypeRoundTrip)
{
    CRegKey key;
    DWORD disposition = 0;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pellimore\\Round", nullptr, REG_OPTION_NON_VOLATILE,
                         KEY_ALL_ACCESS, nullptr, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);

    // The explicit length keeps the inner nulls, where the plain literal would stop after "one".
    // The 8 characters are "one", a null, "two" and a null.
    const std::wstring multi(L"one\0two\0", 8);
    // Holds a zero and a byte above 0x7F, which a text-based or signed conversion would lose or
    // change.
    const BYTE blob[] = {0x00, 0xFF, 0x10};
    // All eight bytes differ, so a swapped or shortened number cannot pass the memcmp below.
    const ULONGLONG big = 0x0123456789ABCDEFull;
    // The quote, backslash and line break would clash with a quoted value on one line unless they
    // are escaped. The last character lies outside the basic plane and takes four bytes in UTF-8.
    EXPECT_EQ(SetString(key, L"Text", L"quote \" back\\slash \n new line, Grüße 𝄞"), ERROR_SUCCESS);
    EXPECT_EQ(SetString(key, L"Expand", L"%HOME%/x", REG_EXPAND_SZ), ERROR_SUCCESS);
    // size() + 1 also takes in the string's own terminator, so 9 characters are stored and the
    // list ends with the two nulls that REG_MULTI_SZ needs.
    EXPECT_EQ(RegSetValueEx(key, L"Multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi.data()),
                            static_cast<DWORD>((multi.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    EXPECT_EQ(SetDword(key, L"Number", 0xDEADBEEF), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(key, L"Big", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&big), sizeof big), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(key, L"Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    // A null pointer is accepted here because the length is 0. With a length of 4 it is refused,
    // as RejectsNumbersOfTheWrongSize shows.
    EXPECT_EQ(RegSetValueEx(key, L"Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    EXPECT_EQ(SetString(key, nullptr, L"the default"), ERROR_SUCCESS);

    // Read back through a second handle opened by path.
    CRegKey again;
    // Create opens a key that is already there, and the disposition tells the two outcomes apart.
    // KEY_READ is enough because this handle does no writing.
    ASSERT_EQ(again.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pellimore\\Round", nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_READ, nullptr, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(Query(again, L"Text", type, data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(DataText(data), std::wstring(L"quote \" back\\slash \n new line, Grüße 𝄞") + L'\0');
    ASSERT_EQ(Query(again, L"Expand", type, data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_EXPAND_SZ);
    EXPECT_EQ(DataText(data), std::wstring(L"%HOME%/x") + L'\0');  // never expanded
    ASSERT_EQ(Query(again, L"Multi", type, data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_MULTI_SZ);
    EXPECT_EQ(DataText(data), std::wstring(L"one\0two\0\0", 9));
    DWORD number = 0;
    EXPECT_EQ(again.QueryDWORDValue(L"Number", number), ERROR_SUCCESS);
    EXPECT_EQ(number, 0xDEADBEEF);
    ASSERT_EQ(Query(again, L"Big", type, data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_QWORD);
    ASSERT_EQ(data.size(), sizeof big);
    EXPECT_EQ(std::memcmp(data.data(), &big, sizeof big), 0);
    ASSERT_EQ(Query(again, L"Blob", type, data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(data, std::vector<BYTE>(blob, blob + 3));
    ASSERT_EQ(Query(again, L"Empty", type, data), ERROR_SUCCESS);
    EXPECT_TRUE(data.empty());
    // The default value was written under a null name. An empty name and a null name must both
    // find it.
    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pellimore\\Round", L""), L"the default");
    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pellimore\\Round", nullptr), L"the default");
}

// Pins down the size protocol: a call without a buffer reports the size, a short buffer fails but
// still reports the size needed, and a large enough one is filled and gets the number of bytes
// used.
TEST_F(Registry, QueryGivesSizeInBytesAndMoreDataForShortBuffer)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, L"Sizes"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, L"Name", L"abc"), ERROR_SUCCESS);
    const DWORD needed = 4 * sizeof(wchar_t);  // three characters and the terminator

    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueEx(key, L"Name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, needed);
    EXPECT_EQ(type, REG_SZ);

    wchar_t buffer[8] = {L'x', L'x', L'x', L'x'};
    // Room for "abc" but not for its terminator, so the call must fail although the visible
    // characters would fit.
    size = 3 * sizeof(wchar_t);
    EXPECT_EQ(RegQueryValueEx(key, L"Name", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size), ERROR_MORE_DATA);
    // The failed call has replaced the 3 characters' worth of bytes with the full need, so a
    // caller can allocate that much and try again.
    EXPECT_EQ(size, needed);

    size = sizeof buffer;
    EXPECT_EQ(RegQueryValueEx(key, L"Name", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size), ERROR_SUCCESS);
    EXPECT_EQ(size, needed);
    EXPECT_STREQ(buffer, L"abc");

    // A buffer without a size pointer is refused, since the call could not know how much it may
    // write.
    EXPECT_EQ(RegQueryValueEx(key, L"Name", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueEx(key, L"Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueEx(key, nullptr, nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);  // no default

    // QueryStringValue counts in characters, not bytes. Two are offered and the answer is 4: three
    // letters and the terminator.
    ULONG chars = 2;
    EXPECT_EQ(key.QueryStringValue(L"Name", buffer, &chars), ERROR_MORE_DATA);
    EXPECT_EQ(chars, 4u);
}

TEST_F(Registry, StringWithoutTerminatorReadsBackTerminated)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, L"Strings"), ERROR_SUCCESS);
    // A braced array gets no terminator, so sizeof raw covers just the two letters.
    const wchar_t raw[] = {L'h', L'i'};
    ASSERT_EQ(RegSetValueEx(key, L"Raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(raw), sizeof raw), ERROR_SUCCESS);
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(Query(key, L"Raw", type, data), ERROR_SUCCESS);
    // Two characters went in and three come back. Readers can therefore treat the buffer as a C
    // string even when the writer left the terminator out.
    EXPECT_EQ(DataText(data), std::wstring(L"hi") + L'\0');
}

// Covers sizes the API refuses on writing and types that CRegKey refuses on reading. A file can
// still hold numbers of odd sizes, which the last test deals with.
TEST_F(Registry, RejectsNumbersOfTheWrongSize)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, L"Numbers"), ERROR_SUCCESS);
    const BYTE two[] = {1, 2};
    // REG_DWORD takes exactly 4 bytes and REG_QWORD exactly 8, so two bytes fit neither.
    EXPECT_EQ(RegSetValueEx(key, L"D", 0, REG_DWORD, two, sizeof two), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueEx(key, L"Q", 0, REG_QWORD, two, sizeof two), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueEx(key, L"N", 0, REG_SZ, nullptr, 4), ERROR_INVALID_PARAMETER);
    ASSERT_EQ(SetString(key, L"Text", L"7"), ERROR_SUCCESS);
    DWORD number = 0;
    // The text "7" is not converted to a number. The type decides, and the same holds in the other
    // direction for the string query below.
    EXPECT_EQ(key.QueryDWORDValue(L"Text", number), ERROR_INVALID_DATA);
    ASSERT_EQ(key.SetDWORDValue(L"Number", 7), ERROR_SUCCESS);
    wchar_t text[8];
    ULONG chars = 8;
    EXPECT_EQ(key.QueryStringValue(L"Number", text, &chars), ERROR_INVALID_DATA);
}

TEST_F(Registry, NamesCompareWithoutCaseAndKeepTheirCase)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, L"Software\\MixedCase"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, L"AppPath", L"/opt/"), ERROR_SUCCESS);
    // Replaces the data of the first write but leaves its spelling, so the value is still listed
    // as "AppPath" and now reads "/usr/".
    ASSERT_EQ(SetString(key, L"APPPATH", L"/usr/"), ERROR_SUCCESS);  // the same value

    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\mixedcase", L"apppath"), L"/usr/");
    CRegKey parent;
    ASSERT_EQ(parent.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE", KEY_READ), ERROR_SUCCESS);
    wchar_t name[64];
    DWORD length = 64;
    ASSERT_EQ(RegEnumKeyEx(parent, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, L"MixedCase");
    // The enumeration has overwritten length with the length of the name it found, so the full
    // capacity must be given again.
    length = 64;
    ASSERT_EQ(RegEnumValue(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, L"AppPath");
    length = 64;
    // Index 1 is already past the end, which proves the two spellings did not create two values.
    EXPECT_EQ(RegEnumValue(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST_F(Registry, EnumeratesKeysByNameAndValuesInWriteOrder)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT, L"Enum"), ERROR_SUCCESS);
    // The names are made in an order that is not alphabetical, so sorted keys (Alpha, beta, gamma)
    // and values in write order (beta, Alpha, gamma) give different lists.
    for (const wchar_t* name : {L"beta", L"Alpha", L"gamma"}) {
        CRegKey child;
        ASSERT_EQ(child.Create(key, name), ERROR_SUCCESS);
        ASSERT_EQ(SetString(key, name, name), ERROR_SUCCESS);
    }
    std::vector<std::wstring> keys, values;
    wchar_t name[16];
    DWORD length = 16;
    // On entry length is the capacity with the terminator, on return the name's length without it.
    // The loop step restores 16, as otherwise "beta" would leave a capacity of 4 for the next
    // name.
    for (DWORD i = 0; RegEnumKeyEx(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i, length = 16) {
        keys.emplace_back(name, length);
    }
    for (DWORD i = 0; RegEnumValue(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i, length = 16) {
        values.emplace_back(name, length);
    }
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"Alpha", L"beta", L"gamma"}));
    EXPECT_EQ(values, (std::vector<std::wstring>{L"beta", L"Alpha", L"gamma"}));

    length = 3;  // "Alpha" needs 6 with its terminator
    EXPECT_EQ(RegEnumKeyEx(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    length = 16;
    EXPECT_EQ(RegEnumKeyEx(key, 3, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    DWORD subKeys = 0, maxSubKey = 0, values2 = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values2, &maxName,
                              &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 3u);
    // Name lengths leave the terminator out, so "Alpha" and "gamma" count 5. The largest data size
    // is in bytes and includes it: 6 characters for the same words stored as values.
    EXPECT_EQ(maxSubKey, 5u);
    EXPECT_EQ(values2, 3u);
    EXPECT_EQ(maxName, 5u);
    EXPECT_EQ(maxData, 6 * sizeof(wchar_t));
}

TEST_F(Registry, DeleteKeyRefusesSubkeysAndDeleteTreeRemovesThem)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT, L"Tree\\Branch\\Leaf"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, L"v", L"x"), ERROR_SUCCESS);
    key.Close();

    // Branch still holds Leaf, so it can be deleted only after Leaf is gone. The successful calls
    // below therefore go from the bottom up.
    EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, L"Tree\\Branch"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, L"Tree\\Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, L"Tree\\Branch\\Leaf"), ERROR_SUCCESS);  // values do not matter
    EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, L"Tree\\Branch"), ERROR_SUCCESS);
    // An empty path names the key behind the handle itself, here a predefined root.
    EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, L""), ERROR_ACCESS_DENIED);  // a root stays

    // Create makes the missing keys along the path as well. Tree is left over from above, and A, B
    // and C are new.
    ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT, L"Tree\\A\\B\\C"), ERROR_SUCCESS);
    key.Close();
    EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, L"Tree\\A"), ERROR_SUCCESS);
    EXPECT_EQ(key.Open(HKEY_CLASSES_ROOT, L"Tree\\A", KEY_READ), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, L"Tree\\A"), ERROR_FILE_NOT_FOUND);

    // A null sub-key empties the key and keeps it.
    ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT, L"Tree"), ERROR_SUCCESS);
    CRegKey child;
    ASSERT_EQ(child.Create(key, L"Child"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, L"v", L"x"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTree(key, nullptr), ERROR_SUCCESS);
    // Starting at 1 makes the zeros below prove that the query wrote its results.
    DWORD subKeys = 1, values = 1;
    ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);
    EXPECT_EQ(values, 0u);

    EXPECT_EQ(RegDeleteValue(key, L"v"), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(SetString(key, L"v", L"x"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(key, L"V"), ERROR_SUCCESS);
}

// A handle outlives its key. Using it afterwards must give ERROR_KEY_DELETED, not
// ERROR_INVALID_HANDLE, and must not bring the key back.
TEST_F(Registry, HandleOfDeletedKeyReportsKeyDeleted)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, L"Gone"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, L"Gone"), ERROR_SUCCESS);
    EXPECT_EQ(SetString(key, L"v", L"x"), ERROR_KEY_DELETED);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, L"v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    CRegKey child;
    // Creating a child normally makes missing keys on the way, but the deleted parent must not be
    // made again through its old handle.
    EXPECT_EQ(child.Create(key, L"Child"), ERROR_KEY_DELETED);
}

// Rights belong to the handle, not to the key: three handles to the same key allow different
// things at the same time.
TEST_F(Registry, HandlesKeepTheirAccessRights)
{
    CRegKey writable;
    ASSERT_EQ(writable.Create(HKEY_CURRENT_USER, L"Rights"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(writable, L"v", L"x"), ERROR_SUCCESS);

    CRegKey readOnly;
    ASSERT_EQ(readOnly.Open(HKEY_CURRENT_USER, L"Rights", KEY_READ), ERROR_SUCCESS);
    // KEY_READ includes neither setting values nor creating sub-keys, so writing, deleting and
    // creating a child are all refused.
    EXPECT_EQ(SetString(readOnly, L"v", L"y"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(readOnly, L"v"), ERROR_ACCESS_DENIED);
    CRegKey child;
    EXPECT_EQ(child.Create(readOnly, L"Child"), ERROR_ACCESS_DENIED);

    CRegKey writeOnly;
    ASSERT_EQ(writeOnly.Open(HKEY_CURRENT_USER, L"Rights", KEY_WRITE), ERROR_SUCCESS);
    DWORD size = 0;
    // KEY_WRITE does not include reading, and even asking for the size counts as reading.
    EXPECT_EQ(RegQueryValueEx(writeOnly, L"v", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
}

TEST_F(Registry, RejectsUnknownAndClosedHandles)
{
    // Uses the raw calls because CRegKey manages its own handle, and these cases need to close one
    // twice and use it after closing.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, L"Handles", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetString(key, L"v", L"x"), ERROR_INVALID_HANDLE);
    HKEY bogus = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234));
    EXPECT_EQ(RegOpenKeyEx(bogus, L"x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
    // A failed open clears the result. Before the call, key still held the closed handle, so null
    // here shows it was overwritten.
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, L"NotThere", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, L"Handles", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);  // predefined keys stay usable
    // A null sub-key opens another handle to the root itself. That handle has to be closed like
    // any other.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, nullptr, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(Registry, GetValueChecksTheTypeAndReadsSubkeys)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, L"Get\\Sub"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, L"Text", L"abc"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, L"Path", L"%X%", REG_EXPAND_SZ), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, L"Number", 5), ERROR_SUCCESS);

    DWORD number = 0, size = sizeof number, type = 0;
    EXPECT_EQ(RegGetValue(HKEY_LOCAL_MACHINE, L"Get\\Sub", L"Number", RRF_RT_REG_DWORD, &type, &number, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(number, 5u);
    // The first character is set so that the clearing done by RRF_ZEROONFAILURE can be seen after
    // the refused call.
    wchar_t text[8] = {L'z'};
    size = sizeof text;
    EXPECT_EQ(
        RegGetValue(HKEY_LOCAL_MACHINE, L"Get\\Sub", L"Text", RRF_RT_REG_DWORD | RRF_ZEROONFAILURE, &type, text, &size),
        ERROR_UNSUPPORTED_TYPE);
    EXPECT_EQ(text[0], L'\0');
    size = sizeof text;
    // A REG_EXPAND_SZ value satisfies a request for REG_SZ and is then reported as REG_SZ, with
    // the percent signs still in the text.
    EXPECT_EQ(RegGetValue(key, nullptr, L"Path", RRF_RT_REG_SZ, &type, text, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_STREQ(text, L"%X%");
    size = sizeof text;
    EXPECT_EQ(RegGetValue(HKEY_LOCAL_MACHINE, L"Get\\Nowhere", L"Text", RRF_RT_ANY, &type, text, &size),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, WriteBatchSavesOnCommitAndForgetsOnAbandon)
{
    {
        wren::RegistryWriteBatch batch;
        CRegKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, L"Batch"), ERROR_SUCCESS);
        ASSERT_EQ(SetString(key, L"Kept", L"yes"), ERROR_SUCCESS);
        EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"Batch", L"Kept"), L"yes");  // seen inside the batch
        EXPECT_EQ(batch.Commit(), ERROR_SUCCESS);
    }
    // The file is read after the batch object is gone, so this also shows that its destructor
    // leaves the committed change in place.
    EXPECT_NE(ReadFile(registry.File()).find("\"Kept\"=\"yes\""), std::string::npos);
    {
        wren::RegistryWriteBatch batch;
        CRegKey key;
        ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, L"Batch"), ERROR_SUCCESS);
        ASSERT_EQ(SetString(key, L"Dropped", L"no"), ERROR_SUCCESS);
        ASSERT_EQ(RegDeleteValue(key, L"Kept"), ERROR_SUCCESS);
        {
            wren::RegistryWriteBatch inner;  // nested: its commit waits for the outer batch
            ASSERT_EQ(SetString(key, L"Inner", L"no"), ERROR_SUCCESS);
            EXPECT_EQ(inner.Commit(), ERROR_SUCCESS);
        }
        // Throws away the inner batch's write as well, although the inner Commit has already
        // returned ERROR_SUCCESS.
        batch.Abandon();
    }
    // The deletion was undone together with the writes. Error 2 below means the value was not
    // found in a key that still exists.
    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"Batch", L"Kept"), L"yes");
    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"Batch", L"Dropped"), L"<error 2>");
    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"Batch", L"Inner"), L"<error 2>");
}

// --- values of this process only ---

// The override is the process's: each test takes it back whatever happens.
struct ProcessValue {
    // A constructor cannot return the error code, so it is kept in result for tests to check. The
    // object needs a name: an unnamed temporary would be destroyed at the end of its statement and
    // withdraw the value at once.
    ProcessValue(const wchar_t* path, const wchar_t* name, const std::wstring& text) : path(path), name(name)
    {
        result = wren::SetProcessRegistryString(HKEY_LOCAL_MACHINE, path, name, text);
    }
    ~ProcessValue() { wren::ClearProcessRegistryValue(HKEY_LOCAL_MACHINE, path, name); }
    // Both pointers are kept without copying and used again in the destructor, so the strings must
    // outlive the object. The tests pass literals, which do.
    const wchar_t* path;
    const wchar_t* name;
    LONG result = ERROR_SUCCESS;
};

// A frame pointed the DTM at a data folder of its run by writing it into the shared file: another
// process started meanwhile took that folder, and a run that was killed left it there.
TEST_F(Registry, ProcessValueIsReadHereAndNeverReachesTheFile)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Run"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, L"AppData", L"/registered/"), ERROR_SUCCESS);
    const std::string before = ReadFile(registry.File());
    {
        ProcessValue run(L"software\\RUN", L"appdata", L"/run/");  // names compare without case
        ASSERT_EQ(run.result, ERROR_SUCCESS);
        EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Run", L"AppData"), L"/run/");
        wchar_t name[32];
        DWORD chars = 32;
        std::vector<BYTE> data(64);
        DWORD size = static_cast<DWORD>(data.size());
        DWORD type = 0;
        // Enumeration must show the override too, not just a query by name. The text with its
        // terminator is 6 characters, well within the 64 bytes offered.
        ASSERT_EQ(RegEnumValue(key, 0, name, &chars, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
        data.resize(size);
        EXPECT_EQ(DataText(data), std::wstring(L"/run/") + L'\0');
        EXPECT_EQ(ReadFile(registry.File()), before);  // what every other process reads

        // Writes go to the file as ever: the value written there stays behind the override.
        ASSERT_EQ(SetString(key, L"AppData", L"/installed/"), ERROR_SUCCESS);
        ASSERT_EQ(SetString(key, L"Other", L"1"), ERROR_SUCCESS);
        const std::string file = ReadFile(registry.File());
        EXPECT_NE(file.find("\"AppData\"=\"/installed/\""), std::string::npos) << file;
        EXPECT_EQ(file.find("/run/"), std::string::npos) << file;
        EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Run", L"AppData"), L"/run/");
    }
    // The end of the block has withdrawn the override. What appears is the value written behind it
    // meanwhile, not the earlier "/registered/".
    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Run", L"AppData"), L"/installed/");
}

TEST_F(Registry, ProcessValueShowsOnlyInAKeyTheFileHolds)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, L"Held"), ERROR_SUCCESS);
    // The key exists but holds no value called New, so the override adds one to what readers see.
    const ProcessValue missingValue(L"Held", L"New", L"here");
    const ProcessValue missingKey(L"Held\\Absent", L"New", L"here");
    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"Held", L"New"), L"here");
    // An override does not make its key exist: opening the path still fails, and no value can be
    // read through it.
    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"Held\\Absent", L"New"), L"<no key>");
    // The key made later shows it.
    CRegKey made;
    ASSERT_EQ(made.Create(HKEY_LOCAL_MACHINE, L"Held\\Absent"), ERROR_SUCCESS);
    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"Held\\Absent", L"New"), L"here");
    EXPECT_EQ(wren::SetProcessRegistryString(reinterpret_cast<HKEY>(0x1234), L"Held", L"New", L"x"),
              ERROR_INVALID_HANDLE);
}

// --- the file ---

TEST_F(Registry, ValueWrittenByOneProcessIsSeenByAnother)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Shared"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, L"Owner", L"parent"), ERROR_SUCCESS);
    // Reading once before the child runs matters: without it, the later check could not tell a
    // stale cached copy from a fresh read.
    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Shared", L"Owner"), L"parent");  // now cached here

    ASSERT_TRUE(RunInChild([] {
        CRegKey child;
        return QueryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Shared", L"Owner") == L"parent" &&
               child.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Shared") == ERROR_SUCCESS &&
               SetString(child, L"Owner", L"child") == ERROR_SUCCESS &&
               SetString(child, L"Extra", L"1") == ERROR_SUCCESS;
    }));

    // RunInChild has waited for the child, so its writes are finished. The parent must notice that
    // its cached copy is out of date.
    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Shared", L"Owner"), L"child");
    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Shared", L"Extra"), L"1");
    // And this process's next write keeps what the other one wrote.
    ASSERT_EQ(SetString(key, L"Third", L"3"), ERROR_SUCCESS);
    // If the write had started from the parent's old copy of the registry, Extra would now be
    // missing from the file.
    const std::string file = ReadFile(registry.File());
    EXPECT_NE(file.find("\"Extra\"=\"1\""), std::string::npos) << file;
    EXPECT_NE(file.find("\"Third\"=\"3\""), std::string::npos) << file;
}

// Two children write different names into the same key at the same time. Any write based on an
// outdated copy would drop some of the other's values and lower the final count. RunInChild does
// not fit here because it waits for one child before the next could start.
TEST_F(Registry, ConcurrentWritersInTwoProcessesLoseNothing)
{
    constexpr int kValuesPerWriter = 40;
    // The pipe works as a starting gate: each child blocks in read until the parent sends it one
    // byte.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    auto writer = [&](const wchar_t* prefix) {
        // The inner function is called after the outer call has returned, so prefix, a parameter
        // of the outer one, must be captured by value.
        return [&, prefix] {
            char go = 0;
            if (read(ready[0], &go, 1) != 1) return false;  // both start together
            CRegKey key;
            if (key.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Race") != ERROR_SUCCESS) return false;
            for (int i = 0; i < kValuesPerWriter; ++i) {
                const std::wstring name = prefix + std::to_wstring(i);
                if (SetString(key, name.c_str(), name) != ERROR_SUCCESS) return false;
            }
            return true;
        };
    };
    std::vector<pid_t> children;
    for (const wchar_t* prefix : {L"a", L"b"}) {
        const pid_t child = fork();
        // The child has to leave inside the loop, otherwise it would continue the loop and fork a
        // child of its own.
        if (child == 0) _exit(writer(prefix)() ? 0 : 1);
        children.push_back(child);
    }
    // Sent after both forks, one byte for each child. A child that reaches its read later still
    // finds its byte waiting in the pipe.
    ASSERT_EQ(write(ready[1], "gg", 2), 2);
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    close(ready[0]);
    close(ready[1]);

    CRegKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Race", KEY_READ), ERROR_SUCCESS);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr),
              ERROR_SUCCESS);
    // The names run from a0 to a39 and from b0 to b39 without overlap, so nothing lost means
    // exactly 80 values.
    EXPECT_EQ(values, 2u * kValuesPerWriter);
    for (const wchar_t* prefix : {L"a", L"b"}) {
        for (int i = 0; i < kValuesPerWriter; ++i) {
            const std::wstring name = prefix + std::to_wstring(i);
            EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Race", name.c_str()), name);
        }
    }
}

TEST_F(Registry, ThreadsWritingAtOnceLoseNothing)
{
    constexpr int kThreads = 4;
    constexpr int kValuesPerThread = 20;
    std::vector<std::thread> threads;
    // Each thread changes its own element, so the counters need no lock. They are read after all
    // threads have been joined.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // t must be copied, because the loop goes on changing it while the threads run.
        threads.emplace_back([t, &failures] {
            CRegKey key;
            if (key.Create(HKEY_CURRENT_USER, L"Threads") != ERROR_SUCCESS) ++failures[t];
            for (int i = 0; i < kValuesPerThread; ++i) {
                const std::wstring name = std::to_wstring(t) + L"." + std::to_wstring(i);
                if (SetString(key, name.c_str(), name) != ERROR_SUCCESS) ++failures[t];
                // A thread must see its own write at once, even while the others are changing the
                // same key.
                if (QueryString(HKEY_CURRENT_USER, L"Threads", name.c_str()) != name) ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
    CRegKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, L"Threads", KEY_READ), ERROR_SUCCESS);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr),
              ERROR_SUCCESS);
    // Names such as "0.0" and "3.19" combine thread and index, so all 4 * 20 = 80 are different.
    EXPECT_EQ(values, static_cast<DWORD>(kThreads * kValuesPerThread));
}

TEST_F(Registry, UnreadableFileIsReportedAndNeverOverwritten)
{
    // Each entry breaks the format in its own way, such as a value before any key line, an unknown
    // root, two separators in a row, or a dword with two digits where the hand-edited sample
    // further down has eight.
    const std::string lines[] = {
        "\"v\"=\"value before any key\"\n",
        "[HKEY_NOWHERE\\A]\n",
        "[HKEY_LOCAL_MACHINE\\A\\\\B]\n",
        "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=\"unterminated\n",
        "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=\"bad \\q escape\"\n",
        "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=dword:12\n",
        "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=hex:1,2\n",
        "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=hex(1):00\n",
        "[HKEY_LOCAL_MACHINE\\A]\nv=\"unquoted name\"\n",
        "[HKEY_LOCAL_MACHINE\\A\n",
    };
    for (const std::string& text : lines) {
        WriteFile(registry.File(), text);
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"A", 0, KEY_READ, &key), ERROR_REGISTRY_CORRUPT) << text;
        // Creating must fail too. Treating the damaged file as empty and saving the new key would
        // destroy what can still be recovered by hand.
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, L"B", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_REGISTRY_CORRUPT)
            << text;
        // Compares the whole content, so a partial rewrite or an added line would be noticed as
        // well.
        EXPECT_EQ(ReadFile(registry.File()), text);
    }
    // Mended, it reads again.
    WriteFile(registry.File(), "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=\"ok\"\n");
    // The earlier failures are not remembered, so the mended file is read in the same process. It
    // also shows that a file without a header or closing line is accepted.
    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"A", L"v"), L"ok");
}

// Before: a file cut short was read as a smaller registry (and an empty file as an empty one),
// and the next write made the loss permanent.
TEST_F(Registry, FileCutShortIsCorruptAndLeftUntouched)
{
    {
        CRegKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pellimore\\DTMWrenRev1"), ERROR_SUCCESS);
        ASSERT_EQ(key.SetStringValue(L"AppPath", L"/opt/wren/"), ERROR_SUCCESS);
        ASSERT_EQ(key.SetDWORDValue(L"EnableLog", 1), ERROR_SUCCESS);
        CRegKey other;
        ASSERT_EQ(other.Create(HKEY_CURRENT_USER, L"Software\\Wren"), ERROR_SUCCESS);
        ASSERT_EQ(other.SetStringValue(L"LastProject", L"plant.fdt"), ERROR_SUCCESS);
    }
    const std::string whole = ReadFile(registry.File());
    ASSERT_GT(whole.size(), 2u);
    // Tries every length from 0 to size - 2. For a file of 100 bytes that is 0 to 98: length 99
    // lacks just the last line break and is tested as readable after the loop.
    for (std::size_t cut = 0; cut + 1 < whole.size(); ++cut) {
        const std::string text = whole.substr(0, cut);
        WriteFile(registry.File(), text);
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key), ERROR_REGISTRY_CORRUPT) << cut;
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, L"B", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_REGISTRY_CORRUPT)
            << cut;
        // An assertion that ends the test is used here, so the first changed file stops the loop.
        ASSERT_EQ(ReadFile(registry.File()), text) << cut;
    }
    // Only the final line break missing: nothing is lost.
    WriteFile(registry.File(), whole.substr(0, whole.size() - 1));
    EXPECT_EQ(QueryString(HKEY_CURRENT_USER, L"Software\\Wren", L"LastProject"), L"plant.fdt");
    WriteFile(registry.File(), whole + "\n\n");
    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pellimore\\DTMWrenRev1", L"AppPath"), L"/opt/wren/");
    // Blank lines may follow the closing line, as shown above, but a further key may not.
    WriteFile(registry.File(), whole + "[HKEY_CURRENT_USER\\After]\n");
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key), ERROR_REGISTRY_CORRUPT);
}

TEST_F(Registry, FileOfTheEarlierFormatIsReadAndWrittenAnewOnce)
{
    // This format has no closing line, so a reader cannot tell a complete file from one cut at the
    // end of a line.
    const std::string earlier =
        "; Wren registry, format 1. Each [key] line is followed by the key's values:\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Pellimore\\DTMWrenRev1]\n"
        "\"AppPath\"=\"/opt/wren/\"\n";
    WriteFile(registry.File(), earlier);
    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pellimore\\DTMWrenRev1", L"AppPath"), L"/opt/wren/");
    // Nothing has been written through the API since the old file was put in place, so the read
    // alone must have converted it.
    const std::string migrated = ReadFile(registry.File());
    EXPECT_TRUE(migrated.starts_with("; Wren registry, format 2.")) << migrated;
    EXPECT_TRUE(migrated.ends_with("; end of the Wren registry\n")) << migrated;
    EXPECT_NE(migrated.find("\"AppPath\"=\"/opt/wren/\"\n"), std::string::npos) << migrated;
    // From now on a cut is seen.
    WriteFile(registry.File(), migrated.substr(0, migrated.size() - 5));
    HKEY key = nullptr;
    // The five bytes removed are "stry" and the line break, which leaves the closing line
    // incomplete.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_READ, &key), ERROR_REGISTRY_CORRUPT);
}

TEST_F(Registry, FileIsHumanReadableAndHandEditsAreRead)
{
    // Gathers what the reader tolerates: comments, blank lines, spaces around a key line, a root
    // in lower case, both kinds of line end, and hex digits in upper case. An @ stands for the
    // default value's name.
    WriteFile(registry.File(),
              "; edited by hand\n"
              "\n"
              "  [hkey_local_machine\\SOFTWARE\\Pellimore\\DTMWrenRev1]  \r\n"
              "\"EnableLog\"=\"1\"\r\n"
              "@=\"default\"\n"
              "\"LogLife\"=dword:0000000A\n");
    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pellimore\\DTMWrenRev1", L"EnableLog"), L"1");
    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pellimore\\DTMWrenRev1", nullptr), L"default");
    CRegKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pellimore\\DTMWrenRev1"), ERROR_SUCCESS);
    DWORD life = 0;
    EXPECT_EQ(key.QueryDWORDValue(L"LogLife", life), ERROR_SUCCESS);
    EXPECT_EQ(life, 10u);
    ASSERT_EQ(key.SetStringValue(L"LogDirectory", L"/var/log/wren"), ERROR_SUCCESS);
    const std::string file = ReadFile(registry.File());
    // Saving writes the usual form again: the root in capitals, plain line breaks and lower-case
    // hex digits. The values keep their order in the file and the new one is added last.
    EXPECT_NE(file.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Pellimore\\DTMWrenRev1]\n\"EnableLog\"=\"1\"\n@=\"default\"\n"
                        "\"LogLife\"=dword:0000000a\n\"LogDirectory\"=\"/var/log/wren\"\n"),
              std::string::npos)
        << file;
}

TEST(RegistryPath, FollowsTheEnvironmentAndCreatesFolders)
{
    TempRegistry scratch;  // restores WREN_REGISTRY afterwards
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // Copied because the setenv calls below may invalidate the text that getenv points to.
    // Afterwards oldXdg is compared with null but never read through.
    const std::string savedXdg = oldXdg != nullptr ? oldXdg : "";
    // With this variable gone, the path has to come from XDG_CONFIG_HOME.
    unsetenv("WREN_REGISTRY");
    setenv("XDG_CONFIG_HOME", (scratch.Folder() + "/config").c_str(), 1);
    EXPECT_EQ(wren::RegistryFilePath(), wren::utf8::ToWide(scratch.Folder() + "/config/wren/registry"));

    CRegKey key;
    // The test has made neither config nor wren below the scratch folder, so the key can reach the
    // file only if the write creates them.
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, L"Here"), ERROR_SUCCESS);
    EXPECT_NE(ReadFile(scratch.Folder() + "/config/wren/registry").find("[HKEY_CURRENT_USER\\Here]"),
              std::string::npos);

    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    // The XDG rules allow absolute paths alone, so a relative one is ignored and another location
    // is used.
    EXPECT_EQ(wren::RegistryFilePath().find(L"relative"), std::wstring::npos);
    // An unset variable and an empty one both leave savedXdg empty, so the pointer decides whether
    // to set it again or remove it.
    if (oldXdg != nullptr) {
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

TEST(RegistryText, FormatAndParseKeepEveryName)
{
    using namespace wren::registry;
    Tree tree;
    // The name contains the brackets that enclose a key line, a percent sign and two control
    // characters, so it survives only if the formatter escapes what the parser would misread.
    Key& key = tree.RootKey(Root::ClassesRoot).AddSubkey(L"100% [odd]\tname\x7f");
    // The reader skips spaces around a key line, so spaces that belong to a name must be kept
    // apart from those.
    key.AddSubkey(L" spaced ");
    // The length of 10 keeps the null and the text after it. The empty name makes this the default
    // value, which the file writes in its own way.
    key.values.push_back(Value{L"", REG_SZ, std::wstring(L"nul\0inside", 10), {}});
    key.values.push_back(Value{L"ctl\x01\"=", REG_EXPAND_SZ, L"\\\r\n\t", {}});
    // A type number without a name must be kept as it is, together with its bytes.
    key.values.push_back(Value{L"other", 0x20, L"", {1, 2, 3}});
    key.values.push_back(Value{L"none", REG_NONE, L"", {}});

    Tree parsed;
    std::string error;
    const std::string text = FormatRegistryText(tree);
    ASSERT_TRUE(ParseRegistryText(text, parsed, error)) << error << "\n" << text;
    const Key* back = parsed.RootKey(Root::ClassesRoot).FindSubkey(L"100% [odd]\tname\x7f");
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(back->name, L"100% [odd]\tname\x7f");
    EXPECT_NE(back->FindSubkey(L" spaced "), nullptr);
    // Stops here if the count is wrong, as the loop below indexes both lists. Comparing by
    // position also checks that the order is kept.
    ASSERT_EQ(back->values.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(back->values[i].name, key.values[i].name);
        EXPECT_EQ(back->values[i].type, key.values[i].type);
        EXPECT_EQ(back->values[i].text, key.values[i].text);
        EXPECT_EQ(back->values[i].bytes, key.values[i].bytes);
    }
}

TEST(RegistryText, DwordOrQwordOfAnotherSizeKeepsItsBytesThroughTheFile)
{
    // A hand-written file may give a REG_DWORD or REG_QWORD any number of bytes (hex(4):, hex(b):);
    // writing it as a number padded or cut them (and read no bytes at all from an empty value).
    using namespace wren::registry;
    // The sizes 0, 2, 5 and 9 avoid both 4 and 8, so no case is a regular number. Five bytes are
    // too many for a REG_DWORD but too few for a REG_QWORD.
    const std::vector<BYTE> cases[] = {{}, {1, 2}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6, 7, 8, 9}};
    // The casts give both list elements the same type, which a braced list in a range-based for
    // needs.
    for (const DWORD type : {static_cast<DWORD>(REG_DWORD), static_cast<DWORD>(REG_QWORD)}) {
        for (const std::vector<BYTE>& bytes : cases) {
            Tree tree;
            tree.RootKey(Root::LocalMachine).AddSubkey(L"Odd").values.push_back(Value{L"v", type, L"", bytes});
            Tree parsed;
            std::string error;
            const std::string text = FormatRegistryText(tree);
            ASSERT_TRUE(ParseRegistryText(text, parsed, error)) << error << "\n" << text;
            const Key* back = parsed.RootKey(Root::LocalMachine).FindSubkey(L"Odd");
            // The null check comes first, so a missing key fails the assertion instead of being
            // dereferenced.
            ASSERT_TRUE(back != nullptr && back->values.size() == 1) << text;
            EXPECT_EQ(back->values[0].type, type) << text;
            EXPECT_EQ(back->values[0].bytes, bytes) << text;
        }
    }
}

}  // namespace
