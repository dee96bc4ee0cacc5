/*
 * Keeps compiled XSD and XDR schemas by namespace behind a COM collection, and validates libxml2
 * documents against them. Adding a schema picks the XDR or XSD compiler by namespace prefix; a
 * schema named by file first goes through a process-wide table of weak pointers, which may already
 * have it compiled. Compiling and loading run without the collection's lock, which guards the
 * entry list during lookups and updates. Validation starts from the namespace of the document's
 * root element, tries an XDR schema first and then an XSD one. Shared pointers keep a schema alive
 * while it is in use, even if its entry is replaced or removed meanwhile.
 */
#include "platform/xml/internal/XmlCollections.h"

#include "platform/xml/internal/XdrSchema.h"
#include "platform/xml/internal/XmlLibrary.h"
#include "platform/xml/internal/XmlString.h"

#include <libxml/schemasInternals.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string_view>

namespace wren::xml {

namespace {

constexpr std::wstring_view kXdrNamespacePrefix = L"x-schema:";

// The path under which a file opens: as given, else with Windows separators turned around.
bool ResolveFile(const std::wstring& path, std::string* resolved)
{
    // For example "schemas\a.xsd" is tried unchanged first and then as "schemas/a.xsd", so a file
    // whose name really holds a backslash wins over the converted path.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::wstring candidate = path;
        if (attempt == 1) {
            // Without a backslash the second candidate would equal the first, so there is nothing
            // more to try.
            if (candidate.find(L'\\') == std::wstring::npos) break;
            std::replace(candidate.begin(), candidate.end(), L'\\', L'/');
        }
        const std::string utf8 = ToUtf8(candidate);
        // The stream is a temporary that serves as an open test; it is closed again before the
        // path is returned.
        if (std::ifstream(utf8, std::ios::binary)) {
            *resolved = utf8;
            return true;
        }
    }
    return false;
}

struct SchemaParserDeleter {
    void operator()(xmlSchemaParserCtxtPtr p) const { xmlSchemaFreeParserCtxt(p); }
};
struct SchemaValidDeleter {
    void operator()(xmlSchemaValidCtxtPtr p) const { xmlSchemaFreeValidCtxt(p); }
};

// Schemas compiled from files, shared by every collection of the process: a DTM instance adds the
// same files as the others, and a compiled schema is only read once made (validations make
// contexts of their own). Known by path, namespace, time written and size, so that a changed file
// is compiled again; held only while a collection holds them.
class SharedSchemaFiles {
public:
    // The namespace is part of the key because compiling depends on it: the same file added under
    // another namespace must be compiled and checked anew, not answered from the table.
    struct Key {
        std::string path;
        std::wstring namespaceUri;
        std::int64_t written = 0;
        std::uintmax_t size = 0;
        // Gives the ordering std::map needs, comparing the members in the order they are declared;
        // a new member joins the comparison by itself.
        auto operator<=>(const Key&) const = default;
    };

    static SharedSchemaFiles& Get()
    {
        // Allocated once and never deleted, so no destructor runs at process exit while some
        // collection may still use the table.
        static SharedSchemaFiles* files = new SharedSchemaFiles;
        return *files;
    }

    // The file's key; false when it cannot be looked at.
    static bool KeyOf(const std::string& path, const std::wstring& namespaceUri, Key* key)
    {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return false;
        key->path = path;
        key->namespaceUri = namespaceUri;
        // Seconds and nanoseconds are joined into one number: 5 s and 250 ns become 5000000250.
        // Two writes within the same second therefore still differ where the file system records
        // the finer part.
        key->written = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        key->size = static_cast<std::uintmax_t>(st.st_size);
        return true;
    }

