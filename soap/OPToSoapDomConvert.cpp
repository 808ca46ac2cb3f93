#include "soap/OPToSoapDomConvert.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>

#include "port/Text.h"
#include "soap/CodePage.h"
#include "soap/PlainEnvelope.h"
#include "soap/SoapException.h"

namespace soap {

namespace {

constexpr const char* cInvalidRequest = "Invalid SOAP request";
constexpr const char* cMultipleBodies = "Multiple body elements not supported";
constexpr const char* cNoBody = "Invalid SOAP request: the envelope has no Body";
constexpr const char* cEmptyBody = "Invalid SOAP request: the Body names no operation";
constexpr const char* cDoctype = "Invalid SOAP request: a document type declaration is not allowed";
constexpr const char* cTooManyAttributes = "Invalid SOAP request: too many attributes on one element";

// A SOAP envelope of this service is a few levels deep with a few attributes
// per element; libxml2 itself stops at 256 levels, and attributes per start
// tag are bounded here (see FTooManyAttributes).
constexpr int cMaxAttributes = 256;
// libxml2 2.9 has no switch against external entities; the refusing loader
// and the refused DOCTYPE already keep them out.
constexpr int cParseOptions = XML_PARSE_NONET;

struct TDocFree {
  void operator()(xmlDoc* p) const { xmlFreeDoc(p); }
};
struct TCtxtFree {
  void operator()(xmlParserCtxt* p) const { xmlFreeParserCtxt(p); }
};
struct TXmlFree {
  void operator()(xmlChar* p) const { xmlFree(p); }
};
using TDocPtr = std::unique_ptr<xmlDoc, TDocFree>;
using TXmlString = std::unique_ptr<xmlChar, TXmlFree>;

// What the parser reported, collected through the context's handlers.
struct TParseState {
  bool vHasError = false;
  std::string vReason;
  int vLine = 0;
  bool vDoctype = false;
  // The character encoding the parser was reading in when it met the
  // error; empty while it read UTF-8, its own default.
  std::string vEncoding;
};

TParseState& FState(void* pContext) {
  return *static_cast<TParseState*>(static_cast<xmlParserCtxt*>(pContext)->_private);
}

void PStructuredError(void* pContext, xmlErrorPtr pError) {
  if (pContext == nullptr || pError == nullptr || pError->level < XML_ERR_ERROR) return;
  TParseState& vState = FState(pContext);
  if (vState.vHasError) return;  // the first error is the reason
  vState.vHasError = true;
  vState.vReason = pError->message != nullptr ? pError->message : "XML parse error";
  while (!vState.vReason.empty() && (vState.vReason.back() == '\n' || vState.vReason.back() == ' '))
    vState.vReason.pop_back();
  vState.vLine = pError->line;
  const auto* vContext = static_cast<const xmlParserCtxt*>(pContext);
  if (vContext->input != nullptr && vContext->input->buf != nullptr && vContext->input->buf->encoder != nullptr &&
      vContext->input->buf->encoder->name != nullptr)
    vState.vEncoding = vContext->input->buf->encoder->name;
}

// SOAP 1.1 forbids a DTD in a message; stopping here means no declaration of
// it (entities included) is ever processed.
void PInternalSubset(void* pContext, const xmlChar*, const xmlChar*, const xmlChar*) {
  FState(pContext).vDoctype = true;
  xmlStopParser(static_cast<xmlParserCtxt*>(pContext));
}

// libxml2 checks the attributes of a start tag for duplicates pairwise, so
// an element with tens of thousands of attributes takes seconds. This
// linear scan counts the attributes of every start tag before the parser
// sees the text; skipping comments, CDATA, declarations and processing
// instructions only needs to be good enough to bound the count.
bool FTooManyAttributes(std::string_view pText) {
  std::size_t i = 0;
  const auto vSkipPast = [&](std::string_view pEnd) {
    const std::size_t vEnd = pText.find(pEnd, i);
    i = vEnd == std::string_view::npos ? pText.size() : vEnd + pEnd.size();
  };
  while (i < pText.size()) {
    if (pText[i] != '<') {
      ++i;
      continue;
    }
    const std::string_view vRest = pText.substr(i);
    if (vRest.substr(0, 4) == "<!--") {
      vSkipPast("-->");
    } else if (vRest.substr(0, 9) == "<![CDATA[") {
      vSkipPast("]]>");
    } else if (vRest.substr(0, 2) == "<?") {
      vSkipPast("?>");
    } else if (vRest.substr(0, 2) == "<!" || vRest.substr(0, 2) == "</") {
      vSkipPast(">");
    } else {
      int vCount = 0;
      char vQuote = 0;
      for (++i; i < pText.size(); ++i) {
        const char c = pText[i];
        if (vQuote != 0) {
          if (c == vQuote) vQuote = 0;
        } else if (c == '"' || c == '\'') {
          vQuote = c;
        } else if (c == '=') {
          if (++vCount > cMaxAttributes) return true;
        } else if (c == '>' || c == '<') {
          break;
        }
      }
    }
  }
  return false;
}

xmlParserInputPtr FRefuseEntity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }
void PSilentGeneric(void*, const char*, ...) {}
void PSilentStructured(void*, xmlErrorPtr) {}

// Installs the refusing entity loader and silent global error handlers for
// the duration of one parse.
class TParseGuard {
 public:
  TParseGuard()
      : vLoader(xmlGetExternalEntityLoader()),
        vGeneric(xmlGenericError),
        vGenericContext(xmlGenericErrorContext),
        vStructured(xmlStructuredError),
        vStructuredContext(xmlStructuredErrorContext) {
    xmlSetExternalEntityLoader(FRefuseEntity);
    xmlSetGenericErrorFunc(nullptr, PSilentGeneric);
    xmlSetStructuredErrorFunc(nullptr, PSilentStructured);
  }
  ~TParseGuard() {
    xmlSetExternalEntityLoader(vLoader);
    xmlSetGenericErrorFunc(vGenericContext, vGeneric);
    xmlSetStructuredErrorFunc(vStructuredContext, vStructured);
  }
  TParseGuard(const TParseGuard&) = delete;
  TParseGuard& operator=(const TParseGuard&) = delete;

