#include "soap/PlainEnvelope.h"

#include <libxml/uri.h>

#include <string>

namespace soap {

namespace {

// A depth and attribute counts (namespace declarations included) far
// beyond any envelope a client sends; a text past them goes to the general
// reader and its own bounds. They also bound the pairwise checks below.
constexpr std::size_t cMaxDepth = 64;
constexpr std::size_t cMaxAttributes = 64;

constexpr std::string_view cXmlNs = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view cXmlnsNs = "http://www.w3.org/2000/xmlns/";

bool FNameStart(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool FNameChar(char c) noexcept { return FNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }
bool FSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A character that stands for itself in character data and means the
// same to every reader: printable ASCII except the markup characters ("&"
// starts a reference, ">" could end a CDATA close), tab and line feed. A
// carriage return is not one: the parser turns line ends into line feeds
// (such a text is marked, see TNode::vLineEnds).
bool FPlainTextChar(char c) noexcept {
  return (c >= 0x20 && c < 0x7F && c != '<' && c != '&' && c != '>') || c == '\t' || c == '\n';
}

// In an attribute value the parser turns tab and line ends into blanks.
bool FPlainValueChar(char c) noexcept { return c >= 0x20 && c < 0x7F && c != '<' && c != '&'; }

// A namespace name the parser takes without a fault: it checks each with
// its own URI parser, so the same parser decides here.
bool FValidUri(std::string_view pUri) {
  const std::string vUri(pUri);
  xmlURIPtr vParsed = xmlParseURI(vUri.c_str());
  if (vParsed == nullptr) return false;
  xmlFreeURI(vParsed);
  return true;
}

bool FSameNoCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto vLower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (vLower(a[i]) != vLower(b[i])) return false;
  }
  return true;
}

}  // namespace

class TPlainDocument::TParser {
 public:
  TParser(std::string_view pText, TPlainDocument& pDoc) : vText(pText), vDoc(pDoc) {}

  bool FRun() {
    if (!FDeclaration()) return false;
    FSkipSpace();
    if (!FAt('<')) return false;
    // The root and everything in it.
    do {
      if (FAt('<')) {
        if (!FMarkup()) return false;
      } else if (!FTextRun()) {
        return false;
      }
    } while (!vOpen.empty());
    FSkipSpace();
    return vPos == vText.size();
  }

 private:
  struct TOpen {
    std::size_t vNode;
    std::string_view vQName;
    std::size_t vLastChild = cNone;
  };
  struct TRawAttribute {
    std::string_view vPrefix, vLocal, vValue;
  };

  bool FAt(char c) const noexcept { return vPos < vText.size() && vText[vPos] == c; }
  bool FAt(std::string_view s) const noexcept { return vText.substr(vPos, s.size()) == s; }
  void FSkipSpace() noexcept {
    while (vPos < vText.size() && FSpace(vText[vPos])) ++vPos;
  }
  bool FRequireSpace() noexcept {
    const std::size_t vStart = vPos;
    FSkipSpace();
    return vPos > vStart;
  }

  // An XML declaration of version 1.0 in UTF-8, or none at all.
  bool FDeclaration() {
    if (!FAt("<?")) return true;
    if (!FAt("<?xml") || vText.size() < 6 || !FSpace(vText[5])) return false;
    vPos = 5;
    std::string_view vValue;
    if (!FRequireSpace() || !FPseudoAttribute("version", vValue) || vValue != "1.0") return false;
    const std::size_t vAfterVersion = vPos;
    if (FRequireSpace() && FAt("encoding")) {
      if (!FPseudoAttribute("encoding", vValue) || !FSameNoCase(vValue, "UTF-8")) return false;
    } else {
      vPos = vAfterVersion;
    }
    const std::size_t vAfterEncoding = vPos;
    if (FRequireSpace() && FAt("standalone")) {
      if (!FPseudoAttribute("standalone", vValue) || (vValue != "yes" && vValue != "no")) return false;
    } else {
      vPos = vAfterEncoding;
    }
    FSkipSpace();
    if (!FAt("?>")) return false;
    vPos += 2;
    return true;
  }

  bool FPseudoAttribute(std::string_view pName, std::string_view& pValue) {
    if (!FAt(pName)) return false;
    vPos += pName.size();
    return FEquals() && FQuoted(pValue);
  }

  bool FEquals() {
    FSkipSpace();
    if (!FAt('=')) return false;
    ++vPos;
    FSkipSpace();
    return true;
  }

