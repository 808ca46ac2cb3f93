// The two readings of a request envelope against each other: whenever the
// quick reading of plain envelopes takes a text, the general reading
// through libxml2's DOM must give exactly the same request, with no fault.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "soap/OPToSoapDomConvert.h"
#include "tests/support/ServiceRegistries.h"
#include "tests/support/SoapOutcome.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t pSize) {
  static testsupport::TServiceRegistries* const vRegistries = new testsupport::TServiceRegistries();
  (void)vRegistries;
  const std::string_view vText(reinterpret_cast<const char*>(pData), pSize);
  for (const char* vInterface : {"IVelmora", "IWSDLPublish"}) {
    const soap::TIntfEntry& vEntry = *soap::FInvRegistry().FFind(vInterface);
    const std::optional<soap::TSoapRequest> vPlain = soap::FReadPlainSoapRequest(vEntry, vText);
    if (!vPlain) continue;
    const std::string vQuick = testsupport::FSoapOutcome([&] { return *vPlain; });
    const std::string vDom = testsupport::FSoapOutcome([&] { return soap::FReadGeneralSoapRequest(vEntry, vText); });
    if (vQuick != vDom) fuzz::PFail("the quick reading gives what the DOM gives", vQuick + "\n---\n" + vDom);
  }
  return 0;
}
