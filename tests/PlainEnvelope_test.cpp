// The quick reading of plain envelopes against the general reading through
// libxml2's DOM: what the quick one reads must be what the DOM gives, and
// whatever it is not sure of it must leave to the DOM, faults included.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "soap/OPToSoapDomConvert.h"
#include "support/ServiceRegistries.h"
#include "support/SoapOutcome.h"

namespace {

using testsupport::FSoapOutcome;

// Fixture whose service registries exist once for the whole suite, so every interface lookup in
// the tests runs while they are alive.
class PlainEnvelope : public ::testing::Test {
 protected:
  // Built before the suite's first test and dropped after its last.
  static void SetUpTestSuite() { sRegistries = std::make_unique<testsupport::TServiceRegistries>(); }
  static void TearDownTestSuite() { sRegistries.reset(); }
  static inline std::unique_ptr<testsupport::TServiceRegistries> sRegistries;

  // The name must be one FFind knows: its result is dereferenced without a check.
  static const soap::TIntfEntry& FEntry(const char* pName) { return *soap::FInvRegistry().FFind(pName); }

  // The service's reading of pText agrees with the DOM's; returns whether
  // the quick reading took it.
  static bool FAgreesWithTheDom(const char* pInterface, const std::string& pText) {
    const soap::TIntfEntry& vEntry = FEntry(pInterface);
    // The DOM's reading is the reference; FSoapOutcome turns each reading into a string so the
    // readings can be compared as text.
    const std::string vDom = FSoapOutcome([&] { return soap::FReadGeneralSoapRequest(vEntry, pText); });
    // The service's own entry point must give the DOM's outcome whichever way it reads the text,
    // whether the quick reading takes it or declines it.
    EXPECT_EQ(FSoapOutcome([&] { return soap::FReadSoapRequest(vEntry, pText); }), vDom) << pText;
    // An empty optional means the quick reading declined the text; only a reading it did take is
    // held against the DOM's, and the caller checks the returned flag for whether it should have
    // declined.
    const std::optional<soap::TSoapRequest> vPlain = soap::FReadPlainSoapRequest(vEntry, pText);
    if (vPlain) {
      EXPECT_EQ(FSoapOutcome([&] { return *vPlain; }), vDom) << pText;
    }
    return vPlain.has_value();
  }

