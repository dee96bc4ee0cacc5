#pragma once
// The trace of the channel's documents (--trace) without secrets: the bytes that carry a secret
// item (secret="true" in "DtmConfiguration.xml": the join keys) are shown as "**" in the request
// and response documents of the commands whose layout ("HartConfiguration.xml") carries them. A
// command served through command 31 is found by the two-byte number its data starts with.
//
// Built once before the trace starts; Mask is const and may run on any thread.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace wren::frame {

class SecretTraceMask {
public:
    // The secret fields of the data folder's configuration files; false (nothing masked is known)
    // when a file does not load.
    bool Load(const std::wstring& dataFolder);
    // A field of `length` bytes at `position` of the command's request (reply false) or reply data.
    void AddField(std::uint16_t command, bool reply, int position, int length);
    bool Empty() const { return m_fields.empty(); }
    // The document with the secret bytes of its byte array masked; other documents as they are.
    std::wstring Mask(const std::wstring& document) const;

private:
    std::map<std::pair<std::uint16_t, bool>, std::vector<std::pair<int, int>>> m_fields;
};

}  // namespace wren::frame