    // The schema compiled earlier from the same file, or with compile (which returns S_OK and
    // fills *made, or an error) a new one, kept for the next collection.
    template <class Schema, class Compile>
    HRESULT Find(std::map<Key, std::weak_ptr<const Schema>> SharedSchemaFiles::*table, const Key& key,
                 std::shared_ptr<const Schema>* found, Compile&& compile)
    {
        {
            std::lock_guard lock(m_mutex);
            const auto it = (this->*table).find(key);
            if (it != (this->*table).end()) {
                // Locking the weak pointer either takes a share in the schema or yields null when
                // its last holder has gone; in that case the entry counts as missing and the code
                // goes on to compile.
                if (std::shared_ptr<const Schema> schema = it->second.lock()) {
                    *found = std::move(schema);
                    return S_OK;
                }
            }
        }
        // Compiled outside the lock; of two threads compiling one file the later one's is kept.
        std::shared_ptr<const Schema> made;
        const HRESULT hr = compile(&made);
        // Anything but S_OK ends here, other success codes included, so a result is stored only
        // after a plain S_OK.
        if (hr != S_OK) return hr;
        std::lock_guard lock(m_mutex);
        // Dead entries, such as those of older versions of a changed file, are swept whenever a
        // new schema is stored; this keeps the map from growing with each change.
        std::erase_if(this->*table, [](const auto& entry) { return entry.second.expired(); });
        (this->*table)[key] = made;
        *found = std::move(made);
        return S_OK;
    }

    // Both maps are public so that callers can name them as the table argument of Find; their
    // contents are to be touched under m_mutex.
    std::map<Key, std::weak_ptr<const CompiledSchema>> xsd;
    std::map<Key, std::weak_ptr<const XdrSchema>> xdr;

private:
    std::mutex m_mutex;
};

}  // namespace

CompiledSchema::~CompiledSchema()
{
    // The destructor runs when the last shared pointer goes, which may be a validation's and not a
    // collection's.
    if (m_schema != nullptr) xmlSchemaFree(m_schema);
}