  // pExtra is pasted inside the Envelope start tag right after the k declaration, so it must begin
  // with a space; FEnvelope("<FNada/>") gives the three declarations, then
  // "><s:Body><FNada/></s:Body></s:Envelope>".
  static std::string FEnvelope(const std::string& pBody, const std::string& pExtra = "") {
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:k=\"urn:uClassChavePedido\"" +
           pExtra + "><s:Body>" + pBody + "</s:Body></s:Envelope>";
  }
};

// What clients send is read the quick way, and as the DOM reads it: the
// bench's requests of every operation, and PHP's SoapClient's and a
// .NET-style client's forms of a call.
TEST_F(PlainEnvelope, WhatClientsSendIsReadQuicklyAndAlike) {
  // The bench's saved requests, found from the source tree the build names.
  const std::filesystem::path vRequests = std::filesystem::path(VELMORA_SOURCE_DIR) / "bench" / "requests";
  int vFiles = 0;
  for (const auto& vFile : std::filesystem::directory_iterator(vRequests)) {
    // Every .xml file except Fault.xml must be taken by the quick reading.
    if (vFile.path().extension() != ".xml" || vFile.path().filename() == "Fault.xml") continue;
    // Read as bytes so line ends and any other bytes reach the readers unchanged, as the cases of
    // the next test show they matter.
    std::ifstream vIn(vFile.path(), std::ios::binary);
    std::stringstream vText;
    vText << vIn.rdbuf();
    EXPECT_TRUE(FAgreesWithTheDom("IVelmora", vText.str())) << vFile.path();
    ++vFiles;
  }
  // A floor on the count, so a missing or empty directory fails instead of passing with nothing
  // checked.
  EXPECT_GE(vFiles, 6);
  const char* const cClients[] = {
      // PHP's SoapClient, SOAP encoding.
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:ns1=\"urn:VelmoraIntf-IVelmora\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:ns2=\"urn:uClassChavePedido\" "
      "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
      "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body><ns1:FRetornaPedido>"
      "<pChavePedido xsi:type=\"ns2:TChavePedido\"><CodEmpresa xsi:type=\"xsd:string\">001</CodEmpresa>"
      "<CodPedido xsi:type=\"xsd:string\">00000101</CodPedido><TipoPedido xsi:type=\"xsd:string\">P</TipoPedido>"
      "</pChavePedido></ns1:FRetornaPedido></SOAP-ENV:Body></SOAP-ENV:Envelope>\n",
      // Indented, single quotes, a default namespace, a header entry.
      "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\r\n"
      "<soap:Envelope xmlns:soap='http://schemas.xmlsoap.org/soap/envelope/'\r\n"
      "    xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>\r\n"
      "  <soap:Header><Trace xmlns='urn:x' mustUnderstand='0'>1</Trace></soap:Header>\r\n"
      "  <soap:Body>\n    <FAtualizaStatusPedido xmlns='urn:VelmoraIntf-IVelmora'>\n"
      "      <pChavePedido>\n        <CodEmpresa>1</CodEmpresa>\n        <CodPedido>104</CodPedido>\n"
      "      </pChavePedido>\n    </FAtualizaStatusPedido >\n  </soap:Body>\n</soap:Envelope >\n",
      // References, as an encoder that shares values writes them.
      "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><FRetornaPedidoItem>"
      "<pChavePedido href=\"#id1\"/></FRetornaPedidoItem><multiRef id=\"id1\"><CodEmpresa href=\"#id2\"/>"
      "<CodPedido>7</CodPedido></multiRef><multiRef id=\"id2\">03</multiRef></e:Body></e:Envelope>",
  };
  // Each of these client forms must be taken by the quick reading and read as the DOM reads it.
  for (const char* vText : cClients) EXPECT_TRUE(FAgreesWithTheDom("IVelmora", vText)) << vText;
  // A type name no class answers to reads as the declared class.
  EXPECT_TRUE(FAgreesWithTheDom("IVelmora", FEnvelope("<FRetornaPedido><pChavePedido xsi:type=\"k:Other\">"
                                                      "<CodPedido>2</CodPedido></pChavePedido></FRetornaPedido>")));
  // An operation of a second interface, looked up under its own registry name.
  EXPECT_TRUE(FAgreesWithTheDom("IWSDLPublish",
                                FEnvelope("<GetXSDForTypeSystem><TypeSystem>urn:x</TypeSystem></GetXSDForTypeSystem>")));
}

// Texts the DOM reads differently from their bytes (references, CDATA,
// line ends, other encodings, attribute normalisation), texts it refuses,
// and requests it faults are all left to it: the service answers them as
// the DOM reads them.
TEST_F(PlainEnvelope, AnythingElseIsLeftToTheDom) {
  // A well-formed call; each case below changes one thing about it or about its envelope.
  const std::string cKey = "<FRetornaPedido><pChavePedido><CodEmpresa>1</CodEmpresa><CodPedido>2</CodPedido>"
                           "</pChavePedido></FRetornaPedido>";
  std::string vManyDeclarations;
  // One hundred distinct prefixes, p0 to p99, each bound to urn:p.
  for (int i = 0; i < 100; ++i) vManyDeclarations += " xmlns:p" + std::to_string(i) + "=\"urn:p\"";
  const struct {
    const char* vName;
    std::string vText;
  } cCases[] = {
      {"more declarations than a client writes", FEnvelope(cKey, vManyDeclarations)},
      {"a reference", FEnvelope("<FRetornaPedido><pChavePedido><CodPedido>&#50;</CodPedido></pChavePedido>"
                                "</FRetornaPedido>")},
      {"CDATA", FEnvelope("<FRetornaPedido><pChavePedido><CodPedido><![CDATA[2]]></CodPedido></pChavePedido>"
                          "</FRetornaPedido>")},
      {"a comment", FEnvelope("<!-- c -->" + cKey)},
      {"a processing instruction", FEnvelope("<?pi x?>" + cKey)},
      {"a document type", "<!DOCTYPE s:Envelope>" + FEnvelope(cKey)},
      {"a line end in a value", FEnvelope("<FRetornaPedido><pChavePedido><CodPedido>2\r\n</CodPedido>"
                                          "</pChavePedido></FRetornaPedido>")},
      {"a lone carriage return as the value",
       FEnvelope("<FRetornaPedido><pChavePedido><CodPedido>\r</CodPedido></pChavePedido></FRetornaPedido>")},
      {"a tab in an attribute", FEnvelope(cKey, " a=\"x\ty\"")},
      {"a greater-than sign in text",
       FEnvelope("<FRetornaPedido><pChavePedido><CodPedido>]]></CodPedido></pChavePedido></FRetornaPedido>")},
      {"8-bit text", FEnvelope("<FRetornaPedido><pChavePedido><CodPedido>S\xC3\xA3o</CodPedido></pChavePedido>"
                               "</FRetornaPedido>")},
      {"another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + FEnvelope(cKey)},
      {"version 1.1", "<?xml version=\"1.1\"?>" + FEnvelope(cKey)},
      {"a byte order mark", "\xEF\xBB\xBF" + FEnvelope(cKey)},
      {"space before the declaration", " <?xml version=\"1.0\"?>" + FEnvelope(cKey)},
      {"an undeclared prefix", FEnvelope("<p:FRetornaPedido/>")},
      {"an undeclared attribute prefix", FEnvelope(cKey, " q:a=\"1\"")},
      {"a duplicate attribute", FEnvelope(cKey, " a=\"1\" a=\"2\"")},
      {"one attribute under two prefixes", FEnvelope(cKey, " xmlns:p=\"urn:p\" xmlns:q=\"urn:p\" p:a=\"1\" q:a=\"2\"")},
      {"a prefix declared twice", FEnvelope(cKey, " xmlns:p=\"urn:p\" xmlns:p=\"urn:q\"")},
      {"an empty prefix declaration", FEnvelope(cKey, " xmlns:p=\"\"")},
      {"a namespace name that is no URI", FEnvelope(cKey, " xmlns:p=\"urn:a[b\"")},
      {"a default namespace that is no URI", FEnvelope(cKey, " xmlns=\"1:x\"")},
      {"the default namespace undeclared", FEnvelope(cKey, " xmlns=\"\"")},
      {"the xml prefix", FEnvelope(cKey, " xml:lang=\"pt\"")},
      {"attributes without space", FEnvelope("<FRetornaPedido a=\"1\"b=\"2\"/>")},
      {"a mismatched end tag", FEnvelope("<FRetornaPedido></FretornaPedido>")},
      {"an unclosed root", FEnvelope(cKey).substr(0, 60)},
      {"text after the root", FEnvelope(cKey) + "x"},
      {"a second root", FEnvelope(cKey) + "<a/>"},
      {"a name with two colons", FEnvelope("<a:b:c/>")},
      {"a control character", FEnvelope("<FRetornaPedido><pChavePedido><CodPedido>\x01</CodPedido></pChavePedido>"
                                        "</FRetornaPedido>")},
      {"markup read as a value",
       FEnvelope("<FRetornaPedido><pChavePedido><CodPedido><b>2</b></CodPedido></pChavePedido></FRetornaPedido>")},
      {"an empty text", ""},
      {"no envelope", "<Envelope/>"},
      {"an empty envelope", "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"></s:Envelope>"},
      {"no Body", "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Header/></s:Envelope>"},
      {"an empty Body", FEnvelope("")},
      {"an unknown operation", FEnvelope("<FNada/>")},
      {"a header to be understood",
       "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Header><h mustUnderstand=\"true\"/>"
       "</s:Header><s:Body>" + cKey + "</s:Body></s:Envelope>"},
      {"another encoding style", FEnvelope(cKey, " s:encodingStyle=\"urn:other\"")},
  };
  // Every case must be declined by the quick reading, while FAgreesWithTheDom still holds the
  // service's answer to the DOM's, faults included.
  for (const auto& vCase : cCases) {
    // Names the case in any failure message.
    SCOPED_TRACE(vCase.vName);
    EXPECT_FALSE(FAgreesWithTheDom("IVelmora", vCase.vText)) << "read the quick way";
  }
  // Two Bodies, for real.
  const std::string vTwo = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" + cKey +
                           "</s:Body><s:Body>" + cKey + "</s:Body></s:Envelope>";
  // Two Body elements are declined as well.
  EXPECT_FALSE(FAgreesWithTheDom("IVelmora", vTwo));
}

}  // namespace
