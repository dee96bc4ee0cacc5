#pragma once
// A read-only stream over a regular file, read from the file as it is asked for (what
// SHCreateStreamOnFileEx gives on Windows for reading), so that a reader that refuses the first
// wrong field of a file has read no more than that field.
//
// Opening refuses what is not a regular file (a directory, a FIFO, a device: opened without
// waiting for a writer) and a file larger than the caller's bound: neither the kind nor the size
// of a file a user names can make its reader wait or grow without end. The stream's size is the
// file's at opening; a file that grows afterwards is read no further.
//
//   CComPtr<IStream> stream;
//   std::wstring reason;
//   if (FAILED(OpenFileStream(path, kMaxBytes, &stream, &reason))) report(path + " " + reason);

#include "platform/persist/Stream.h"

#include <string>

// The HRESULTs of a refusal: STG_E_FILENOTFOUND (no such file), STG_E_ACCESSDENIED (not
// readable), STG_E_INVALIDFUNCTION (a directory or no regular file), STG_E_DOCFILETOOLARGE
// (beyond maxBytes), STG_E_READFAULT (another failure of the system). *reason (optional) says it in
// words to follow the file's name: "does not exist", "is a directory, not a file", "is a FIFO, not
// a regular file", "holds 1073741824 bytes, more than the 1048576 bytes allowed", "cannot be
// opened: ...".
HRESULT OpenFileStream(const std::string& path, ULONGLONG maxBytes, IStream** stream, std::wstring* reason = nullptr);

// What a file of that mode (stat's st_mode) is, in words: "a regular file", "a directory", "a
// FIFO", "a character device", "a block device", "a socket", "a symbolic link".
const wchar_t* FileKindName(unsigned mode);