  bool FQuoted(std::string_view& pValue) {
    if (!FAt('"') && !FAt('\'')) return false;
    const char vQuote = vText[vPos++];
    const std::size_t vStart = vPos;
    while (vPos < vText.size() && vText[vPos] != vQuote) {
      if (!FPlainValueChar(vText[vPos])) return false;
      ++vPos;
    }
    if (vPos == vText.size()) return false;
    pValue = vText.substr(vStart, vPos - vStart);
    ++vPos;
    return true;
  }

  bool FNCName(std::string_view& pName) {
    if (vPos >= vText.size() || !FNameStart(vText[vPos])) return false;
    const std::size_t vStart = vPos++;
    while (vPos < vText.size() && FNameChar(vText[vPos])) ++vPos;
    pName = vText.substr(vStart, vPos - vStart);
    return true;
  }

  // prefix:local or local; the whole name as written in pQName.
  bool FQName(std::string_view& pPrefix, std::string_view& pLocal, std::string_view& pQName) {
    const std::size_t vStart = vPos;
    if (!FNCName(pLocal)) return false;
    pPrefix = {};
    if (FAt(':')) {
      ++vPos;
      pPrefix = pLocal;
      if (!FNCName(pLocal)) return false;
    }
    pQName = vText.substr(vStart, vPos - vStart);
    return true;
  }

  std::optional<std::string_view> FResolve(std::string_view pPrefix) const {
    for (std::size_t i = vScope.size(); i-- > 0;)
      if (vScope[i].vPrefix == pPrefix) return vScope[i].vUri;
    return std::nullopt;
  }

  std::size_t FAddNode(const TNode& pNode) {
    const std::size_t vIndex = vDoc.vNodes.size();
    vDoc.vNodes.push_back(pNode);
    if (!vOpen.empty()) {
      TOpen& vParent = vOpen.back();
      vDoc.vNodes[vIndex].vParent = vParent.vNode;
      if (vParent.vLastChild == cNone)
        vDoc.vNodes[vParent.vNode].vFirstChild = vIndex;
      else
        vDoc.vNodes[vParent.vLastChild].vNext = vIndex;
      vParent.vLastChild = vIndex;
    }
    return vIndex;
  }

  bool FMarkup() {
    ++vPos;  // '<'
    if (FAt('/')) return FEndTag();
    if (FAt('!') || FAt('?')) return false;  // comment, CDATA, declaration, instruction
    return FStartTag();
  }

  bool FEndTag() {
    ++vPos;
    if (vOpen.empty()) return false;
    std::string_view vPrefix, vLocal, vQName;
    if (!FQName(vPrefix, vLocal, vQName) || vQName != vOpen.back().vQName) return false;
    FSkipSpace();
    if (!FAt('>')) return false;
    ++vPos;
    PClose();
    return true;
  }

  void PClose() {
    vScope.resize(vScopeMarks.back());
    vScopeMarks.pop_back();
    vOpen.pop_back();
  }

