#pragma once
// The stream form of a VARIANT, as persisted name/value pairs use it (every number little-endian):
//
//   2 bytes   the type word (the VARTYPE as it is, VT_BYREF and VT_ARRAY bits included)
//   payload   by type:
//     VT_I1 VT_UI1                                     1 byte
//     VT_I2 VT_UI2 VT_BOOL                             2 bytes (VARIANT_TRUE is FF FF)
//     VT_I4 VT_UI4 VT_R4 VT_INT VT_UINT VT_ERROR       4 bytes
//     VT_I8 VT_UI8 VT_R8 VT_CY VT_DATE                 8 bytes
//     VT_BSTR                                          a string record
//     VT_UNKNOWN VT_DISPATCH                           the object's class identifier and its own data
//                                                      (SaveObjectToStream); null is 16 zero bytes
//     VT_EMPTY                                         the string record of an empty text
//     any other type                                   the value's text (VariantChangeType to VT_BSTR
//                                                      with VARIANT_NOVALUEPROP) as a string record;
//                                                      read back by converting the text to the type
//
// A string record is a 4-byte byte count N and N bytes: the text in UTF-16LE and a 16-bit zero,
// so N = 2 * code units + 2. A null string is N = 0 with nothing after it.
//
// In memory OLECHAR is a 4-byte code point: characters beyond U+FFFF become surrogate pairs on
// the stream and pairs become one character again when read. A lone surrogate (on the stream or
// in memory) and anything above U+10FFFF become U+FFFD, so that every text written can be read.

#include "platform/automation/Variant.h"
#include "platform/persist/Stream.h"

// The longest string record (N, terminator included) either direction accepts. The writer refuses
// a longer text with STG_E_MEDIUMFULL and writes nothing, so whatever is written can be read back.
inline constexpr ULONG kMaxStringRecordBytes = 64u * 1024u * 1024u;

// Writes value at the stream's position. Failures that can be seen before writing (a text too long,
// a failed conversion, an object that cannot save itself: E_NOINTERFACE) write nothing.
HRESULT WriteVariantToStream(IStream* stream, const VARIANT& value, ULONG maxStringRecordBytes = kMaxStringRecordBytes);

// Reads one variant into *value (which must hold a valid variant: it is cleared first).
// A stream that ends early, N = 1, an odd N or N above the limit is E_FAIL; other stream failures
// are returned as they are; a text that does not convert to its type gives the conversion's error.
// An object of the null class identifier is read as a null pointer of its type; any other class
// must be created and loaded (its failure, REGDB_E_CLASSNOTREG included, fails the read).
// After any failure *value is VT_EMPTY and the stream is back where the variant began.
HRESULT ReadVariantFromStream(IStream* stream, VARIANT* value, ULONG maxStringRecordBytes = kMaxStringRecordBytes);

// Why the variant at the stream's position cannot be read, in words, for a read that failed:
// "the stream ends before it", "the stream ends inside it (cut short)", "it holds an object",
// "its text record says N bytes, ...", "its text does not convert to its type N". The stream stays
// where it was.
std::wstring DescribeUnreadableVariant(IStream* stream, ULONG maxStringRecordBytes = kMaxStringRecordBytes);

// One string record, on its own.
HRESULT WriteBstrToStream(IStream* stream, BSTR text, ULONG maxStringRecordBytes = kMaxStringRecordBytes);
// *text receives a new string (null for N = 0); after a failure it is null and the stream is back
// at the start of the record.
HRESULT ReadBstrFromStream(IStream* stream, BSTR* text, ULONG maxStringRecordBytes = kMaxStringRecordBytes);