 private:
  xmlExternalEntityLoader vLoader;
  xmlGenericErrorFunc vGeneric;
  void* vGenericContext;
  xmlStructuredErrorFunc vStructured;
  void* vStructuredContext;
};

// The first 40 characters of line pLine (1-based) of the request text.
std::string FLineExcerpt(std::string_view pText, int pLine) {
  std::size_t vStart = 0;
  for (int i = 1; i < pLine && vStart != std::string_view::npos; ++i) {
    vStart = pText.find('\n', vStart);
    if (vStart != std::string_view::npos) ++vStart;
  }
  if (vStart == std::string_view::npos || vStart > pText.size()) return {};
  std::string_view vLine = pText.substr(vStart);
  vLine = vLine.substr(0, vLine.find('\n'));
  if (!vLine.empty() && vLine.back() == '\r') vLine.remove_suffix(1);
  std::size_t vPos = 0;
  for (int vCount = 0; vCount < 40 && vPos < vLine.size(); ++vCount) (void)FNextUtf8(vLine, vPos);
  return FUtf8ToAnsi(vLine.substr(0, vPos));
}

struct TEncodingClose {
  void operator()(xmlCharEncodingHandler* p) const { xmlCharEncCloseFunc(p); }
};
struct TBufferFree {
  void operator()(xmlBuffer* p) const { xmlBufferFree(p); }
};

// The request text up to the end of line pLine, decoded to UTF-8 from the
// encoding the parser read it in, with a fresh converter of that encoding
// (a converter keeps state). A byte the encoding cannot decode becomes "?"
// and decoding goes on after it. Nothing when libxml2 does not know the
// encoding after all.
std::optional<std::string> FDecodedLines(std::string_view pText, const std::string& pEncoding, int pLine) {
  std::unique_ptr<xmlCharEncodingHandler, TEncodingClose> vHandler(xmlFindCharEncodingHandler(pEncoding.c_str()));
  std::unique_ptr<xmlBuffer, TBufferFree> vIn(xmlBufferCreate()), vOut(xmlBufferCreate());
  if (!vHandler || !vIn || !vOut) return std::nullopt;
  // Small pieces keep the cost of skipping one undecodable byte small.
  constexpr int cPiece = 256;
  // A sequence this long that still decodes to nothing is no partial
  // character waiting for its rest but a fault.
  constexpr int cLongestPartial = 16;
  // Enough of the faulty line for its 40 characters, whatever they are.
  constexpr std::size_t cLineBytes = 4 * 40;
  std::string vResult;
  int vLines = 0;              // line breaks decoded so far
  std::size_t vLineStart = 0;  // where the line being decoded starts in vResult
  std::size_t vPos = 0;
  while (vLines < pLine && !(vLines == pLine - 1 && vResult.size() - vLineStart > cLineBytes)) {
    if (vPos < pText.size() && xmlBufferLength(vIn.get()) < cPiece) {
      const std::size_t vCount = std::min(static_cast<std::size_t>(cPiece), pText.size() - vPos);
      if (xmlBufferAdd(vIn.get(), reinterpret_cast<const xmlChar*>(pText.data() + vPos), static_cast<int>(vCount)) != 0)
        break;
      vPos += vCount;
    }
    const int vBefore = xmlBufferLength(vIn.get());
    if (vBefore == 0) break;
    (void)xmlCharEncInFunc(vHandler.get(), vOut.get(), vIn.get());
    const std::string_view vDecoded(reinterpret_cast<const char*>(xmlBufferContent(vOut.get())),
                                    static_cast<std::size_t>(xmlBufferLength(vOut.get())));
    vLines += static_cast<int>(std::count(vDecoded.begin(), vDecoded.end(), '\n'));
    if (const std::size_t vBreak = vDecoded.rfind('\n'); vBreak != std::string_view::npos)
      vLineStart = vResult.size() + vBreak + 1;
    vResult += vDecoded;
    xmlBufferEmpty(vOut.get());
    const int vAfter = xmlBufferLength(vIn.get());
    if (vAfter == vBefore && (vPos == pText.size() || vAfter >= cLongestPartial)) {
      vResult += '?';
      xmlBufferShrink(vIn.get(), 1);
    }
  }
  return vResult;
}

[[noreturn]] void PThrowMalformed(std::string_view pText, const TParseState& pState) {
  const std::string vReason = pState.vHasError ? pState.vReason : "Document is not well-formed";
  const int vLine = pState.vLine > 0 ? pState.vLine : 1;
  // The line is quoted in the envelope's own encoding, like every other
  // text of it: decoded as the parser decoded it, then narrowed to the
  // code page.
  std::optional<std::string> vDecoded;
  if (!pState.vEncoding.empty()) vDecoded = FDecodedLines(pText, pState.vEncoding, vLine);
  throw ESOAPDomConvertError(FUtf8ToAnsi(vReason) + "\r\nLine: " + std::to_string(vLine) + "\r\n" +
                             FLineExcerpt(vDecoded ? *vDecoded : pText, vLine));
}

TDocPtr FParse(std::string_view pText) {
  TParseState vState;
  if (pText.empty()) {
    vState.vHasError = true;
    vState.vReason = "Document is empty";
    PThrowMalformed(pText, vState);
  }
  if (pText.size() > static_cast<std::size_t>(INT32_MAX)) throw ESOAPDomConvertError(cInvalidRequest);
  if (FTooManyAttributes(pText)) throw ESOAPDomConvertError(cTooManyAttributes);
  TParseGuard vGuard;
  std::unique_ptr<xmlParserCtxt, TCtxtFree> vContext(xmlNewParserCtxt());
  if (!vContext) throw std::bad_alloc();
  vContext->_private = &vState;
  vContext->sax->serror = PStructuredError;
  vContext->sax->error = nullptr;
  vContext->sax->warning = nullptr;
  vContext->sax->internalSubset = PInternalSubset;
  vContext->vctxt.error = nullptr;
  vContext->vctxt.warning = nullptr;
  TDocPtr vDoc(xmlCtxtReadMemory(vContext.get(), pText.data(), static_cast<int>(pText.size()), nullptr, nullptr,
                                 cParseOptions));
  if (vState.vDoctype) throw ESOAPDomConvertError(cDoctype);
  if (!vDoc || vState.vHasError || !vContext->wellFormed) PThrowMalformed(pText, vState);
  return vDoc;
}

// --- Reading the tree ----------------------------------------------------
//
// The request is read the same way from either tree, through an access
// type: the libxml2 DOM, or the plain document of a plain envelope.

class TDomAccess {
 public:
  using TNode = const xmlNode*;
  static constexpr TNode cNull = nullptr;

