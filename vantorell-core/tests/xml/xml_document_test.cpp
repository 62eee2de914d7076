/*
 * Tests Document::parse, which builds a flat array of nodes in document order. Each node carries
 * its kind, names, text, parent and sibling links, and the byte range of its markup in the source.
 * Attributes keep both a normalised value and the range of the raw value, which slice turns back
 * into the exact source bytes. The later tests cover refusals, each an error string with a place
 * or a reason, and large, deep documents that must still read.
 */
#include "svg/xml/xml_document.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vantorell::xml {
namespace {

// Ranges are half-open byte offsets: start is included and end is not.
std::string_view slice(std::string_view text, SourceRange range) {
    return text.substr(range.start, range.end - range.start);
}

// Records a failed parse as a non-fatal test failure with the reader's message before taking the
// value.
Document parse_ok(std::string_view text) {
    auto doc = Document::parse(text);
    EXPECT_TRUE(doc.ok()) << doc.error();
    return std::move(doc).value();
}

TEST(XmlDocument, ElementRangesCoverWholeMarkup) {
    const std::string text =
        R"(<?xml version="1.0"?>)"
        "\n<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"a\"><rect id=\"r\"/></g>"
        "<circle id='c' r=\"2\"></circle></svg>\n";
    const Document doc = parse_ok(text);
    // An element's range runs from the < of its start tag to the end of its end tag, or of its
    // self-closing tag, so its children lie inside it.
    EXPECT_EQ(slice(text, doc.node(doc.find_by_id("a")).range), R"(<g id="a"><rect id="r"/></g>)");
    EXPECT_EQ(slice(text, doc.node(doc.find_by_id("r")).range), R"(<rect id="r"/>)");
    EXPECT_EQ(slice(text, doc.node(doc.find_by_id("c")).range), R"(<circle id='c' r="2"></circle>)");
    const NodeId svg = doc.root_element();
    EXPECT_EQ(doc.node(svg).local_name, "svg");
    EXPECT_EQ(doc.node(svg).namespace_uri, SVG_NAMESPACE);
    // The document node sits above the root element, and its subtree ends at size(), so every node
    // belongs to it.
    EXPECT_EQ(doc.node(svg).parent, doc.root());
    EXPECT_EQ(doc.subtree_end(doc.root()), doc.size());
}

TEST(XmlDocument, AttributesInSourceOrderWithRawValueRanges) {
    const std::string text =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>"
        "<use b = \"1 &amp; 2\"\n xlink:href='#x' a=\"&#65;&quot;>\" xmlns:q='urn:q' "
        "q:z='&lt;'/></svg>";
    const Document doc = parse_ok(text);
    const NodeId use = doc.node(doc.root_element()).first_child;
    const auto& atts = doc.node(use).attributes;
    // The xmlns:q declaration is not listed as an attribute, leaving four of the five written on
    // use.
    ASSERT_EQ(atts.size(), 4u);
    EXPECT_EQ(atts[0].local_name, "b");
    EXPECT_EQ(atts[0].namespace_uri, "");
    EXPECT_EQ(atts[0].value, "1 & 2");
    // value holds the decoded text, while value_range still covers the reference as written.
    EXPECT_EQ(slice(text, atts[0].value_range), "1 &amp; 2");
    EXPECT_EQ(atts[1].local_name, "href");
    EXPECT_EQ(atts[1].namespace_uri, XLINK_NAMESPACE);
    EXPECT_EQ(slice(text, atts[1].value_range), "#x");
    EXPECT_EQ(atts[2].value, "A\">");
    EXPECT_EQ(slice(text, atts[2].value_range), "&#65;&quot;>");
    EXPECT_EQ(atts[3].namespace_uri, "urn:q");
    EXPECT_EQ(atts[3].local_name, "z");
    EXPECT_EQ(atts[3].value, "<");

    // attribute matches on namespace and local name together, so the xlink href is not found under
    // no namespace; attribute_value looks only in no namespace.
    ASSERT_NE(doc.attribute(use, XLINK_NAMESPACE, "href"), nullptr);
    EXPECT_EQ(doc.attribute(use, "", "href"), nullptr);
    EXPECT_EQ(doc.attribute_value(use, "href"), std::nullopt);
    EXPECT_EQ(doc.attribute_value(use, "b"), "1 & 2");
}

TEST(XmlDocument, AttributeRangesWithQuotesAndSpacingInsideTheTag) {
    const std::string text = "<a b='x\"y' c=\"p'q\"\n\td\n=\n'1' xmlns:z='urn:z' e=''\n/>";
    const Document doc = parse_ok(text);
    const auto& atts = doc.node(doc.root_element()).attributes;
    ASSERT_EQ(atts.size(), 4u);
    // The range leaves out the quotes whichever kind delimits the value, an empty value gives an
    // empty range, and spacing or line breaks around = do not shift it.
    const std::string_view raw[] = {"x\"y", "p'q", "1", ""};
    for (std::size_t i = 0; i < atts.size(); ++i) {
        EXPECT_EQ(slice(text, atts[i].value_range), raw[i]) << i;
        EXPECT_EQ(atts[i].value, raw[i]) << i;
    }
    EXPECT_EQ(atts[3].local_name, "e");
}

TEST(XmlDocument, RangesCountTheByteOrderMarkAndIgnoreTheDeclaredEncoding) {
    const std::string text = "\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><a v='\xC3\xA9'/>";
    const Document doc = parse_ok(text);
    const Node& a = doc.node(doc.root_element());
    // Offsets count the three bytes of the byte order mark, and C3 A9 comes through unchanged
    // although ISO-8859-1 is declared.
    EXPECT_EQ(slice(text, a.range), "<a v='\xC3\xA9'/>");
    EXPECT_EQ(a.attributes.at(0).value, "\xC3\xA9");
}

TEST(XmlDocument, AttributeValuesAreNormalised) {
    const std::string text = "<a v=\"x\ty\nz\"/>";
    const Document doc = parse_ok(text);
    // A tab and a newline in an attribute value each become a space.
    EXPECT_EQ(doc.attribute_value(doc.root_element(), "v"), "x y z");
}

TEST(XmlDocument, DefaultNamespaceAppliesToElementsOnly) {
    const std::string text = "<svg xmlns='http://www.w3.org/2000/svg' fill='x'><p:g xmlns:p='urn:p'/></svg>";
    const Document doc = parse_ok(text);
    const Node& svg = doc.node(doc.root_element());
    // The unprefixed fill has no namespace even though a default namespace is in scope.
    EXPECT_EQ(svg.attributes.at(0).namespace_uri, "");
    EXPECT_EQ(svg.attributes.at(0).local_name, "fill");
    const Node& g = doc.node(svg.first_child);
    EXPECT_EQ(g.namespace_uri, "urn:p");
    EXPECT_EQ(g.local_name, "g");
}

TEST(XmlDocument, TextRunsMergeCharactersReferencesAndCdata) {
    const std::string text = "<t>a &amp; b<![CDATA[<c>]]>\r\nd<i/>tail</t>";
    const Document doc = parse_ok(text);
    const auto kids = doc.children(doc.root_element());
    // Character data, a reference and a CDATA section merge into one text node. The CR LF pair
    // becomes one LF in text, while the range keeps both bytes. The child element splits that node
    // from the tail.
    ASSERT_EQ(kids.size(), 3u);
    const Node& first = doc.node(kids[0]);
    EXPECT_EQ(first.kind, NodeKind::Text);
    EXPECT_EQ(first.text, "a & b<c>\nd");
    EXPECT_EQ(slice(text, first.range), "a &amp; b<![CDATA[<c>]]>\r\nd");
    EXPECT_EQ(doc.node(kids[1]).kind, NodeKind::Element);
    EXPECT_EQ(slice(text, doc.node(kids[2]).range), "tail");
}

TEST(XmlDocument, CommentsAndProcessingInstructionsHaveRanges) {
    const std::string text =
        "<!DOCTYPE svg [<!-- in the dtd --><!ENTITY e 'x'>]><!--head--><r><?pi data?> &e; "
        "<!--in--></r><!--tail-->";
    const Document doc = parse_ok(text);
    const auto top = doc.children(doc.root());
    // The DOCTYPE and the comment inside it make no nodes, so the document node holds just the two
    // outer comments and the root.
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(doc.node(top[0]).kind, NodeKind::Comment);
    EXPECT_EQ(slice(text, doc.node(top[0]).range), "<!--head-->");
    EXPECT_EQ(doc.node(top[2]).text, "tail");
    const auto kids = doc.children(top[1]);
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(doc.node(kids[0]).kind, NodeKind::ProcessingInstruction);
    EXPECT_EQ(doc.node(kids[0]).local_name, "pi");
    EXPECT_EQ(slice(text, doc.node(kids[0]).range), "<?pi data?>");
    // A reference in content expands into the surrounding text node, whose range still spans the
    // reference as written.
    EXPECT_EQ(doc.node(kids[1]).text, " x ");
    EXPECT_EQ(slice(text, doc.node(kids[1]).range), " &e; ");
    EXPECT_EQ(slice(text, doc.node(kids[2]).range), "<!--in-->");
}

TEST(XmlDocument, InternalEntitiesExpandInAttributesAndText) {
    const std::string text =
        "<!DOCTYPE svg [<!ENTITY red '#ff0000'>]><svg><path id='p' fill='&red;'/></svg>";
    const Document doc = parse_ok(text);
    const NodeId path = doc.find_by_id("p");
    ASSERT_NE(path, NO_NODE);
    EXPECT_EQ(doc.attribute_value(path, "fill"), "#ff0000");
    // Index 1, because id is the first attribute written.
    EXPECT_EQ(slice(text, doc.node(path).attributes[1].value_range), "&red;");
}

TEST(XmlDocument, ElementsWrittenByAnEntityAreKept) {
    const std::string text = "<!DOCTYPE r [<!ENTITY g '<g id=\"in\"/>'>]><r>&g;</r>";
    const Document doc = parse_ok(text);
    const NodeId g = doc.find_by_id("in");
    ASSERT_NE(g, NO_NODE);
    EXPECT_EQ(doc.node(g).local_name, "g");
    // An element written by an entity is a real node, whose parent is the element where the
    // reference appears.
    EXPECT_EQ(doc.node(g).parent, doc.root_element());
}

TEST(XmlDocument, ExternalEntitiesAreNeverLoaded) {
    const std::string text =
        "<!DOCTYPE r SYSTEM \"/etc/passwd\" [<!ENTITY ext SYSTEM \"/etc/hostname\">]>"
        "<r>&ext;</r>";
    const Document doc = parse_ok(text);
    // The external entity expands to nothing, so the root has no child at all, not even a text
    // node.
    EXPECT_EQ(doc.node(doc.root_element()).first_child, NO_NODE);
}

TEST(XmlDocument, DtdAttributeDefaultsAreNotAttributes) {
    const std::string text = "<!DOCTYPE r [<!ATTLIST r fill CDATA '#fff'>]><r id='x'/>";
    const Document doc = parse_ok(text);
    // Only the written id is listed; the DTD default for fill adds no attribute.
    EXPECT_EQ(doc.node(doc.root_element()).attributes.size(), 1u);
}

TEST(XmlDocument, MalformedInputIsDescribedWithItsPlace) {
    struct Case {
        std::string_view text;
        std::string_view message;
    };
    // Each message gives a line and a column counted from 1. For a duplicate attribute it is
    // column 10, where the second x starts.
    const Case cases[] = {
        {"", "no element found at line 1, column 1"},
        {"<a>\n  <b></a>", "mismatched tag at line 2, column 8"},
        {"<a x='1' x='2'/>", "duplicate attribute at line 1, column 10"},
        {"<a>&nope;</a>", "undefined entity at line 1, column 4"},
        {"<a/><b/>", "junk after document element at line 1, column 5"},
        {"<p:a/>", "unbound prefix at line 1, column 1"},
    };
    for (const Case& c : cases) {
        const auto doc = Document::parse(c.text);
        ASSERT_FALSE(doc.ok()) << c.text;
        EXPECT_EQ(doc.error(), c.message) << c.text;
    }
}

TEST(XmlDocument, EntityAmplificationIsRefused) {
    std::string text = "<!DOCTYPE r [<!ENTITY a0 'aaaaaaaaaa'>";
    // Ten levels, each holding ten references to the level below, would expand a9 to 10 × 10^9 =
    // 10^10 bytes from a few hundred; the reader refuses this as amplification instead of
    // expanding it.
    for (int i = 1; i < 10; ++i) {
        text += "<!ENTITY a" + std::to_string(i) + " '";
        for (int j = 0; j < 10; ++j) text += "&a" + std::to_string(i - 1) + ";";
        text += "'>";
    }
    text += "]><r>&a9;</r>";
    const auto doc = Document::parse(text);
    ASSERT_FALSE(doc.ok());
    EXPECT_NE(doc.error().find("amplification"), std::string::npos) << doc.error();
}

// Entities a0 (100 bytes) to a4, each ten times the one before, then `body` in the root.
std::string tenfold_entities(const std::string& body) {
    std::string text = "<!DOCTYPE r [<!ENTITY a0 '" + std::string(100, 'a') + "'>";
    for (int i = 1; i <= 4; ++i) {
        text += "<!ENTITY a" + std::to_string(i) + " '";
        for (int j = 0; j < 10; ++j) text += "&a" + std::to_string(i - 1) + ";";
        text += "'>";
    }
    return text + "]><r>" + body + "</r>";
}

TEST(XmlDocument, ExpansionsPastOneMebibyteAreRefusedWithTheReadersMessage) {
    // About 2 MB from some 400 bytes: within expat's default threshold, past ours.
    const auto blown = Document::parse(tenfold_entities("&a4;&a4;"));
    ASSERT_FALSE(blown.ok());
    EXPECT_TRUE(blown.error().starts_with(
        "limit on input amplification factor (from DTD and entities) breached"))
        << blown.error();
    // Half a megabyte from the same entities still reads.
    const auto kept = Document::parse(tenfold_entities("&a3;&a3;&a3;&a3;&a3;"));
    ASSERT_TRUE(kept.ok()) << kept.error();
    // Five uses of a3, at 100,000 bytes each, make 500,000. root_element() + 1 is the single text
    // node under r, because nodes are numbered in document order.
    EXPECT_EQ(kept->node(kept->root_element() + 1).text.size(), 500000u);
}

TEST(XmlDocument, TheEntitiesOfDrawingProgramsStillRead) {
    // As vector editors write them: namespace names and styles used in attributes, in a
    // drawing of some size.
    std::string text =
        "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
        "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" [\n"
        "<!ENTITY ns_svg \"http://www.w3.org/2000/svg\">\n"
        "<!ENTITY ns_xlink \"http://www.w3.org/1999/xlink\">\n"
        "<!ENTITY st0 \"fill:#ff0000;stroke:#000000;stroke-width:2\">\n]>\n"
        "<svg xmlns=\"&ns_svg;\" xmlns:xlink=\"&ns_xlink;\" width=\"360\" height=\"360\">";
    // Many short expansions spread through a large document must still read, unlike the tenfold
    // chains above.
    for (int i = 0; i < 20000; ++i) text += "<path style=\"&st0;\" d=\"M0 0L10 10\"/>";
    text += "</svg>";
    const auto doc = Document::parse(text);
    ASSERT_TRUE(doc.ok()) << doc.error();
    // The default namespace declared through an entity still applies to the root.
    EXPECT_EQ(doc->node(doc->root_element()).namespace_uri, SVG_NAMESPACE);
}

// A chain of entities, each referring to the one before, used in content or in an attribute.
std::string entity_chain(int length, bool in_attribute) {
    std::string text = "<!DOCTYPE r [<!ENTITY e0 'x'>";
    for (int i = 1; i < length; ++i) {
        // Each e_i holds only a reference to e_(i-1), so the last reference expands through length
        // - 1 levels down to a single x.
        text += "<!ENTITY e" + std::to_string(i) + " '&e" + std::to_string(i - 1) + ";'>";
    }
    const std::string last = "&e" + std::to_string(length - 1) + ";";
    return text + "]>" + (in_attribute ? "<r a='" + last + "'/>" : "<r>" + last + "</r>");
}

TEST(XmlDocument, DeeplyNestedEntitiesAreRefusedBeforeTheyOverflow) {
    for (const bool in_attribute : {false, true}) {
        // 1001 entities make 1000 that refer to others, which is accepted; 200000 make far more
        // and are refused. Both hold in content and in an attribute.
        const auto shallow = Document::parse(entity_chain(1001, in_attribute));
        ASSERT_TRUE(shallow.ok()) << shallow.error();
        const NodeId r = shallow->root_element();
        EXPECT_EQ(in_attribute ? shallow->node(r).attributes.at(0).value : shallow->node(r + 1).text, "x");

        const auto deep = Document::parse(entity_chain(200000, in_attribute));
        ASSERT_FALSE(deep.ok());
        EXPECT_TRUE(deep.error().starts_with("more than 1000 entities refer to other entities at line 1"))
            << deep.error();
    }
    // Character references are no entity references.
    std::string text = "<!DOCTYPE r [";
    // Each value holds character references only, so none of the 2000 entities counts toward the
    // limit on entities that refer to others.
    for (int i = 0; i < 2000; ++i) text += "<!ENTITY c" + std::to_string(i) + " '&#38;#38;'>";
    EXPECT_TRUE(Document::parse(text + "]><r>&c1999;</r>").ok());
}

TEST(XmlDocument, DeepNestingDoesNotOverflow) {
    constexpr int depth = 100000;
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<g>";
    text += "<x id='deep'/>";
    for (int i = 0; i < depth; ++i) text += "</g>";
    const Document doc = parse_ok(text);
    // 100000 nested groups must read. The nodes are the document node, the groups and x, hence
    // depth + 2, and x starts after three bytes for each <g>.
    EXPECT_EQ(doc.size(), depth + 2u);
    const NodeId deep = doc.find_by_id("deep");
    ASSERT_NE(deep, NO_NODE);
    EXPECT_EQ(doc.subtree_end(doc.root_element()), doc.size());
    EXPECT_EQ(doc.node(deep).range.start, 3u * depth);
}

TEST(XmlDocument, LargeDocumentsHaveNoNodeLimit) {
    constexpr int count = 200000;
    std::string text = "<r>";
    for (int i = 0; i < count; ++i) text += "<a v='1'/>x";
    text += "</r>";
    const Document doc = parse_ok(text);
    // Each of the 200000 repeats adds an element and a text node, on top of the document node and
    // r.
    EXPECT_EQ(doc.size(), 2u + 2u * count);
    const Node& last = doc.node(doc.node(doc.root_element()).last_child);
    EXPECT_EQ(last.kind, NodeKind::Text);
    // The last text x ends just before the four bytes of </r>.
    EXPECT_EQ(last.range.end, text.size() - 4);
}

TEST(XmlDocument, ChildrenAndSubtreesFollowDocumentOrder) {
    const std::string text = "<r><a><b/>t</a><c/></r>";
    const Document doc = parse_ok(text);
    const NodeId r = doc.root_element();
    const auto kids = doc.children(r);
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(doc.node(kids[0]).local_name, "a");
    // subtree_end of a is the index just after its last descendant, which is c. b and the text t
    // take the two ids after a, so each node's parent has a lower id.
    EXPECT_EQ(doc.subtree_end(kids[0]), kids[1]);
    EXPECT_EQ(doc.node(kids[0]).last_child, kids[0] + 2);
    EXPECT_EQ(doc.node(kids[0]).next_sibling, kids[1]);
    for (NodeId i = 1; i < doc.size(); ++i) EXPECT_LT(doc.node(i).parent, i);
}

TEST(XmlDocument, FindByIdMatchesExactUnprefixedIds) {
    const std::string text =
        "<r xmlns:q='urn:q'><a q:id='x'/><b id='x y'/><c id='x'/><d id='x'/></r>";
    const Document doc = parse_ok(text);
    // Of c and d, which both have id x, the first in document order wins. The prefixed q:id and
    // the value 'x y' do not match x, but the whole value 'x y' matches itself.
    EXPECT_EQ(doc.node(doc.find_by_id("x")).local_name, "c");
    EXPECT_EQ(doc.find_by_id("y"), NO_NODE);
    EXPECT_EQ(doc.node(doc.find_by_id("x y")).local_name, "b");
}

}  // namespace
}  // namespace vantorell::xml
