/*
 * Checks the XML element tree from both ends: trees are built through calls or parsed from bytes,
 * written out, and parsed again, so the writer and the parser test each other. ParseXml and Output
 * wrap the raw buffer calls, and XmlPtr holds the root while children are plain pointers into its
 * tree. Two parameterised suites use the same path: one feeds a single document in several
 * encodings and expects the same tree, the other feeds broken input and expects no tree.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/EngineRef.h"
#include "engine/IPD_XmlElement.h"

namespace {

using XmlPtr = EngineRef<IPD_XmlElement>;

// The length travels beside the pointer, so input with zero bytes in it (UTF-16, trailing zeros)
// reaches the parser whole.
XmlPtr ParseXml(const std::string& bytes)
{
    return XmlPtr(PDSDK_ParseXmlFromBuf(bytes.data(), static_cast<int>(bytes.size())));
}

std::string Output(IPD_XmlElement* element)
{
    // A null buffer with length -1 asks only for the size. That size counts no terminating zero,
    // or the exact string comparisons below would fail on an extra character.
    const int size = element->OutputToBuffer(nullptr, -1);
    EXPECT_GT(size, 0);
    std::string text(static_cast<size_t>(size), '\0');
    EXPECT_EQ(size, element->OutputToBuffer(text.data(), size));
    return text;
}

// Little-endian UTF-16 bytes of an ASCII/BMP text, optionally with a byte-order mark.
std::string Utf16Le(const std::u16string& text, bool bom)
{
    // The low byte of each unit goes first: U+4E2D becomes 2D 4E, and "<" becomes 3C 00.
    std::string bytes = bom ? std::string("\xff\xfe", 2) : std::string();
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::string Utf16Be(const std::u16string& text)
{
    // The mark is always written here, and the high byte goes first: U+4E2D becomes 4E 2D.
    std::string bytes("\xfe\xff", 2);
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}

TEST(XmlElement, BuiltTreeSerialisesAndParsesBack)
{
    XmlPtr root(PDSDK_NewXmlElement("", "Annots"));
    ASSERT_TRUE(root);
    // A null namespace and an empty one both mean no prefix. The child is a plain pointer because
    // the root owns it once AppendChild has returned 0.
    IPD_XmlElement* child = PDSDK_NewXmlElement(nullptr, "Square");
    child->SetAttrInt("PageIndex", 3);
    child->SetAttrFloat("PageWidth", 595.5f);
    child->SetAttrFloat("PageHeight", 0.1f);
    // The value mixes characters that must be escaped inside an attribute with the three UTF-8
    // bytes of U+4E2D, which must come back unchanged.
    child->SetAttrString("Contents", "a < b & \"c\" \xe4\xb8\xad");
    ASSERT_EQ(0, root->AppendChild(child));
    ASSERT_EQ(0, root->AppendChild(PDSDK_NewXmlElement("", "Popup")));

    const std::string text = Output(root.get());
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
    XmlPtr back = ParseXml(text);
    ASSERT_TRUE(back);
    EXPECT_STREQ("Annots", back->GetTag());
    ASSERT_EQ(2, back->CountChildren());
    IPD_XmlElement* square = back->GetChild(0);
    EXPECT_STREQ("Square", square->GetTag());
    EXPECT_EQ(3, square->GetAttrInt("PageIndex"));
    EXPECT_FLOAT_EQ(595.5f, square->GetAttrFloat("PageWidth"));
    EXPECT_EQ(0.1f, square->GetAttrFloat("PageHeight"));  // exact: shortest round-trip text
    EXPECT_STREQ("a < b & \"c\" \xe4\xb8\xad", square->GetAttrString("Contents"));
    EXPECT_STREQ("Popup", back->GetChild(1)->GetTag());
    // With two children the valid indexes are 0 and 1; one past the end and a negative index give
    // null.
    EXPECT_EQ(nullptr, back->GetChild(2));
    EXPECT_EQ(nullptr, back->GetChild(-1));
    // Writing the parsed tree again gives identical bytes, so attribute order and number texts
    // survive a round trip.
    EXPECT_EQ(text, Output(back.get()));
}

TEST(XmlElement, NamespacePrefixIsWrittenAndReadBack)
{
    XmlPtr root(PDSDK_NewXmlElement("Watermark", "Watermark"));
    root->SetAttrString("Text", "Draft");
    const std::string text = Output(root.get());
    // An element without children closes itself. The prefix is written without a namespace
    // declaration, and the parser has to accept it undeclared.
    EXPECT_EQ("<Watermark:Watermark Text=\"Draft\"/>", text);
    XmlPtr back = ParseXml(text);
    ASSERT_TRUE(back);
    EXPECT_STREQ("Watermark", back->GetTag());
    EXPECT_STREQ("Watermark", back->GetNamespace());
}

TEST(XmlElement, AbsentOrNonNumericAttributesReadAsEmptyOrZero)
{
    // Numbers are read from the front of the text and the rest is ignored: "12px" gives 12 and "x"
    // gives 0. A leading space and a plus sign are allowed, and -7.25 read as an integer is cut
    // towards zero to -7.
    XmlPtr root = ParseXml("<R a=\"12px\" b=\"x\" c=\" -7.25\" d=\"+4\"/>");
    ASSERT_TRUE(root);
    // A missing attribute reads as an empty string, not null, so only HasAttr tells absent from
    // empty.
    EXPECT_STREQ("", root->GetAttrString("missing"));
    EXPECT_EQ(0, root->GetAttrInt("missing"));
    EXPECT_EQ(0.0f, root->GetAttrFloat("missing"));
    EXPECT_EQ(0, root->HasAttr("missing"));
    EXPECT_EQ(12, root->GetAttrInt("a"));
    EXPECT_EQ(0, root->GetAttrInt("b"));
    EXPECT_EQ(-7.25f, root->GetAttrFloat("c"));
    EXPECT_EQ(-7, root->GetAttrInt("c"));
    EXPECT_EQ(4, root->GetAttrInt("d"));
}

TEST(XmlElement, SettingAnAttributeAgainReplacesItInPlace)
{
    XmlPtr root(PDSDK_NewXmlElement("", "R"));
    root->SetAttrInt("first", 1);
    root->SetAttrInt("second", 2);
    // The string setter replaces a value the integer setter stored, and "first" keeps its place
    // ahead of "second".
    root->SetAttrString("first", "one");
    EXPECT_EQ("<R first=\"one\" second=\"2\"/>", Output(root.get()));
}

TEST(XmlElement, FindChildMatchesTheExactTag)
{
    XmlPtr root = ParseXml("<lang><Other/><OrvendPDF><Strings><s id=\"7\" text=\"Hi\"/></Strings>"
                        "</OrvendPDF></lang>");
    ASSERT_TRUE(root);
    IPD_XmlElement* section = root->FindChild("OrvendPDF");
    ASSERT_TRUE(section);
    IPD_XmlElement* strings = section->FindChild("Strings");
    ASSERT_TRUE(strings);
    EXPECT_STREQ("Hi", strings->GetChild(0)->GetAttrString("text"));
    // Tags are compared with their letter case, and a null tag matches nothing.
    EXPECT_EQ(nullptr, root->FindChild("orvendpdf"));
    EXPECT_EQ(nullptr, root->FindChild(nullptr));
}

TEST(XmlElement, AppendChildRefusesCyclesAndSecondParents)
{
    XmlPtr root(PDSDK_NewXmlElement("", "A"));
    IPD_XmlElement* child = PDSDK_NewXmlElement("", "B");
    ASSERT_EQ(0, root->AppendChild(child));
    XmlPtr other(PDSDK_NewXmlElement("", "C"));
    // A non-zero result is a refusal. One parent per element is what lets a parent own its
    // children, so each refused call must leave both trees as they were.
    EXPECT_NE(0, other->AppendChild(child));  // already has a parent
    EXPECT_NE(0, child->AppendChild(root.get()));  // would make a cycle
    EXPECT_NE(0, root->AppendChild(root.get()));
    EXPECT_NE(0, root->AppendChild(nullptr));
    child->Release();  // owned by its parent: nothing happens
    EXPECT_EQ(1, root->CountChildren());
    EXPECT_STREQ("B", root->GetChild(0)->GetTag());
}

TEST(XmlElement, OutputToBufferRefusesATooSmallBuffer)
{
    XmlPtr root(PDSDK_NewXmlElement("", "Root"));
    const int size = root->OutputToBuffer(nullptr, -1);
    std::string buffer(static_cast<size_t>(size), 'x');
    // One byte too few gives -1 with nothing written: the fill of "x" is still intact afterwards.
    EXPECT_EQ(-1, root->OutputToBuffer(buffer.data(), size - 1));
    EXPECT_EQ(std::string(static_cast<size_t>(size), 'x'), buffer);
}

// The name becomes part of the generated test's name, so it must stay unique once its spaces are
// underscores.
struct EncodedInput {
    const char* name;
    std::string bytes;
};

class XmlEncodings : public testing::TestWithParam<EncodedInput> {};

TEST_P(XmlEncodings, ParsesTheSameTree)
{
    XmlPtr root = ParseXml(GetParam().bytes);
    ASSERT_TRUE(root) << GetParam().name;
    EXPECT_STREQ("Strings", root->GetTag());
    ASSERT_EQ(1, root->CountChildren());
    EXPECT_STREQ("\xe4\xb8\xad\xe6\x96\x87", root->GetChild(0)->GetAttrString("text"));
}

// Both constants spell one document in two encodings; change them together, since every input is
// checked against the same tag and text.
const std::u16string kUtf16Text = u"<Strings><s id=\"1\" text=\"\u4e2d\u6587\"/></Strings>";
const std::string kUtf8Text = "<Strings><s id=\"1\" text=\"\xe4\xb8\xad\xe6\x96\x87\"/></Strings>";

// Zeros after the end of the document are accepted, three bytes in UTF-8 or one whole unit in
// UTF-16. A zero inside an element is malformed, as the other suite checks.
INSTANTIATE_TEST_SUITE_P(
    Inputs, XmlEncodings,
    testing::Values(EncodedInput{"utf8", kUtf8Text}, EncodedInput{"utf8 bom", "\xef\xbb\xbf" + kUtf8Text},
                    EncodedInput{"utf8 declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + kUtf8Text},
                    EncodedInput{"utf8 clipboard zero", kUtf8Text + std::string(3, '\0')},
                    EncodedInput{"utf16le bom", Utf16Le(kUtf16Text, true)},
                    EncodedInput{"utf16le no bom", Utf16Le(kUtf16Text, false)},
                    EncodedInput{"utf16le bom zero", Utf16Le(kUtf16Text, true) + std::string(2, '\0')},
                    EncodedInput{"utf16be bom", Utf16Be(kUtf16Text)}),
    [](const testing::TestParamInfo<EncodedInput>& info) {
        // GoogleTest takes only letters, digits and underscores in such a name: "utf8 bom" becomes
        // "utf8_bom".
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

class XmlMalformed : public testing::TestWithParam<std::string> {};

TEST_P(XmlMalformed, GivesNoTree)
{
    EXPECT_EQ(nullptr, ParseXml(GetParam()));
}

// Among these are a second root element, a byte-order mark followed by half a UTF-16 unit, and a
// zero inside an element. The last needs its explicit length of 8, or the string would end after
// "<a>".
INSTANTIATE_TEST_SUITE_P(Inputs, XmlMalformed,
                         testing::Values(std::string(), std::string(4, '\0'), "just text", "<a><b></a>",
                                         "<a x=\"1></a>", "<a></a><b/>", "\xff\xfe<", std::string("<a>\0</a>", 8)));

TEST(XmlElement, NullOrEmptyArgumentsGiveNothing)
{
    EXPECT_EQ(nullptr, PDSDK_ParseXmlFromBuf(nullptr, 10));
    EXPECT_EQ(nullptr, PDSDK_ParseXmlFromBuf("<a/>", 0));
    EXPECT_EQ(nullptr, PDSDK_ParseXmlFromBuf("<a/>", -4));
    EXPECT_EQ(nullptr, PDSDK_NewXmlElement("", ""));
    EXPECT_EQ(nullptr, PDSDK_NewXmlElement("", nullptr));
}

TEST(XmlElement, DeepNestingIsRefusedAndModerateNestingAccepted)
{
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<e>";
        for (int i = 0; i < depth; ++i)
            text += "</e>";
        return text;
    };
    // A recursive walk of 200000 levels could exhaust the stack, so the parser must answer with
    // null instead. The limit itself is not fixed here, only that it lies between 100 and 200000.
    EXPECT_EQ(nullptr, ParseXml(nested(200000)));
    XmlPtr moderate = ParseXml(nested(100));
    ASSERT_TRUE(moderate);
    // The count starts at 1 for the root and grows by one for each only child, so the innermost
    // element, which has none, ends the walk at 100.
    int depth = 1;
    for (IPD_XmlElement* e = moderate.get(); e->CountChildren() == 1; e = e->GetChild(0))
        ++depth;
    EXPECT_EQ(100, depth);
}

}  // namespace