  bool FStartTag() {
    if (vOpen.size() >= cMaxDepth) return false;
    std::string_view vPrefix, vLocal, vQName;
    if (!FQName(vPrefix, vLocal, vQName)) return false;
    vRaw.clear();
    vScopeMarks.push_back(vScope.size());
    const std::size_t vFirstDeclaration = vDoc.vDeclarations.size();
    bool vEmpty = false;
    for (;;) {
      const bool vSpaced = FRequireSpace();
      if (FAt('>')) {
        ++vPos;
        break;
      }
      if (FAt("/>")) {
        vPos += 2;
        vEmpty = true;
        break;
      }
      // Attributes are separated by white space.
      if (!vSpaced) return false;
      std::string_view vAttrPrefix, vAttrLocal, vAttrQName, vValue;
      if (!FQName(vAttrPrefix, vAttrLocal, vAttrQName) || !FEquals() || !FQuoted(vValue)) return false;
      if (vDoc.vDeclarations.size() - vFirstDeclaration + vRaw.size() >= cMaxAttributes) return false;
      if (vAttrPrefix.empty() && vAttrLocal == "xmlns") {
        if (vValue.empty() || !FValidUri(vValue)) return false;  // empty: undeclaring the default namespace
        vDoc.vDeclarations.push_back({{}, vValue});
      } else if (vAttrPrefix == "xmlns") {
        if (vValue.empty() || vAttrLocal == "xml" || vAttrLocal == "xmlns" || vValue == cXmlNs || vValue == cXmlnsNs ||
            !FValidUri(vValue))
          return false;
        vDoc.vDeclarations.push_back({vAttrLocal, vValue});
      } else {
        vRaw.push_back({vAttrPrefix, vAttrLocal, vValue});
      }
    }
    // A prefix declared twice on one element is a fault of the text.
    for (std::size_t i = vFirstDeclaration; i < vDoc.vDeclarations.size(); ++i) {
      for (std::size_t j = vFirstDeclaration; j < i; ++j)
        if (vDoc.vDeclarations[i].vPrefix == vDoc.vDeclarations[j].vPrefix) return false;
      vScope.push_back(vDoc.vDeclarations[i]);
    }
    if (vPrefix == "xml" || vPrefix == "xmlns") return false;
    TNode vNode;
    vNode.vElement = true;
    vNode.vLocalName = vLocal;
    if (const auto vUri = FResolve(vPrefix)) {
      vNode.vNamespace = *vUri;
    } else if (!vPrefix.empty()) {
      return false;  // undeclared prefix
    }
    vNode.vFirstDeclaration = vFirstDeclaration;
    vNode.vDeclarationCount = vDoc.vDeclarations.size() - vFirstDeclaration;
    vNode.vFirstAttribute = vDoc.vAttributes.size();
    vNode.vAttributeCount = vRaw.size();
    for (std::size_t i = 0; i < vRaw.size(); ++i) {
      // Two attributes of one local name are refused here, whatever their
      // namespaces: the general reader sorts those out.
      for (std::size_t j = 0; j < i; ++j)
        if (vRaw[j].vLocal == vRaw[i].vLocal) return false;
      TAttribute vAttribute{vRaw[i].vLocal, {}, vRaw[i].vValue};
      if (!vRaw[i].vPrefix.empty()) {
        if (vRaw[i].vPrefix == "xml") return false;
        const auto vUri = FResolve(vRaw[i].vPrefix);
        if (!vUri) return false;
        vAttribute.vNamespace = *vUri;
      }
      vDoc.vAttributes.push_back(vAttribute);
    }
    const std::size_t vIndex = FAddNode(vNode);
    if (vOpen.empty()) vDoc.vRoot = vIndex;
    vOpen.push_back({vIndex, vQName});
    if (vEmpty) PClose();
    return true;
  }

  bool FTextRun() {
    const std::size_t vStart = vPos;
    bool vCarriageReturn = false;
    while (vPos < vText.size() && vText[vPos] != '<') {
      if (vText[vPos] == '\r') {
        vCarriageReturn = true;
      } else if (!FPlainTextChar(vText[vPos])) {
        return false;
      }
      ++vPos;
    }
    if (vPos == vText.size()) return false;  // the root is never closed
    TNode vNode;
    vNode.vText = vText.substr(vStart, vPos - vStart);
    vNode.vLineEnds = vCarriageReturn;
    (void)FAddNode(vNode);
    return true;
  }

  std::string_view vText;
  TPlainDocument& vDoc;
  std::size_t vPos = 0;
  std::vector<TOpen> vOpen;
  std::vector<TDeclaration> vScope;       // the declarations in scope, innermost last
  std::vector<std::size_t> vScopeMarks;   // vScope's size before each open element
  std::vector<TRawAttribute> vRaw;        // the current start tag's attributes
};

std::optional<TPlainDocument> TPlainDocument::FParse(std::string_view pText) {
  TPlainDocument vDoc;
  vDoc.vNodes.reserve(32);
  vDoc.vAttributes.reserve(16);
  vDoc.vDeclarations.reserve(8);
  TParser vParser(pText, vDoc);
  if (!vParser.FRun() || vDoc.vRoot == cNone) return std::nullopt;
  return vDoc;
}

std::optional<std::string_view> TPlainDocument::FAttribute(std::size_t pElement, std::string_view pLocalName,
                                                           std::string_view pNamespace) const noexcept {
  const TNode& vNode = vNodes[pElement];
  for (std::size_t i = 0; i < vNode.vAttributeCount; ++i) {
    const TAttribute& a = vAttributes[vNode.vFirstAttribute + i];
    if (a.vLocalName == pLocalName && a.vNamespace == pNamespace) return a.vValue;
  }
  return std::nullopt;
}

std::optional<std::string_view> TPlainDocument::FNamespaceOf(std::size_t pElement,
                                                             std::string_view pPrefix) const noexcept {
  if (pPrefix == "xml") return cXmlNs;
  for (std::size_t vAt = pElement; vAt != cNone; vAt = vNodes[vAt].vParent) {
    const TNode& vNode = vNodes[vAt];
    for (std::size_t i = 0; i < vNode.vDeclarationCount; ++i) {
      const TDeclaration& d = vDeclarations[vNode.vFirstDeclaration + i];
      if (d.vPrefix == pPrefix) return d.vUri;
    }
  }
  return std::nullopt;
}

}  // namespace soap
