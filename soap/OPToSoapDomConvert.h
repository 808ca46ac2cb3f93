// Reading a request envelope: parses the text safely (no network, no DTD,
// no entity expansion beyond the predefined ones, bounded depth and
// attribute counts), checks the envelope, finds the operation of the
// selected interface in the Body and decodes its parameters, objects
// included, into values the operation can be called with.
//
// This is the only place of the layer that parses XML (with
// soap/PlainEnvelope.h, its quick reading of plain envelopes).
#pragma once

#include <optional>
#include <string_view>

#include "soap/InvokeRegistry.h"

namespace soap {

struct TSoapRequest {
  const TMethodInfo* vMethod = nullptr;  // an operation of the entry read from
  TSoapArgs vArgs;                       // one per declared parameter, in order
};

// Throws ESOAPDomConvertError (malformed or unsupported envelope, unknown
// operation) or EMustUnderstandError; the messages are 8-bit, host code page.
// A plain envelope (soap/PlainEnvelope.h) is read without a DOM; any other
// text, and every fault, through libxml2's DOM.
[[nodiscard]] TSoapRequest FReadSoapRequest(const TIntfEntry& pEntry, std::string_view pEnvelope);

// The two ways FReadSoapRequest reads, each alone, for comparing them:
// the plain reading gives nothing when the text is not plain or the
// request is not read whole; the general one reads any text.
[[nodiscard]] std::optional<TSoapRequest> FReadPlainSoapRequest(const TIntfEntry& pEntry, std::string_view pEnvelope);
[[nodiscard]] TSoapRequest FReadGeneralSoapRequest(const TIntfEntry& pEntry, std::string_view pEnvelope);

}  // namespace soap
