// A quick reader for the plain envelopes counters send: ASCII markup with
// namespaces and attributes, and text without references, comments,
// CDATA, processing instructions or a document type. Parsing such a text
// into a full DOM costs more than the rest of reading the request.
//
// It declines (nullopt) whatever lies outside that plain form, including
// everything libxml2 would refuse or would change on reading (entities,
// line ends, attribute normalisation, other encodings); the general reader
// then reads the text as before. So for every text it accepts, the tree
// holds what the DOM would: the same elements, namespaces, attributes and
// texts, whitespace text included.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace soap {

class TPlainDocument {
 public:
  static constexpr std::size_t cNone = static_cast<std::size_t>(-1);

  struct TNode {
    bool vElement = false;
    std::string_view vLocalName;  // elements
    std::string_view vNamespace;  // elements: the URI the prefix stands for, "" for none
    std::string_view vText;       // text nodes
    // A text with carriage returns, which the DOM holds as line feeds: fine
    // between elements, but its text is not the DOM's (vText is as sent).
    bool vLineEnds = false;
    std::size_t vParent = cNone;
    std::size_t vFirstChild = cNone;
    std::size_t vNext = cNone;
    std::size_t vFirstAttribute = 0, vAttributeCount = 0;
    std::size_t vFirstDeclaration = 0, vDeclarationCount = 0;
  };
  struct TAttribute {
    std::string_view vLocalName;
    std::string_view vNamespace;  // "" for an unprefixed attribute
    std::string_view vValue;
  };
  // A namespace declaration: the prefix ("" for the default namespace).
  struct TDeclaration {
    std::string_view vPrefix;
    std::string_view vUri;
  };

  // The document when pText is plain, else nullopt. The views point into
  // pText, which must outlive the document.
  [[nodiscard]] static std::optional<TPlainDocument> FParse(std::string_view pText);

  [[nodiscard]] std::size_t FRoot() const noexcept { return vRoot; }
  [[nodiscard]] const TNode& FNode(std::size_t pIndex) const noexcept { return vNodes[pIndex]; }
  // The value of attribute pLocalName in namespace pNamespace ("": none).
  [[nodiscard]] std::optional<std::string_view> FAttribute(std::size_t pElement, std::string_view pLocalName,
                                                           std::string_view pNamespace) const noexcept;
  // The URI prefix pPrefix ("": the default namespace) stands for at
  // pElement, looking up through its ancestors; nullopt when undeclared.
  [[nodiscard]] std::optional<std::string_view> FNamespaceOf(std::size_t pElement,
                                                             std::string_view pPrefix) const noexcept;

 private:
  class TParser;

  std::vector<TNode> vNodes;
  std::vector<TAttribute> vAttributes;
  std::vector<TDeclaration> vDeclarations;
  std::size_t vRoot = cNone;
};

}  // namespace soap