// Schemas by namespace. Any thread; entries are shared with running validations.
class XmlSchemaCollection : public CComObjectRootEx<CComMultiThreadModel>,
                            public IDispatchImpl<IXMLDOMSchemaCollection>,
                            public IXmlSchemaSource {
public:
    BEGIN_COM_MAP(XmlSchemaCollection)
        COM_INTERFACE_ENTRY(IXMLDOMSchemaCollection)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IXmlSchemaSource)
    END_COM_MAP()

    struct Entry {
        std::wstring namespaceUri;
        std::wstring location;  // a file, or empty when the schema came as a document
        std::string text;       // the schema document's text when it came as one
        std::shared_ptr<const CompiledSchema> compiled;
        std::shared_ptr<const XdrSchema> xdr;  // "x-schema:" namespaces
    };

    STDMETHOD(add)(BSTR namespaceURI, VARIANT var) override
    {
        return CallGuarded([&]() -> HRESULT {
            Entry entry;
            entry.namespaceUri = ArgView(namespaceURI);
            const VARIANT& v = Deref(var);
            if (v.vt == VT_BSTR || (v.vt == (VT_BYREF | VT_BSTR) && v.pbstrVal != nullptr)) {
                entry.location = ArgView(v.vt == VT_BSTR ? v.bstrVal : *v.pbstrVal);
                // An empty path must be refused, since the entry would otherwise be taken for one
                // that came as text.
                if (entry.location.empty()) return E_INVALIDARG;
            } else if ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal != nullptr) {
                CComPtr<IXMLDOMNode> node;
                if (FAILED(v.punkVal->QueryInterface(&node))) return E_INVALIDARG;
                CComBSTR xml;
                const HRESULT hr = node->get_xml(&xml);
                if (FAILED(hr)) return hr;
                // The entry keeps a copy of the node's text, so later edits to the caller's
                // document do not reach the collection.
                entry.text = ToUtf8(xml.view());
            } else {
                return E_INVALIDARG;
            }
            // "x-schema:" namespaces name XDR schemas, other namespaces XSD schemas.
            const HRESULT hr =
                entry.namespaceUri.starts_with(kXdrNamespacePrefix) ? CompileXdr(&entry) : Compile(&entry);
            // Compiling is finished before the list is touched, so a failed add leaves an earlier
            // schema of the same namespace in place, and other threads can use the collection in
            // the meantime.
            if (FAILED(hr)) return hr;
            std::lock_guard lock(m_mutex);
            // A namespace occurs at most once in the list. A replaced entry keeps its index; a new
            // one goes to the end.
            auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                   [&](const Entry& e) { return e.namespaceUri == entry.namespaceUri; });
            if (it != m_entries.end()) {
                *it = std::move(entry);
            } else {
                m_entries.push_back(std::move(entry));
            }
            return S_OK;
        });
    }
    STDMETHOD(get)(BSTR namespaceURI, IXMLDOMNode** schemaNode) override
    {
        return CallGuarded([&]() -> HRESULT {
            if (schemaNode == nullptr) return E_POINTER;
            *schemaNode = nullptr;
            Entry entry;
            // Works on a copy of the entry, so the lock is not held while the document loads. An
            // unknown namespace gives S_FALSE and a null node.
            if (!Find(std::wstring(ArgView(namespaceURI)), &entry)) return S_FALSE;
            CComPtr<IXMLDOMDocument2> document;
            HRESULT hr = CreateXmlDocument(&document);
            if (FAILED(hr)) return hr;
            VARIANT_BOOL loaded = VARIANT_FALSE;
            if (entry.location.empty()) {
                hr = document->loadXML(CComBSTR(FromUtf8(entry.text)), &loaded);
            } else {
                // The file is read afresh, so the node shows its present content, while validation
                // goes on using the schema compiled at add.
                hr = document->load(CComVariant(entry.location.c_str()), &loaded);
            }
            if (FAILED(hr)) return hr;
            // A document that does not parse can be reported with a success code, so the flag has
            // to be tested as well.
            if (loaded != VARIANT_TRUE) return E_FAIL;
            return document->QueryInterface(schemaNode);
        });
    }
    STDMETHOD(remove)(BSTR namespaceURI) override
    {
        return CallGuarded([&]() -> HRESULT {
            const std::wstring_view ns = ArgView(namespaceURI);
            std::lock_guard lock(m_mutex);
            auto it =
                std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.namespaceUri == ns; });
            if (it == m_entries.end()) return S_FALSE;
            // Later entries move down by one: after removing index 0 of three, the old index 1 is
            // 0. A caller removing in a loop over indices should go from the end.
            m_entries.erase(it);
            return S_OK;
        });
    }
    STDMETHOD(get_length)(long* length) override
    {
        if (length == nullptr) return E_POINTER;
        std::lock_guard lock(m_mutex);
        *length = static_cast<long>(m_entries.size());
        return S_OK;
    }
    STDMETHOD(get_namespaceURI)(long index, BSTR* uri) override
    {
        return CallGuarded([&]() -> HRESULT {
            if (uri == nullptr) return E_POINTER;
            *uri = nullptr;
            std::lock_guard lock(m_mutex);
            if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size()) return E_INVALIDARG;
            return NewBstr(m_entries[static_cast<std::size_t>(index)].namespaceUri, uri);
        });
    }
    STDMETHOD(addCollection)(IXMLDOMSchemaCollection* other) override
    {
        return CallGuarded([&]() -> HRESULT {
            CComPtr<IXmlSchemaSource> source;
            // The private interface is what gives access to the other collection's entries, so an
            // object that does not offer it is refused.
            if (other == nullptr || FAILED(other->QueryInterface(&source))) return E_INVALIDARG;
            XmlSchemaCollection* from = source->Implementation();
            if (from == this) return S_OK;
            std::vector<Entry> entries;
            {
                std::lock_guard lock(from->m_mutex);
                // The entries are copied under the other collection's lock, which is released
                // before this one's is taken. Holding both could deadlock when two threads add two
                // collections to each other. The copies share the compiled schemas, and later
                // changes to the other collection are not followed.
                entries = from->m_entries;
            }
            std::lock_guard lock(m_mutex);
            // On a shared namespace the incoming entry wins and takes over the index of the old
            // one.
            for (Entry& entry : entries) {
                auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                       [&](const Entry& e) { return e.namespaceUri == entry.namespaceUri; });
                if (it != m_entries.end()) {
                    *it = std::move(entry);
                } else {
                    m_entries.push_back(std::move(entry));
                }
            }
            return S_OK;
        });
    }
    STDMETHOD(get__newEnum)(IUnknown** enumerator) override
    {
        if (enumerator != nullptr) *enumerator = nullptr;
        return E_NOTIMPL;
    }

    std::shared_ptr<const CompiledSchema> FindSchema(const std::string& namespaceUri) override
    {
        const std::wstring ns = FromUtf8(namespaceUri);
        std::lock_guard lock(m_mutex);
        for (const Entry& entry : m_entries) {
            // This is null for an entry that holds an XDR schema, so the caller sees the same
            // result as for an unknown namespace.
            if (entry.namespaceUri == ns) return entry.compiled;
        }
        return nullptr;
    }
    XmlSchemaCollection* Implementation() override { return this; }

    // The XDR schema of a namespace, or null.
    std::shared_ptr<const XdrSchema> FindXdrSchema(std::string_view namespaceUri)
    {
        const std::wstring ns = FromUtf8(namespaceUri);
        std::lock_guard lock(m_mutex);
        for (const Entry& entry : m_entries) {
            if (entry.namespaceUri == ns) return entry.xdr;
        }
        return nullptr;
    }