  explicit TDomAccess(const xmlDoc* pDoc) : vDoc(pDoc) {}

  TNode FRoot() const { return xmlDocGetRootElement(const_cast<xmlDoc*>(vDoc)); }
  static bool FIsElement(TNode p) { return p->type == XML_ELEMENT_NODE; }
  static TNode FFirstChild(TNode p) { return p->children; }
  static TNode FNext(TNode p) { return p->next; }
  static TNode FParent(TNode p) { return p->parent; }
  static std::string_view FLocalName(TNode p) { return reinterpret_cast<const char*>(p->name); }
  static std::string_view FNamespace(TNode p) {
    return p->ns != nullptr && p->ns->href != nullptr ? reinterpret_cast<const char*>(p->ns->href) : "";
  }

  // Attribute value; nullopt when absent. pNamespace nullptr: no namespace.
  static std::optional<std::string> FAttribute(TNode p, const char* pName, const char* pNamespace) {
    xmlNode* vNode = const_cast<xmlNode*>(p);
    TXmlString vValue(pNamespace != nullptr ? xmlGetNsProp(vNode, FX(pName), FX(pNamespace))
                                            : xmlGetNoNsProp(vNode, FX(pName)));
    if (!vValue) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(vValue.get()));
  }

  // The text of one text or CDATA child, else the markup of all children.
  static std::string FText(TNode p) {
    const xmlNode* vChild = p->children;
    if (vChild != nullptr && vChild->next == nullptr &&
        (vChild->type == XML_TEXT_NODE || vChild->type == XML_CDATA_SECTION_NODE)) {
      return vChild->content != nullptr ? reinterpret_cast<const char*>(vChild->content) : "";
    }
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> vBuffer(xmlBufferCreate(), xmlBufferFree);
    if (!vBuffer) throw std::bad_alloc();
    for (const xmlNode* c = p->children; c != nullptr; c = c->next)
      xmlNodeDump(vBuffer.get(), p->doc, const_cast<xmlNode*>(c), 0, 0);
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(vBuffer.get())),
                       static_cast<std::size_t>(xmlBufferLength(vBuffer.get())));
  }

  // The URI prefix pPrefix ("": the default namespace) stands for at p;
  // "" when it is declared nowhere.
  static std::string FNamespaceOf(TNode p, const std::string& pPrefix) {
    const xmlNs* vNs =
        xmlSearchNs(p->doc, const_cast<xmlNode*>(p), pPrefix.empty() ? nullptr : FX(pPrefix.c_str()));
    return vNs != nullptr && vNs->href != nullptr ? reinterpret_cast<const char*>(vNs->href) : "";
  }

 private:
  static const xmlChar* FX(const char* p) { return reinterpret_cast<const xmlChar*>(p); }

  const xmlDoc* vDoc;
};

