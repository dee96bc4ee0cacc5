#pragma once
// Objects in streams: the class identifier followed by the object's own data.

#include "platform/persist/Persist.h"

// The 16 bytes of a class identifier, fields little-endian (Data1, Data2, Data3, then Data4).
HRESULT WriteClassStm(IStream* pStm, REFCLSID rclsid);
// STG_E_READFAULT when the stream ends before 16 bytes.
HRESULT ReadClassStm(IStream* pStm, CLSID* pclsid);

// Writes the object's class identifier, then calls its Save with fClearDirty TRUE.
// A null object writes the null class identifier and returns OLE_E_BLANK.
HRESULT OleSaveToStream(IPersistStream* pPStm, IStream* pStm);
// Reads a class identifier, creates that class asking for iidInterface and lets it load itself
// through IPersistStream (or IPersistStreamInit). The null class identifier is
// REGDB_E_CLASSNOTREG. *ppvObj is null after any failure.
HRESULT OleLoadFromStream(IStream* pStm, REFIID iidInterface, void** ppvObj);

// OleSaveToStream for any object: through IPersistStream, else IPersistStreamInit. A null object
// writes the null class identifier and succeeds; an object with neither interface is
// E_NOINTERFACE and writes nothing.
HRESULT SaveObjectToStream(IUnknown* object, IStream* stream);
// The second half of OleLoadFromStream: creates clsid and loads it from the stream's position.
HRESULT LoadObjectFromStream(IStream* stream, REFCLSID clsid, REFIID iid, void** ppv);

// How objects are created for loading; CoCreateInstance unless a test replaces it.
using ObjectCreator = HRESULT (*)(REFCLSID clsid, REFIID riid, void** ppv);
// Installs creator (null restores CoCreateInstance) and returns the one it replaces.
ObjectCreator SetObjectCreatorForTesting(ObjectCreator creator);
