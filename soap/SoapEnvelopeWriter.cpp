/*
 * Builds the text of every SOAP answer: the envelope for a method's result, server and
 * MustUnderstand fault envelopes, the dispatcher's fixed fault text and their multipart wrapping.
 * Each builder joins fixed markup with pieces escaped through FXmlEscape or PAppendXmlEscaped, so
 * values never reach the output unescaped. FEnvelopeOpen and the answer's body opening are
 * function statics built on first use and shared by all later answers. FFault puts together both
 * fault envelopes around the shared opening, and FReturnElement gives the one result element an
 * answer carries.
 */
#include "soap/SoapEnvelopeWriter.h"

#include <stdexcept>

#include "soap/CodePage.h"
#include "soap/XmlTextWriter.h"

namespace soap {

namespace {

// Without an encoding pseudo-attribute a reader takes the document as UTF-8, which is what the
// escaper writes.
constexpr std::string_view cDeclaration = "<?xml version=\"1.0\"?>";

// Starts with a blank so attributes can be joined straight after a name or another attribute; for
// example FAttr("xsi:type", "xsd:string") gives ` xsi:type="xsd:string"`, with quotes, tab and LF
// in the value written as references.
std::string FAttr(std::string_view pName, std::string_view pUtf8Value) {
  return " " + std::string(pName) + "=\"" + FXmlEscape(pUtf8Value, TXmlEscape::Attribute) + "\"";
}

// The same for every answer: built once.
const std::string& FEnvelopeOpen() {
  // A function-local static, so it is built on the first call and reused afterwards; it declares
  // the four prefixes the bodies and faults below use.
  static const std::string vOpen = std::string(cDeclaration) + "<SOAP-ENV:Envelope" +
                                   FAttr("xmlns:SOAP-ENV", cSoapEnvelopeNs) + FAttr("xmlns:xsd", cXsdNs2001) +
                                   FAttr("xmlns:xsi", cXsiNs2001) + FAttr("xmlns:SOAP-ENC", cSoapEncodingNs) + ">";
  return vOpen;
}

constexpr std::string_view cEnvelopeClose = "</SOAP-ENV:Envelope>";

// An element with text content; empty text gives an empty-element tag.
// The text is UTF-8, or with pAnsi 8-bit text of the code page.
std::string FTextElement(std::string_view pName, std::string_view pAttributes, std::string_view pUtf8Text,
                         bool pAnsi = false) {
  std::string vOut;
  // Room for the open and close names, the attributes, the text plus an eighth for references, and
  // 8 for the brackets; it is only a hint, so more escapes just grow the string.
  vOut.reserve(2 * pName.size() + pAttributes.size() + pUtf8Text.size() + pUtf8Text.size() / 8 + 8);
  vOut += '<';
  vOut += pName;
  vOut += pAttributes;
  // The string returned is the one built so far with "/>" appended, giving for example
  // `<faultcode/>`.
  if (pUtf8Text.empty()) return vOut += "/>";
  vOut += '>';
  if (pAnsi) {
    PAppendXmlEscapedAnsi(vOut, pUtf8Text, TXmlEscape::Text);
  } else {
    PAppendXmlEscaped(vOut, pUtf8Text, TXmlEscape::Text);
  }
  vOut += "</";
  vOut += pName;
  vOut += '>';
  return vOut;
}

std::string FReturnElement(const TTypeInfo* pType, const TSoapValue& pResult) {
  // A null type falls to Other and so to the throw below.
  const TValueKind vKind = pType != nullptr ? pType->vValueKind : TValueKind::Other;
  switch (vKind) {
    case TValueKind::AnsiString:
      // Both string kinds are written as xsd:string; they differ only in whether vText is
      // code-page bytes or UTF-8.
      return FTextElement("return", FAttr("xsi:type", "xsd:string"), pResult.vText, true);
    case TValueKind::WideString:
      return FTextElement("return", FAttr("xsi:type", "xsd:string"), pResult.vText);
    case TValueKind::Boolean:
      return FTextElement("return", FAttr("xsi:type", "xsd:boolean"), pResult.vBoolean ? "true" : "false");
    case TValueKind::WideStringArray: {
      // The array type carries the list size, for example three items give `xsd:string[3]`; each
      // item becomes an untyped `<item>` element, and an empty item an `<item/>`.
      std::string vOut = "<return" + FAttr("xsi:type", "SOAP-ENC:Array") +
                         FAttr("SOAP-ENC:arrayType", "xsd:string[" + std::to_string(pResult.vList.size()) + "]");
      if (pResult.vList.empty()) return vOut + "/>";
      vOut += ">";
      for (const auto& vItem : pResult.vList) vOut += FTextElement("item", "", vItem);
      return vOut + "</return>";
    }
    case TValueKind::Object:
    case TValueKind::Other:
      break;
  }
  // No result of this system is an object; a registration that declares one
  // is a programming error the caller reports as a fault.
  throw std::logic_error("Result type is not supported: " + (pType ? pType->vTypeName : std::string("?")));
}

// The fault actor is always empty; the code is escaped as UTF-8, the message is converted from the
// code page first, and pDetail is inserted as it is, so it must already be finished markup.
std::string FFault(std::string_view pCode, std::string_view pMessage, std::string_view pDetail) {
  return FEnvelopeOpen() + "<SOAP-ENV:Body><SOAP-ENV:Fault><faultactor/>" + FTextElement("faultcode", "", pCode) +
         FTextElement("faultstring", "", FAnsiToUtf8(pMessage)) + std::string(pDetail) +
         "</SOAP-ENV:Fault></SOAP-ENV:Body>" + std::string(cEnvelopeClose);
}

}  // namespace

std::string FAnswerEnvelope(const TIntfEntry& pEntry, const TMethodInfo& pMethod, const TSoapValue& pResult) {
  // Ends with "<" so the response element's name follows directly.
  static const std::string vBodyOpen = "<SOAP-ENV:Body" + FAttr("SOAP-ENV:encodingStyle", cSoapEncodingNs) + "><";
  const std::string vName = "NS1:" + pMethod.vName + "Response";
  // The result is built before any output, so a logic_error from FReturnElement leaves nothing
  // half written.
  const std::string vResult =
      pMethod.vResultType.empty() ? std::string() : FReturnElement(FRemClassRegistry().FFind(pMethod.vResultType), pResult);
  std::string vOut;
  vOut.reserve(FEnvelopeOpen().size() + vBodyOpen.size() + 2 * vName.size() + vResult.size() + 256);
  vOut += FEnvelopeOpen();
  vOut += vBodyOpen;
  vOut += vName;
  vOut += FAttr("xmlns:NS1", pEntry.vNamespace);
  // Without a result type the response is an empty element, for example `<NS1:PingResponse
  // xmlns:NS1="…"/>`.
  if (pMethod.vResultType.empty()) {
    vOut += "/>";
  } else {
    vOut += '>';
    vOut += vResult;
    vOut += "</";
    vOut += vName;
    vOut += '>';
  }
  vOut += "</SOAP-ENV:Body>";
  vOut += cEnvelopeClose;
  return vOut;
}

std::string FFaultEnvelope(std::string_view pMessage) { return FFault("SOAP-ENV:Server", pMessage, ""); }

// The detail holds one empty element named by the type's XML name in its namespace, with an
// xsi:type naming that same type.
std::string FMustUnderstandFaultEnvelope(std::string_view pMessage) {
  // The exception type is written without a registration of its own, so it
  // is registered now under the default rule.
  const TTypeInfo& vType = FRemClassRegistry().FFindOrRegister("ERemotableException", "InvokeRegistry");
  const std::string vDetail = "<detail><NS1:" + vType.vXmlName + FAttr("xmlns:NS1", vType.vNamespace) +
                              FAttr("xsi:type", "NS1:" + vType.vXmlName) + "/></detail>";
  return FFault("SOAP-ENV:MustUnderstand", pMessage, vDetail);
}

std::string FDispatcherFaultText(std::string_view pMessage) {
  // Only "&" and "<" are replaced in this fixed text; characters XML cannot
  // carry still become "?".
  const std::string vText = FXmlEscape(FAnsiToUtf8(pMessage), TXmlEscape::Minimal);
  // Only SOAP-ENV is declared here, the encoding is single-quoted and blanks stand between some
  // tags; the text is fixed as it is.
  return std::string("<?xml version=\"1.0\" encoding='UTF-8'?> <SOAP-ENV:Envelope xmlns:SOAP-ENV=\"") +
         cSoapEnvelopeNs + "\" ><SOAP-ENV:Body> <SOAP-ENV:Fault> <faultcode>SOAP-ENV:Server</faultcode><faultstring>" +
         vText + "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

std::string FMultipartContentType() {
  // The start parameter names the root part by its Content-ID, in angle brackets and quoted.
  return std::string("multipart/related; boundary=") + cMimeBoundary + "; start=\"<" + cMimeRootId + ">\"";
}

std::string FMultipartEnvelope(std::string_view pEnvelope) {
  // One part holding the envelope, then the closing boundary with its trailing "--" and a line
  // break.
  return std::string("--") + cMimeBoundary + "\r\nContent-Type: text/xml\r\nContent-ID: <" + cMimeRootId +
         ">\r\n\r\n" + std::string(pEnvelope) + "\r\n--" + cMimeBoundary + "--\r\n";
}

std::string FMultipartDispatcherFault(std::string_view pFaultText) {
  // This part also carries Content-Location and Content-Length (the byte size of pFaultText) and
  // ends with the bare boundary, with no trailing "--" and no line break.
  return std::string("--") + cMimeBoundary + "\r\nContent-Type: text/xml\r\nContent-ID: <" + cMimeRootId +
         ">\r\nContent-Location: " + cMimeRootId + "\r\nContent-Length: " + std::to_string(pFaultText.size()) +
         "\r\n\r\n" + std::string(pFaultText) + "\r\n\r\n--" + cMimeBoundary;
}

}  // namespace soap