// Thrown by TPlainAccess where only the DOM can answer: the markup of an
// element read as text. The plain reading is given up.
struct TNeedsDom {};

class TPlainAccess {
 public:
  using TNode = std::size_t;
  static constexpr TNode cNull = TPlainDocument::cNone;

  explicit TPlainAccess(const TPlainDocument& pDoc) : vDoc(pDoc) {}

  TNode FRoot() const { return vDoc.FRoot(); }
  bool FIsElement(TNode p) const { return vDoc.FNode(p).vElement; }
  TNode FFirstChild(TNode p) const { return vDoc.FNode(p).vFirstChild; }
  TNode FNext(TNode p) const { return vDoc.FNode(p).vNext; }
  TNode FParent(TNode p) const { return vDoc.FNode(p).vParent; }
  std::string_view FLocalName(TNode p) const { return vDoc.FNode(p).vLocalName; }
  std::string_view FNamespace(TNode p) const { return vDoc.FNode(p).vNamespace; }

  std::optional<std::string> FAttribute(TNode p, const char* pName, const char* pNamespace) const {
    const auto vValue = vDoc.FAttribute(p, pName, pNamespace != nullptr ? pNamespace : "");
    if (!vValue) return std::nullopt;
    return std::string(*vValue);
  }

  std::string FText(TNode p) const {
    const TNode vChild = vDoc.FNode(p).vFirstChild;
    if (vChild != cNull && vDoc.FNode(vChild).vNext == cNull && !vDoc.FNode(vChild).vElement &&
        !vDoc.FNode(vChild).vLineEnds)
      return std::string(vDoc.FNode(vChild).vText);
    if (vChild == cNull) return {};
    throw TNeedsDom();
  }

