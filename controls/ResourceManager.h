#pragma once
// The module ResourceManager of the control library: the translation of the texts the controls
// show (tool tips, help texts, enumeration labels, captions, status texts) through the business
// object's IGenericDtm::GetString. The control library reads no language files itself.
//
// The translation provider is module data, kept once per thread: each control's Init makes its
// business object the provider of its thread, so the control initialised last on a thread
// translates for all controls of that thread. In the DTM only the frame's user-interface thread
// uses the library. A thread's provider is released when the thread ends.

#include "platform/gendtm/GenericDtm.h"

#include <string>

// Makes provider (which may be null: no provider) the calling thread's translation provider,
// releasing the one it replaces.
void InitResourceManager(IGenericDtm* provider);

// The translation of key: the key itself when it is empty or the thread has no provider (the
// provider is not asked); otherwise what the provider's GetString answers, unchanged (an empty
// answer stays empty). A failure of GetString is returned, *text left as it was.
[[nodiscard]] HRESULT GetLocalizedString(const std::wstring& key, std::wstring* text);
