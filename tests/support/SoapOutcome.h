// Test support: everything one reading of a request envelope gives, as a
// text two readings can be compared by: the operation and each argument
// (an order key with its fields), or the fault's kind and message.
#pragma once

#include <exception>
#include <string>

#include "data/uClassChavePedido.h"
#include "soap/OPToSoapDomConvert.h"
#include "soap/SoapException.h"

namespace testsupport {

template <class TRead>
std::string FSoapOutcome(TRead&& pRead) {
  try {
    const soap::TSoapRequest vRequest = pRead();
    std::string vText = "method " + (vRequest.vMethod != nullptr ? vRequest.vMethod->vName : std::string("none"));
    for (std::size_t i = 0; i < vRequest.vArgs.size(); ++i) {
      const soap::TSoapValue& v = vRequest.vArgs[i];
      vText += "|text[" + v.vText + "] bool " + std::to_string(v.vBoolean) + " list " + std::to_string(v.vList.size());
      if (const auto* vKey = soap::FArgObject<data::TChavePedido>(vRequest.vArgs, i))
        vText += " key[" + vKey->CodEmpresa + "/" + vKey->CodPedido + "/" + vKey->TipoPedido + "]";
      else if (v.vObject)
        vText += " object";
    }
    return vText;
  } catch (const soap::EMustUnderstandError& e) {
    return std::string("must understand: ") + e.what();
  } catch (const soap::ESOAPDomConvertError& e) {
    return std::string("convert error: ") + e.what();
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

}  // namespace testsupport