  std::string FNamespaceOf(TNode p, const std::string& pPrefix) const {
    return std::string(vDoc.FNamespaceOf(p, pPrefix).value_or(""));
  }

 private:
  const TPlainDocument& vDoc;
};

bool FIsTrue(const std::optional<std::string>& pValue) {
  return pValue && (*pValue == "1" || port::FSameTextNoCase(*pValue, "true"));
}

template <class TAccess>
typename TAccess::TNode FFirstElement(const TAccess& a, typename TAccess::TNode pNode) {
  for (auto c = a.FFirstChild(pNode); c != TAccess::cNull; c = a.FNext(c)) {
    if (a.FIsElement(c)) return c;
  }
  return TAccess::cNull;
}

template <class TAccess>
using TIdIndex = std::map<std::string, typename TAccess::TNode>;

template <class TAccess>
TIdIndex<TAccess> FIndexIds(const TAccess& a, typename TAccess::TNode pRoot) {
  TIdIndex<TAccess> vIndex;
  // Iterative walk: no recursion however the document nests.
  auto vNode = pRoot;
  while (vNode != TAccess::cNull) {
    if (a.FIsElement(vNode)) {
      if (auto vId = a.FAttribute(vNode, "id", nullptr)) vIndex.emplace("#" + *vId, vNode);
      if (a.FFirstChild(vNode) != TAccess::cNull) {
        vNode = a.FFirstChild(vNode);
        continue;
      }
    }
    while (vNode != TAccess::cNull && vNode != pRoot && a.FNext(vNode) == TAccess::cNull) vNode = a.FParent(vNode);
    if (vNode == TAccess::cNull || vNode == pRoot) break;
    vNode = a.FNext(vNode);
  }
  return vIndex;
}

template <class TAccess>
void PCheckEncodingStyle(const TAccess& a, typename TAccess::TNode pNode) {
  if (auto vStyle = a.FAttribute(pNode, "encodingStyle", cSoapEnvelopeNs); vStyle && *vStyle != cSoapEncodingNs)
    throw ESOAPDomConvertError(port::FFormat("Unsupported SOAP encodingStyle %s", {FUtf8ToAnsi(*vStyle)}));
}

template <class TAccess>
class TDecoder {
 public:
  using TNode = typename TAccess::TNode;

  TDecoder(const TAccess& pAccess, TIdIndex<TAccess> pIndex) : a(pAccess), vIndex(std::move(pIndex)) {}

  // One hop: the element an href names stands in for this one; the target's
  // own href is not followed, so references can never loop.
  TNode FResolve(TNode pNode) const {
    if (auto vHref = a.FAttribute(pNode, "href", nullptr); vHref && !vHref->empty()) {
      if (auto it = vIndex.find(*vHref); it != vIndex.end()) return it->second;
    }
    return pNode;
  }

  bool FIsNull(TNode pNode) const {
    if (FIsTrue(a.FAttribute(pNode, "nil", cXsiNs2001)) || FIsTrue(a.FAttribute(pNode, "NULL", cXsiNs2001)))
      return true;
    return a.FFirstChild(pNode) == TAccess::cNull && !a.FAttribute(pNode, "href", nullptr);
  }

