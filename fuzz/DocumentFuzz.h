#pragma once
// The harness of the document-class targets (xml_documents, hart_documents).
//
// Input: a byte choosing the class, a byte choosing which of the class's changes run, three
// argument texts each ended by a zero byte, then the frame's text (UTF-8).
//
// For the class chosen: Init with a fake business object, Parse the text, then
// - after a failed Parse, Build fails or gives a text that loads;
// - after a successful Parse every reader of the class answers (what it answers is noted); Build
//   fails cleanly or gives a text that a new object parses, whose readers answer the same and
//   whose Build gives the same text (unless the class's Parse takes a template apart);
// - the class's changes run with the argument texts; what Build gives then parses again in a new
//   object and builds to the same text.

#include "FuzzSupport.h"

#include "platform/automation/ComBstr.h"
#include "platform/automation/SafeArray.h"
#include "platform/gendtm/XmlDocument.h"
#include "platform/xml/XmlDom.h"
#include "testsupport/FakeGenericDtm.h"

#include <string>
#include <vector>

namespace fuzz {

// What the readers of one document answered, in order.
class Answers {
public:
    void Add(const char* what, HRESULT hr, const std::string& value = {})
    {
        m_text += what;
        m_text += SUCCEEDED(hr) ? " = " + value : " failed " + std::to_string(hr);
        m_text += '\n';
    }
    void Text(const char* what, HRESULT hr, BSTR value)
    {
        Add(what, hr, value != nullptr ? Narrow(std::wstring_view(value, SysStringLen(value))) : "(null)");
    }
    void Array(const char* what, HRESULT hr, SAFEARRAY* array)
    {
        std::string text;
        if (SUCCEEDED(hr) && array != nullptr) {
            VARTYPE vt = VT_EMPTY;
            static_cast<void>(SafeArrayGetVartype(array, &vt));
            LONG lower = 0, upper = -1;
            static_cast<void>(SafeArrayGetLBound(array, 1, &lower));
            static_cast<void>(SafeArrayGetUBound(array, 1, &upper));
            text = "vt " + std::to_string(vt) + " [" + std::to_string(lower) + ".." + std::to_string(upper) + "]";
            for (LONG i = lower; i <= upper && i < lower + 64; ++i) {
                if (vt == VT_BSTR) {
                    BSTR s = nullptr;
                    if (SUCCEEDED(SafeArrayGetElement(array, &i, &s))) {
                        text += " '" + Narrow(std::wstring_view(s != nullptr ? s : L"")) + "'";
                        SysFreeString(s);
                    }
                } else if (vt == VT_I2) {
                    SHORT v = 0;
                    if (SUCCEEDED(SafeArrayGetElement(array, &i, &v))) text += " " + std::to_string(v);
                } else if (vt == VT_UI1) {
                    BYTE v = 0;
                    if (SUCCEEDED(SafeArrayGetElement(array, &i, &v))) text += " " + std::to_string(v);
                }
            }
        }
        if (array != nullptr) static_cast<void>(SafeArrayDestroy(array));
        Add(what, hr, text);
    }
    const std::string& Get() const { return m_text; }

private:
    std::string m_text;
};

// The argument texts of the changes.
struct Arguments {
    CComBSTR a, b, c;
    short Number() const { return static_cast<short>(a.Length() * 7 + b.Length()); }
};

struct DocumentClass {
    const char* name;
    HRESULT (*create)(IUnknown* outer, REFIID iid, void** object);
    // The class's readers; the object is its IXmlObject.
    void (*read)(IUnknown* object, Answers& answers);
    // The class's changes; bit i of mask runs change i.
    void (*change)(IUnknown* object, std::uint8_t mask, const Arguments& args);
    // False for a class whose Parse takes its template apart (drops a sample element, detaches
    // elements it adds back later) or whose Build changes the document (DataExchangeRequest): what
    // it builds must parse again, but builds otherwise after that.
    bool stableBuild = true;
};

// One object of the class, Init'ed with the fake business object.
inline CComPtr<IXmlObject> NewDocumentObject(const DocumentClass& type, IGenericDtm* dtm)
{
    CComPtr<IXmlObject> object;
    FUZZ_CHECK(SUCCEEDED(type.create(nullptr, IID_IXmlObject, reinterpret_cast<void**>(&object))) && object,
               std::string("cannot create ") + type.name);
    FUZZ_CHECK(SUCCEEDED(object->Init(dtm, nullptr)), std::string("Init of ") + type.name);
    return object;
}

inline HRESULT ParseInto(IXmlObject* object, BSTR text)
{
    CComQIPtr<IXmlParser> parser(object);
    FUZZ_CHECK(parser, "no IXmlParser");
    return parser->Parse(text);
}

// What Build gives; false when it fails (without text).
inline bool BuildOf(IXmlObject* object, std::wstring* text)
{
    CComQIPtr<IXmlBuilder> builder(object);
    FUZZ_CHECK(builder, "no IXmlBuilder");
    CComBSTR xml;
    const HRESULT hr = builder->Build(&xml);
    FUZZ_CHECK(SUCCEEDED(hr) || !xml, "a failed Build gave a text");
    *text = std::wstring(xml.view());
    return SUCCEEDED(hr);
}

// Parses what was built into a new object: it must parse, build the same text and, unless
// answers is null, answer as the first did.
inline void CheckRebuild(const DocumentClass& type, IGenericDtm* dtm, const std::wstring& built,
                         const std::string* answers)
{
    DumpIfAsked(built);
    if (UsesUndeclaredPrefix(built)) return;
    CComPtr<IXmlObject> again = NewDocumentObject(type, dtm);
    FUZZ_CHECK(SUCCEEDED(ParseInto(again, CComBSTR(built.c_str()))),
               std::string(type.name) + ": what Build gave does not parse:\n" + Narrow(built).substr(0, 3000));
    std::wstring rebuilt;
    const bool builtAgain = BuildOf(again, &rebuilt);
    if (!type.stableBuild) return;
    FUZZ_CHECK(builtAgain, std::string(type.name) + ": Build fails on what Build gave");
    FUZZ_CHECK(rebuilt == built,
               std::string(type.name) + ": the text changed on its way through Parse; " + Difference(built, rebuilt));
    if (answers != nullptr) {
        Answers second;
        type.read(again, second);
        FUZZ_CHECK(second.Get() == *answers, std::string(type.name) +
                                                 ": the readers answer otherwise after a rebuild:\n" + *answers +
                                                 "---\n" + second.Get());
    }
}

inline void RunDocument(const DocumentClass* classes, std::size_t count, const std::uint8_t* data, std::size_t size)
{
    Input input(data, size);
    const DocumentClass& type = classes[input.Pick(count)];
    const std::uint8_t mask = input.Byte();
    Arguments args;
    args.a = CComBSTR(Wide(input.Until('\0')).c_str());
    args.b = CComBSTR(Wide(input.Until('\0')).c_str());
    args.c = CComBSTR(Wide(input.Until('\0')).c_str());
    const CComBSTR text(Wide(input.Rest()).c_str());

    CComPtr<wren::test::FakeGenericDtm> dtm = wren::test::FakeGenericDtm::Create();
    CComPtr<IXmlObject> object = NewDocumentObject(type, dtm);
    std::wstring built;
    if (FAILED(ParseInto(object, text))) {
        // Some classes fail after the load (DtmDocument without its header): what is left must
        // still build to a text that loads.
        if (BuildOf(object, &built) && !built.empty() && !UsesUndeclaredPrefix(built)) {
            CComPtr<IXMLDOMDocument2> document;
            FUZZ_CHECK(SUCCEEDED(CreateXmlDocument(&document)), "no document");
            VARIANT_BOOL loaded = VARIANT_FALSE;
            static_cast<void>(document->loadXML(CComBSTR(built.c_str()), &loaded));
            FUZZ_CHECK(loaded == VARIANT_TRUE, std::string(type.name) +
                                                   ": after a failed Parse Build gives a text "
                                                   "that does not load");
        }
        return;
    }
    Answers answers;
    type.read(object, answers);
    // A class may refuse to build a text it parsed (one without the elements it builds on) or
    // accept a text with nothing in it; either way there is nothing to parse again.
    if (!BuildOf(object, &built) || built.empty()) return;
    CheckRebuild(type, dtm, built, &answers.Get());

    if (mask == 0 || !type.change) return;
    type.change(object, mask, args);
    Answers changed;
    type.read(object, changed);
    const std::string changedAnswers = changed.Get();
    if (!BuildOf(object, &built) || built.empty()) return;
    CheckRebuild(type, dtm, built, &changedAnswers);
}

}  // namespace fuzz

// The class's default interface of the object, as doc, in a reader or a change.
#define FUZZ_DOCUMENT(Interface)      \
    CComQIPtr<Interface> doc(object); \
    FUZZ_CHECK(doc, "no " #Interface)

// One reader of a type: TEXT (BSTR), NUMBER (any number type), ARRAY (SAFEARRAY*).
#define READ_TEXT(method)                       \
    do {                                        \
        CComBSTR value;                         \
        const HRESULT hr = doc->method(&value); \
        answers.Text(#method, hr, value);       \
    } while (false)
#define READ_NUMBER(type, method)                                             \
    do {                                                                      \
        type value{};                                                         \
        const HRESULT hr = doc->method(&value);                               \
        answers.Add(#method, hr, std::to_string(static_cast<double>(value))); \
    } while (false)
#define READ_ARRAY(method)                      \
    do {                                        \
        SAFEARRAY* value = nullptr;             \
        const HRESULT hr = doc->method(&value); \
        answers.Array(#method, hr, value);      \
    } while (false)
// One change, run when bit `bit` of mask is set; its result does not matter.
#define CHANGE(bit, call)                           \
    do {                                            \
        if ((mask & (1u << (bit))) != 0) doc->call; \
    } while (false)
