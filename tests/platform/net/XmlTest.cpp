/*
 * Fixes how the XML reader answers its callers. parse returns a document whose ok() and error()
 * tell how it went, select follows a slash-separated path that begins with the root's own name,
 * and the nodes it gives yield attributes, children and text just as written. A refused document
 * selects nothing, so a caller that skips ok() sees an empty list.
 */
#include <gtest/gtest.h>

#include "platform/net/Xml.h"

namespace furrow {
namespace {

std::vector<std::string> ids(const XmlNodeList& nodes) {
  std::vector<std::string> out;
  // A node without an id shows as "-" and so keeps its place in the list.
  for (const XmlNode& n : nodes) out.push_back(n.attribute("id").value_or("-"));
  return out;
}

TEST(Xml, APathSelectsOnlyDirectChildrenOfTheRootInDocumentOrder) {
  // Each id that must not turn up marks one wrong rule: 9 a search below the wrong parent, 8
  // matching without regard to case, 7 descending into a match.
  XmlDocument doc = XmlDocument::parse(R"(<?xml version="1.0"?>
    <games>
      <game id="2"/>
      <extra><game id="9"/><count id="9"/></extra>
      <count id="3"/>
      <Game id="8"/>
      <game id="1"><game id="7"/></game>
      <count/>
    </games>)");
  ASSERT_TRUE(doc.ok()) << doc.error();
  EXPECT_EQ(ids(doc.select("games/game")), (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(ids(doc.select("games/count")), (std::vector<std::string>{"3", "-"}));
  EXPECT_TRUE(doc.select("game").empty());
  EXPECT_TRUE(doc.select("games/game/none").empty());
}

TEST(Xml, ARootOtherThanTheFirstStepSelectsNothing) {
  XmlDocument doc = XmlDocument::parse("<list><games><game id=\"1\"/></games></list>");
  ASSERT_TRUE(doc.ok());
  EXPECT_TRUE(doc.select("games/game").empty());
  EXPECT_EQ(doc.select("list/games/game").size(), 1u);
}

TEST(Xml, ElementTextIsAllTheTextInsideItUntrimmed) {
  XmlDocument doc = XmlDocument::parse(
      "<g><Link>  http://a/b?x=1&amp;y=2 \n</Link><t>one<b>two</b><![CDATA[<three>]]></t>"
      "<blank> </blank><empty/></g>");
  ASSERT_TRUE(doc.ok()) << doc.error();
  XmlNode g = doc.select("g").at(0);
  EXPECT_EQ(g.child("Link").text(), "  http://a/b?x=1&y=2 \n");
  EXPECT_EQ(g.child("t").text(), "onetwo<three>");
  EXPECT_EQ(g.child("blank").text(), " ");
  EXPECT_EQ(g.child("empty").text(), "");
  EXPECT_FALSE(g.child("link")) << "names are case-sensitive";
  // A missing child is a false node that can still be asked for its text, so only the node itself
  // tells missing from empty.
  EXPECT_FALSE(g.child("missing"));
  EXPECT_EQ(g.child("missing").text(), "");
}

TEST(Xml, AttributesAreReadAsWritten) {
  XmlDocument doc = XmlDocument::parse(R"(<games><count id=" +007 " ID="1" empty=""/></games>)");
  XmlNode c = doc.select("games/count").at(0);
  EXPECT_EQ(c.attribute("id"), " +007 ");
  EXPECT_EQ(c.attribute("ID"), "1");
  EXPECT_EQ(c.attribute("empty"), "");
  EXPECT_EQ(c.attribute("Id"), std::nullopt);
}

TEST(Xml, MalformedTextIsAnErrorWithItsPlace) {
  for (const char* text : {"<games><count id='1'></games>", "", "not xml", "<games><game id='1></game></games>"}) {
    XmlDocument doc = XmlDocument::parse(text);
    EXPECT_FALSE(doc.ok()) << text;
    EXPECT_TRUE(doc.select("games/game").empty());
  }
  XmlDocument doc = XmlDocument::parse("<games>\n  <count id='1'>\n</games>");
  EXPECT_NE(doc.error().find("line 3"), std::string::npos) << doc.error();
}

TEST(Xml, NodesOutliveTheirDocumentObject) {
  XmlNodeList games;
  {
    // The document dies at the end of this block, so the nodes must keep alive the storage they
    // read from.
    XmlDocument doc = XmlDocument::parse("<games><game id=\"5\"><promoText>Hay</promoText></game></games>");
    games = doc.select("games/game");
  }
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].attribute("id"), "5");
  EXPECT_EQ(games[0].child("promoText").text(), "Hay");
}

// What a hostile file can put in the text: nothing outside the document is read
// or expanded, and no depth of nesting runs the reader out of stack.
TEST(Xml, ADocumentWithADtdIsRefusedWithItsPlace) {
  for (const char* text : {
           "<!DOCTYPE g [<!ENTITY d \"Dairy\">]><g><t>&d;</t></g>",
           "<?xml version=\"1.0\"?>\n<!DOCTYPE g [<!ENTITY f SYSTEM \"file:///etc/passwd\">]><g><t>&f;</t></g>",
           "<!DOCTYPE g SYSTEM \"http://127.0.0.1:1/g.dtd\"><g/>",
       }) {
    SCOPED_TRACE(text);
    XmlDocument doc = XmlDocument::parse(text);
    EXPECT_FALSE(doc.ok());
    EXPECT_NE(doc.error().find("a document type declaration (<!DOCTYPE ...>) is not accepted"), std::string::npos)
        << doc.error();
    EXPECT_TRUE(doc.select("g").empty());
  }
  EXPECT_EQ(XmlDocument::parse("<?xml version=\"1.0\"?>\n<!DOCTYPE g><g/>").error().substr(0, 16), "line 2, column 1");
}

TEST(Xml, CharacterReferencesReadAndDeepNestingIsReadWhole) {
  XmlDocument doc = XmlDocument::parse("<g><t>&#65;&lt;&amp;</t></g>");
  ASSERT_TRUE(doc.ok()) << doc.error();
  EXPECT_EQ(doc.select("g").at(0).child("t").text(), "A<&");
  std::string open, close;
  // The comma makes both appends the loop's body. With a million levels, one recursive call per
  // element would run out of stack, whether in parsing, in gathering the text or in freeing the
  // tree.
  for (int i = 0; i < 1000000; ++i) open += "<a>", close += "</a>";
  doc = XmlDocument::parse("<g><t>x" + open + "deep" + close + "y</t></g>");
  ASSERT_TRUE(doc.ok()) << doc.error();
  EXPECT_EQ(doc.select("g").at(0).child("t").text(), "xdeepy");
}

}  // namespace
}  // namespace furrow