  static std::string FStringValue(const TTypeInfo* pType, std::string pUtf8) {
    return pType != nullptr && pType->vValueKind == TValueKind::AnsiString ? FUtf8ToAnsi(pUtf8) : pUtf8;
  }

  TSoapValue FDecodeParameter(const TTypeInfo& pType, TNode pNode) const {
    TSoapValue vValue;
    switch (pType.vValueKind) {
      case TValueKind::Object:
        if (!FIsNull(pNode)) vValue.vObject = FDecodeObject(pType, FResolve(pNode));
        break;
      case TValueKind::AnsiString:
      case TValueKind::WideString:
      case TValueKind::Boolean: {
        const TNode vNode = FResolve(pNode);
        if (!FIsNull(vNode)) {
          vValue.vText = FStringValue(&pType, a.FText(vNode));
          vValue.vBoolean = vValue.vText == "1" || port::FSameTextNoCase(vValue.vText, "true");
        }
        break;
      }
      case TValueKind::WideStringArray:
      case TValueKind::Other:
        throw ESOAPDomConvertError("Parameter type " + pType.vTypeName + " cannot be read from a request");
    }
    return vValue;
  }

 private:
  // The registered class an xsi:type names, when it derives from pDeclared.
  const TTypeInfo& FActualType(const TTypeInfo& pDeclared, TNode pNode) const {
    std::optional<std::string> vType = a.FAttribute(pNode, "type", cXsiNs2001);
    for (const char* vNs : {cXsiNs1999, cXsiNs2000}) {
      if (!vType) vType = a.FAttribute(pNode, "type", vNs);
    }
    if (!vType) return pDeclared;
    const std::size_t vColon = vType->find(':');
    const std::string vPrefix = vColon == std::string::npos ? "" : vType->substr(0, vColon);
    const std::string vLocal = vColon == std::string::npos ? *vType : vType->substr(vColon + 1);
    const std::string vUri = a.FNamespaceOf(pNode, vPrefix);
    const TTypeInfo* vFound = FRemClassRegistry().FFindXml(vUri, vLocal);
    if (vFound != nullptr && vFound->vCreate && FRemClassRegistry().FInheritsFrom(vFound->vTypeName, pDeclared.vTypeName))
      return *vFound;
    return pDeclared;
  }

  TObjectPtr FDecodeObject(const TTypeInfo& pDeclared, TNode pNode) const {
    const TTypeInfo& vType = FActualType(pDeclared, pNode);
    if (!vType.vCreate) throw ESOAPDomConvertError("No class registered for type " + vType.vTypeName);
    TObjectPtr vObject = vType.vCreate();
    std::vector<TNode> vTaken;
    for (const TPropertyInfo& vProperty : vType.vProperties) {
      TNode vElement = TAccess::cNull;
      for (TNode c = a.FFirstChild(pNode); c != TAccess::cNull && vElement == TAccess::cNull; c = a.FNext(c)) {
        if (a.FIsElement(c) && a.FLocalName(c) == vProperty.vName &&
            std::find(vTaken.begin(), vTaken.end(), c) == vTaken.end())
          vElement = c;
      }
      if (vElement == TAccess::cNull) continue;  // keeps the constructor's value
      vTaken.push_back(vElement);
      const TNode vValueNode = FResolve(vElement);
      TSoapValue vValue;
      if (!FIsNull(vValueNode))
        vValue.vText = FStringValue(FRemClassRegistry().FFind(vProperty.vTypeName), a.FText(vValueNode));
      vProperty.vSet(vObject.get(), vValue);
    }
    return vObject;
  }

  const TAccess& a;
  TIdIndex<TAccess> vIndex;
};