protected:
    XmlSchemaCollection() = default;
    ~XmlSchemaCollection() = default;

private:
    bool Find(const std::wstring& ns, Entry* found)
    {
        std::lock_guard lock(m_mutex);
        for (const Entry& entry : m_entries) {
            if (entry.namespaceUri == ns) {
                *found = entry;
                return true;
            }
        }
        return false;
    }

    // Compiles an XDR schema, from its file (once per process and file) or its text.
    static HRESULT CompileXdr(Entry* entry)
    {
        std::wstring reason;
        if (entry->location.empty()) {
            return CompileXdrSchema(ToUtf8(entry->namespaceUri), entry->text, &entry->xdr, &reason);
        }
        std::string path;
        SharedSchemaFiles::Key key;
        if (!ResolveFile(entry->location, &path) || !SharedSchemaFiles::KeyOf(path, entry->namespaceUri, &key)) {
            return INET_E_OBJECT_NOT_FOUND;
        }
        // The lambda may capture locals by reference because Find calls it, if at all, before
        // returning.
        return SharedSchemaFiles::Get().Find(
            &SharedSchemaFiles::xdr, key, &entry->xdr, [&](std::shared_ptr<const XdrSchema>* made) -> HRESULT {
                std::ifstream in(path, std::ios::binary);
                const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
                if (in.bad()) return INET_E_OBJECT_NOT_FOUND;
                return CompileXdrSchema(ToUtf8(entry->namespaceUri), text, made, &reason);
            });
    }

    // Compiles an XSD schema, from its file (once per process and file) or its text; its target
    // namespace must be the entry's namespace.
    static HRESULT Compile(Entry* entry)
    {
        if (entry->location.empty()) {
            return CompileXsd(entry->namespaceUri, "", entry->text, &entry->compiled);
        }
        std::string path;
        SharedSchemaFiles::Key key;
        if (!ResolveFile(entry->location, &path) || !SharedSchemaFiles::KeyOf(path, entry->namespaceUri, &key)) {
            return INET_E_OBJECT_NOT_FOUND;
        }
        return SharedSchemaFiles::Get().Find(&SharedSchemaFiles::xsd, key, &entry->compiled,
                                             [&](std::shared_ptr<const CompiledSchema>* made) {
                                                 return CompileXsd(entry->namespaceUri, path, "", made);
                                             });
    }

    // Compiles an XSD schema from a file (path not empty) or a text.
    static HRESULT CompileXsd(const std::wstring& namespaceUri, const std::string& path, const std::string& text,
                              std::shared_ptr<const CompiledSchema>* made)
    {
        EnsureXmlLibrary();
        ErrorCapture capture;
        std::unique_ptr<xmlSchemaParserCtxt, SchemaParserDeleter> parser(
            !path.empty() ? xmlSchemaNewParserCtxt(path.c_str())
                          : xmlSchemaNewMemParserCtxt(text.data(), static_cast<int>(text.size())));
        if (!parser) return E_OUTOFMEMORY;
        xmlSchemaPtr schema = xmlSchemaParse(parser.get());
        if (schema == nullptr) return E_FAIL;
        // Ownership passes to the wrapper before the namespace check, so the early return below
        // frees the schema.
        auto compiled = std::make_shared<const CompiledSchema>(schema);
        const std::wstring target = FromUtf8(schema->targetNamespace);
        // A schema targeting "urn:a" but added under "urn:b" ends here with E_INVALIDARG, and the
        // file table stores nothing for it.
        if (target != namespaceUri) return E_INVALIDARG;
        *made = std::move(compiled);
        return S_OK;
    }

    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