template <class TAccess>
TSoapRequest FReadRequest(const TAccess& a, const TIntfEntry& pEntry) {
  using TNode = typename TAccess::TNode;
  const TNode vRoot = a.FRoot();
  if (vRoot == TAccess::cNull || a.FLocalName(vRoot) != "Envelope" || a.FNamespace(vRoot) != cSoapEnvelopeNs ||
      a.FFirstChild(vRoot) == TAccess::cNull)
    throw ESOAPDomConvertError(cInvalidRequest);

  const TDecoder<TAccess> vDecoder(a, FIndexIds(a, vRoot));
  TSoapRequest vRequest;
  bool vBodySeen = false;
  for (TNode vChild = a.FFirstChild(vRoot); vChild != TAccess::cNull; vChild = a.FNext(vChild)) {
    if (!a.FIsElement(vChild)) continue;
    if (a.FLocalName(vChild) == "Header") {
      // No header type is registered: an entry only matters when it demands
      // to be understood, through the unprefixed attribute.
      for (TNode vEntry = a.FFirstChild(vChild); vEntry != TAccess::cNull; vEntry = a.FNext(vEntry)) {
        if (a.FIsElement(vEntry) && FIsTrue(a.FAttribute(vEntry, "mustUnderstand", nullptr)))
          throw EMustUnderstandError(
              port::FFormat("Soap header %s with attribute 'mustUnderstand' set to true was not handled",
                            {FUtf8ToAnsi(a.FLocalName(vEntry))}));
      }
    } else if (a.FLocalName(vChild) == "Body") {
      if (vBodySeen) throw ESOAPDomConvertError(cMultipleBodies);
      vBodySeen = true;
      PCheckEncodingStyle(a, vRoot);
      const TNode vOperation = FFirstElement(a, vChild);
      if (vOperation == TAccess::cNull) throw ESOAPDomConvertError(cEmptyBody);
      PCheckEncodingStyle(a, vOperation);
      vRequest.vMethod = pEntry.FFindMethod(a.FLocalName(vOperation));
      if (vRequest.vMethod == nullptr)
        throw ESOAPDomConvertError(port::FFormat("No method named '%s' is supported by interface '%s'",
                                                 {FUtf8ToAnsi(a.FLocalName(vOperation)), pEntry.vName}));
      for (const TParamInfo& vParam : vRequest.vMethod->vParams) {
        const TTypeInfo* vType = FRemClassRegistry().FFind(vParam.vTypeName);
        if (vType == nullptr) throw ESOAPDomConvertError("Parameter type " + vParam.vTypeName + " is not registered");
        TNode vElement = TAccess::cNull;
        for (TNode c = a.FFirstChild(vOperation); c != TAccess::cNull && vElement == TAccess::cNull; c = a.FNext(c)) {
          if (a.FIsElement(c) && port::FSameTextNoCase(a.FLocalName(c), vParam.vName)) vElement = c;
        }
        if (vElement == TAccess::cNull) {
          vRequest.vArgs.emplace_back();  // no object, empty text
          continue;
        }
        PCheckEncodingStyle(a, vElement);
        vRequest.vArgs.push_back(vDecoder.FDecodeParameter(*vType, vElement));
      }
    }
  }
  if (!vBodySeen) throw ESOAPDomConvertError(cNoBody);
  return vRequest;
}

}  // namespace

std::optional<TSoapRequest> FReadPlainSoapRequest(const TIntfEntry& pEntry, std::string_view pEnvelope) {
  const std::optional<TPlainDocument> vDoc = TPlainDocument::FParse(pEnvelope);
  if (!vDoc) return std::nullopt;
  // Only a request read whole is taken: every fault, and anything only
  // the DOM can answer, is left to the general reader, so the faults stay
  // its own.
  try {
    return FReadRequest(TPlainAccess(*vDoc), pEntry);
  } catch (...) {
    return std::nullopt;
  }
}

TSoapRequest FReadGeneralSoapRequest(const TIntfEntry& pEntry, std::string_view pEnvelope) {
  const TDocPtr vDoc = FParse(pEnvelope);
  return FReadRequest(TDomAccess(vDoc.get()), pEntry);
}

TSoapRequest FReadSoapRequest(const TIntfEntry& pEntry, std::string_view pEnvelope) {
  if (std::optional<TSoapRequest> vRequest = FReadPlainSoapRequest(pEntry, pEnvelope)) return std::move(*vRequest);
  return FReadGeneralSoapRequest(pEntry, pEnvelope);
}

}  // namespace soap