HRESULT CreateSchemaCollectionInstance(REFIID riid, void** out)
{
    return CallGuarded([&] { return CreateComInstance<XmlSchemaCollection>(riid, out); });
}

// Returns S_OK for a valid document, S_FALSE with *error filled for one that breaks its XSD
// schema, and a failure code when validation could not run. A document with no root, no usable
// collection or no schema for its root namespace also gets S_OK, unchecked.
HRESULT ValidateWithSchemas(IXMLDOMSchemaCollection* collection, xmlDocPtr document, ParseErrorInfo* error)
{
    xmlNodePtr root = xmlDocGetRootElement(document);
    CComPtr<IXmlSchemaSource> source;
    if (root == nullptr || collection == nullptr || FAILED(collection->QueryInterface(&source))) return S_OK;
    const std::string ns(root->ns != nullptr ? reinterpret_cast<const char*>(root->ns->href) : "");
    // A plain pointer is enough, because source holds a reference to the collection until this
    // function returns.
    XmlSchemaCollection* schemas = source->Implementation();
    if (std::shared_ptr<const XdrSchema> xdr = schemas->FindXdrSchema(ns)) {
        // The callback lets the XDR validator look up schemas of further namespaces while it runs.
        // Each lookup takes the collection's lock for itself, so none is held during validation.
        return ValidateWithXdr(
            *xdr, document, [schemas](std::string_view other) { return schemas->FindXdrSchema(other); }, error);
    }
    std::shared_ptr<const CompiledSchema> schema = source->FindSchema(ns);
    if (!schema) return S_OK;
    EnsureXmlLibrary();
    // Must exist before the validation starts, as the first message is read from it afterwards.
    ErrorCapture capture;
    // The context points into the schema without owning it. The shared pointer is declared earlier
    // and so is destroyed later, which keeps the schema valid for the context's whole life.
    std::unique_ptr<xmlSchemaValidCtxt, SchemaValidDeleter> validator(xmlSchemaNewValidCtxt(schema->Get()));
    if (!validator) return E_OUTOFMEMORY;
    const int rc = xmlSchemaValidateDoc(validator.get(), document);
    if (rc == 0) return S_OK;
    // libxml2 returns a negative value for an internal failure and a positive error code for an
    // invalid document, so -1 says nothing about the document and leaves *error alone.
    if (rc < 0) return E_FAIL;
    error->code = XML_E_INVALID_BY_SCHEMA;
    // Of possibly many messages the first is reported, with its position; without one, a general
    // text is set and the position fields stay as the caller left them.
    if (const auto& first = capture.First()) {
        error->reason = FromUtf8(first->message);
        error->line = first->line;
        error->linePosition = first->column;
    } else {
        error->reason = L"The document does not match its schema.";
    }
    return S_FALSE;
}

}  // namespace wren::xml

HRESULT CreateXmlSchemaCollection(IXMLDOMSchemaCollection** collection)
{
    if (collection == nullptr) return E_POINTER;
    *collection = nullptr;
    // The interface ID has to match the pointer type of the out parameter, because the cast to
    // void** drops type checking.
    return wren::xml::CreateSchemaCollectionInstance(IID_IXMLDOMSchemaCollection, reinterpret_cast<void**>(collection));
}
