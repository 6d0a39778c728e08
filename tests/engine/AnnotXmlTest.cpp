// Annotations through XML, as the clipboard carries them: every kind exported, written out,
// parsed and rebuilt into another document is the same annotation, put on a page as the same
// object the page's list hands out; XML from another program that is hostile is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/EngineRef.h"
#include "engine/PageDictionary.h"
#include "tests/engine/OrganizerTestSupport.h"

namespace orvend::test {
namespace {

using XmlPtr = EngineRef<IPD_XmlElement>;

// Gives an empty pointer when the parser refuses the text, which is what the refusal tests look
// for.
XmlPtr Parse(const std::string& text)
{
    return XmlPtr(PDSDK_ParseXmlFromBuf(text.data(), static_cast<int>(text.size())));
}

std::string Text(IPD_XmlElement* element)
{
    // The first call, without a buffer, asks for the size, and the second one fills a string of
    // that length.
    std::string text(static_cast<size_t>(element->OutputToBuffer(nullptr, -1)), '\0');
    element->OutputToBuffer(text.data(), static_cast<int>(text.size()));
    return text;
}

// What a test compares of an annotation.
struct Snapshot {
    // Colours and line endings start at -1, so that "not set" stays apart from 0, which is black
    // for a colour. Getters that find nothing leave these values alone.
    int kind = 0, flags = 0, color = -1, interior = -1, width = 0, style = 0, start = -1, end = -1, strokes = 0;
    float opacity = 0;
    FloatRect rect;
    std::vector<PointF> points;
    std::string author, subject, name, contents, modified, created, icon, uri, launch;
    int hasDestination = 0;
    PD_Destination destination;
    // The rectangle is left out because the appearance made for a copy may change it; the test
    // compares it with a tolerance. The destination counts only when there is one, and then by
    // page and kind, as its values may be NaN, which never equals itself. Opacity is compared
    // exactly, which works for 0.5.
    bool operator==(const Snapshot& o) const
    {
        return kind == o.kind && flags == o.flags && color == o.color && interior == o.interior && width == o.width &&
            style == o.style && start == o.start && end == o.end && strokes == o.strokes && opacity == o.opacity &&
            points == o.points && author == o.author && subject == o.subject && name == o.name &&
            contents == o.contents && modified == o.modified && created == o.created && icon == o.icon &&
            uri == o.uri && launch == o.launch && hasDestination == o.hasDestination &&
            (!hasDestination ||
             (destination.pageIndex == o.destination.pageIndex && destination.kind == o.destination.kind));
    }
};

// Texts are copied into strings, so a snapshot stays as it was when its annotation changes later.
Snapshot Take(IPD_Annot* a)
{
    Snapshot s;
    s.kind = a->GetSubtype();
    s.flags = a->GetFlags();
    a->GetColor(&s.color);
    a->GetInteriorColor(&s.interior);
    s.width = a->GetBorderWidth();
    s.style = a->GetBorderStyle();
    a->GetLineEndings(&s.start, &s.end);
    s.strokes = a->CountStrokes();
    s.opacity = a->GetOpacity();
    s.rect = a->GetRect();
    s.points.resize(static_cast<size_t>(a->CountPoints()));
    a->GetPoints(s.points.data(), static_cast<int>(s.points.size()));
    s.author = a->GetAuthor();
    s.subject = a->GetSubject();
    s.name = a->GetName();
    s.contents = a->GetContents();
    s.modified = a->GetDate(0);
    s.created = a->GetDate(1);
    s.icon = a->GetIconName();
    s.uri = a->GetURI();
    s.launch = a->GetLaunchPath();
    s.hasDestination = a->GetGoToDestination(&s.destination);
    return s;
}

// The source has two pages and the target one, so a link to the second source page has nowhere to
// go in the target. Copies belong to the target document and can go on its page alone.
class AnnotXmlTest : public EngineDocumentTest {
protected:
    void SetUp() override
    {
        EngineDocumentTest::SetUp();
        m_source = LoadMarkedDocument(PathIn("source.pdf"), 2, 300);
        m_target = LoadMarkedDocument(PathIn("target.pdf"), 1, 400);
        ASSERT_TRUE(m_source && m_target);
        m_sourcePage.reset(m_source->GetPage(0));
        m_targetPage.reset(m_target->GetPage(0));
    }
    void TearDown() override
    {
        m_sourcePage.reset();
        m_targetPage.reset();
    }

    // The annotation copied the clipboard's way: exported, written as text, parsed, rebuilt in
    // the target document and put on its page.
    IPD_Annot* CopyToTarget(IPD_Annot* annot)
    {
        // The annotation is wrapped in a root element, as on the clipboard, so after parsing it is
        // the first child and not the document element. The checks are EXPECTs, because ASSERT
        // cannot be used in a function that returns a value.
        XmlPtr root(PDSDK_NewXmlElement("", "Annots"));
        IPD_XmlElement* element = annot->ExportXml();
        EXPECT_TRUE(element);
        if (!element)
            return nullptr;
        // Attributes that say nothing about the annotation itself have to be tolerated when it is
        // rebuilt.
        element->SetAttrInt("PageIndex", 0);  // what the program adds beside
        element->SetAttrFloat("PageHeight", 100);
        EXPECT_EQ(0, root->AppendChild(element));
        // Going through text means that the copy can hold nothing but what was really written out.
        XmlPtr parsed = Parse(Text(root.get()));
        EXPECT_TRUE(parsed);
        // The rebuilt annotation belongs to the target document but is on no page until AddAnnot.
        IPD_Annot* copy = PDSDK_NewAnnotFromXML(parsed->GetChild(0), m_target.get());
        EXPECT_TRUE(copy);
        if (copy) {
            EXPECT_EQ(PD_OK, m_targetPage->GetAnnotList()->AddAnnot(copy));
        }
        return copy;
    }

    // The element of a square with the given extra attribute text and children.
    static std::string SquareXml(const std::string& extra = "", const std::string& children = "")
    {
        return "<Annot Subtype=\"Square\" Rect=\"10 10 50 50\" " + extra + ">" + children + "</Annot>";
    }
    // Null means that either the parser or the rebuilding refused; the caller cannot tell which.
    // The element is released on return, so the annotation must not depend on it. It is on no page
    // yet.
    IPD_Annot* Rebuild(const std::string& xml)
    {
        XmlPtr element = Parse(xml);
        return element ? PDSDK_NewAnnotFromXML(element.get(), m_target.get()) : nullptr;
    }

    DocumentPtr m_source, m_target;
    PagePtr m_sourcePage, m_targetPage;
};

TEST_F(AnnotXmlTest, EveryKindComesBackTheSame)
{
    IPD_AnnotList* list = m_sourcePage->GetAnnotList();
    const std::vector<PointF> corners{{40, 20}, {80, 60}};
    const std::vector<PointF> quad{{40, 60}, {120, 60}, {40, 45}, {120, 45}};
    const std::vector<PointF> path{{40, 10}, {60, 80}, {90, 15}};
    const struct {
        int kind;
        std::vector<PointF> points;
    } cases[] = {{PD_ANNOT_TEXT, corners},      {PD_ANNOT_LINK, corners},
                 {PD_ANNOT_FREE_TEXT, corners}, {PD_ANNOT_LINE, {{40, 10}, {90, 70}}},
                 {PD_ANNOT_SQUARE, corners},    {PD_ANNOT_CIRCLE, corners},
                 {PD_ANNOT_POLYGON, path},      {PD_ANNOT_POLYLINE, path},
                 {PD_ANNOT_INK, path},          {PD_ANNOT_HIGHLIGHT, quad},
                 {PD_ANNOT_UNDERLINE, quad},    {PD_ANNOT_SQUIGGLY, quad},
                 {PD_ANNOT_STRIKE_OUT, quad},   {PD_ANNOT_CARET, corners},
                 {PD_ANNOT_POPUP, corners}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        IPD_Annot* annot = list->CreateAnnot(c.kind);
        ASSERT_TRUE(annot);
        annot->SetColor(0x00336699);
        annot->SetBorderWidth(3);
        annot->SetOpacity(0.5f);
        annot->SetFlags(PD_ANNOT_FLAG_PRINT | PD_ANNOT_FLAG_NO_ROTATE);
        // These texts have to be escaped in XML. The line break in the contents matters too: a
        // bare one in an attribute would be read back as a space.
        annot->SetAuthor("Zoë <&> \"quoted\"");
        annot->SetSubject("subject");
        annot->SetName("0f8fad5b-d9cb-469f-a165-70867728950e");
        annot->SetContents("line one\nline two – ünïcode", 0);
        // The zone offsets, one of them with half an hour, have to come back as written, not
        // converted to another zone.
        annot->SetDate("D:20240705093000+02'00'", 0);
        annot->SetDate("D:20240105093000-03'30'", 1);
        // The special properties are set on a few kinds. For the others the snapshots hold the
        // getters' defaults, which must also agree between original and copy.
        if (c.kind == PD_ANNOT_SQUARE || c.kind == PD_ANNOT_POLYGON)
            annot->SetInteriorColor(0x0000FF00);
        if (c.kind == PD_ANNOT_SQUARE)
            annot->SetBorderStyle(PD_BORDER_DASHED);
        if (c.kind == PD_ANNOT_LINE || c.kind == PD_ANNOT_POLYLINE)
            annot->SetLineEndings(PD_LINE_END_CIRCLE, PD_LINE_END_CLOSED_ARROW);
        if (c.kind == PD_ANNOT_TEXT)
            annot->SetIconName("Help");
        annot->SetPoints(c.points.data(), static_cast<int>(c.points.size()), 0);
        // With a second stroke, the copy must keep the strokes apart and not join their points
        // into one.
        if (c.kind == PD_ANNOT_INK) {
            const PointF more[] = {{100, 10}, {110, 20}};
            annot->AddStroke(more, 2);
        }
        if (c.kind == PD_ANNOT_LINK)
            annot->SetLaunchPath("/home/ü/notes.pdf");
        // Taken after the last setter. The source gets no call to make its appearance, while
        // AddAnnot makes one for the copy, so the rectangles may differ a little.
        const Snapshot before = Take(annot);

        IPD_Annot* copy = CopyToTarget(annot);
        ASSERT_TRUE(copy);
        // AddAnnot puts the annotation at the end of the list, and the list hands out the very
        // object that was rebuilt.
        EXPECT_EQ(copy, m_targetPage->GetAnnotList()->GetAnnot(m_targetPage->GetAnnotList()->Count() - 1));
        Snapshot after = Take(copy);
        // The rectangle follows the appearance made for the copy; everything else is equal.
        EXPECT_NEAR(before.rect.left, after.rect.left, 4);
        EXPECT_NEAR(before.rect.top, after.rect.top, 4);
        EXPECT_TRUE(before == after);
    }
    // Saved, the target holds them all, and qpdf accepts the file.
    m_targetPage.reset();
    DocumentPtr reloaded = SaveCheckAndReload(m_target.get(), PathIn("pasted.pdf"));
    PagePtr page(reloaded->GetPage(0));
    // One copy for each of the cases, all pasted on the same page.
    EXPECT_EQ(15, page->GetAnnotList()->Count());
}

TEST_F(AnnotXmlTest, LinkActionsTravelAndAGoToOutsideTheTargetIsDropped)
{
    IPD_AnnotList* list = m_sourcePage->GetAnnotList();
    IPD_Annot* web = list->CreateAnnot(PD_ANNOT_LINK);
    web->SetRect(FloatRect{10, 10, 50, 50});
    // The & in the address has to be escaped on the way out and restored on the way in.
    web->SetURI("https://example.org/a?b=c&d=e");
    web->SetHighlightMode(PD_HIGHLIGHT_OUTLINE);
    IPD_Annot* jump = list->CreateAnnot(PD_ANNOT_LINK);
    jump->SetRect(FloatRect{60, 10, 90, 50});
    PD_Destination place;
    place.pageIndex = 1;  // the source has two pages, the target one
    place.values[0] = 10;
    // NaN stands for a destination value that is left open. It has to survive as text, and is
    // checked with isnan because comparing it for equality would fail.
    place.values[1] = NAN;
    jump->SetGoToDestination(place);
    IPD_Annot* home = list->CreateAnnot(PD_ANNOT_LINK);
    home->SetRect(FloatRect{60, 10, 90, 50});
    place.pageIndex = 0;
    home->SetGoToDestination(place);

    IPD_Annot* webCopy = CopyToTarget(web);
    EXPECT_STREQ("https://example.org/a?b=c&d=e", webCopy->GetURI());
    EXPECT_EQ(PD_HIGHLIGHT_OUTLINE, webCopy->GetHighlightMode());
    PD_Destination read;
    // The link itself is still rebuilt and put on the page; it just has no destination, since the
    // target has no page 1. The next check shows that a link to page 0 keeps its own.
    EXPECT_EQ(0, CopyToTarget(jump)->GetGoToDestination(&read));
    ASSERT_EQ(1, CopyToTarget(home)->GetGoToDestination(&read));
    EXPECT_EQ(0, read.pageIndex);
    EXPECT_FLOAT_EQ(10, read.values[0]);
    EXPECT_TRUE(std::isnan(read.values[1]));
}

TEST_F(AnnotXmlTest, ANoteAndItsPopupAreLinkedAgainAfterThePaste)
{
    IPD_AnnotList* list = m_sourcePage->GetAnnotList();
    IPD_Annot* note = list->CreateAnnot(PD_ANNOT_TEXT);
    IPD_Annot* popup = list->CreateAnnot(PD_ANNOT_POPUP);
    popup->SetRect(FloatRect{100, 20, 250, 90});
    note->SetPopup(popup);
    // Note and popup are exported as two separate elements, and neither carries the link between
    // them.
    IPD_Annot* noteCopy = CopyToTarget(note);
    IPD_Annot* popupCopy = CopyToTarget(note->GetPopup());
    ASSERT_TRUE(noteCopy && popupCopy);
    EXPECT_EQ(PD_ANNOT_POPUP, popupCopy->GetSubtype());
    EXPECT_EQ(nullptr, noteCopy->GetPopup());  // the paste links them, as the program does
    ASSERT_EQ(PD_OK, noteCopy->SetPopup(popupCopy));
    EXPECT_EQ(popupCopy, noteCopy->GetPopup());
    // Exact, unlike the tolerance used for the other kinds: a popup gets no appearance that could
    // change its rectangle.
    EXPECT_EQ((FloatRect{100, 20, 250, 90}), popupCopy->GetRect());
}

TEST_F(AnnotXmlTest, ARebuiltAnnotationGoesOnOnePageOfItsOwnDocumentOnce)
{
    IPD_Annot* square = Rebuild(SquareXml("C=\"1 0 0\" BorderWidth=\"2\""));
    ASSERT_TRUE(square);
    EXPECT_EQ(PD_ANNOT_SQUARE, square->GetSubtype());
    EXPECT_EQ(0, m_targetPage->GetAnnotList()->Count());  // on no page yet
    // The refusals leave the annotation as it was, so it can still go on the right page
    // afterwards.
    EXPECT_EQ(PD_ERROR, m_sourcePage->GetAnnotList()->AddAnnot(square));  // another document
    EXPECT_EQ(PD_ERROR, m_targetPage->GetAnnotList()->AddAnnot(nullptr));
    ASSERT_EQ(PD_OK, m_targetPage->GetAnnotList()->AddAnnot(square));
    EXPECT_EQ(PD_ERROR, m_targetPage->GetAnnotList()->AddAnnot(square));  // on the page already
    EXPECT_EQ(square, m_targetPage->GetAnnotList()->GetAnnot(0));
    // Its appearance was made when it went on the page: it is drawn.
    m_targetPage.reset();
    EngineRef<IPD_DIBitmap> bitmap = RenderPageWithAnnots(m_target.get(), 0);
    // The page is 100 high and rows count from the top, so row 89 covers page y 10 to 11, the
    // lowest part of the square that starts at y 10.
    EXPECT_EQ(0xFFFF0000u, PixelAt(*bitmap, 30, 100 - 11));  // the red bottom edge
}

// Many rebuilt annotations go on the page in one batch: one reload of the page for all of them
// (one reload each made a paste of thousands quadratic), in their order, each drawn; one that
// cannot go on the page is told and leaves the others be.
TEST_F(AnnotXmlTest, ABatchOfAnnotationsGoesOnThePageWithOneReload)
{
    std::vector<IPD_Annot*> annots;
    // Square i covers x from i to i + 40, so neighbours overlap but for one unit at the ends. The
    // last one reaches from 299 to 339.
    for (int i = 0; i < 300; ++i)
        annots.push_back(Rebuild("<Annot Subtype=\"Square\" C=\"1 0 0\" Rect=\"" + std::to_string(i) + " 10 " +
                                 std::to_string(i + 40) + " 50\"/>"));
    // Added before the batch, so it ends up at index 0, and its second appearance in the batch has
    // to fail.
    IPD_Annot* placed = annots[5];
    ASSERT_EQ(PD_OK, m_targetPage->GetAnnotList()->AddAnnot(placed));  // on the page already
    annots.push_back(nullptr);
    annots.push_back(annots[7]);  // twice in the batch
    // Filled with 99, so that an entry the call forgets to write fails the check below.
    std::vector<int> results(annots.size(), 99);
    const uint64_t reloads = orvend::engine::PageReloadCount();
    // Of 302 entries three fail: number 5, which is on the page already, the null, and the second
    // mention of number 7. That leaves 299.
    EXPECT_EQ(299, m_targetPage->GetAnnotList()->AddAnnots(annots.data(), int(annots.size()), results.data()));
    // The counter keeps running across calls, so the difference is what counts.
    EXPECT_EQ(1u, orvend::engine::PageReloadCount() - reloads);
    for (size_t i = 0; i < annots.size(); ++i)
        EXPECT_EQ(i == 5 || i >= 300 ? PD_ERROR : PD_OK, results[i]) << i;
    IPD_AnnotList* list = m_targetPage->GetAnnotList();
    ASSERT_EQ(300, list->Count());
    // The order is the square placed before, then the batch without it: annots[0] moves to index
    // 1, annots[4] to 5, and from annots[6] on index and number agree.
    EXPECT_EQ(placed, list->GetAnnot(0));
    EXPECT_EQ(annots[0], list->GetAnnot(1));
    EXPECT_EQ(annots[299], list->GetAnnot(299));
    m_targetPage.reset();
    EngineRef<IPD_DIBitmap> bitmap = RenderPageWithAnnots(m_target.get(), 0);
    // The square before the last ends at x 338, so this column belongs to the last one, and a red
    // pixel proves that it was drawn too.
    EXPECT_EQ(0xFFFF0000u, PixelAt(*bitmap, 338, 100 - 11));  // the last square's red bottom edge alone
}

TEST_F(AnnotXmlTest, HostileOrForeignElementsAreRefused)
{
    // 300,000 points, or 1.2 million characters, in one stroke: well-formed numbers that are
    // refused for their amount.
    const std::string hugeNumbers = [] {
        std::string points;
        for (int i = 0; i < 300000; ++i)
            points += "1 2 ";
        return points;
    }();
    // The groups run from wrong element names and kinds, through missing attributes, numbers that
    // are not finite, too large, miscounted or followed by other characters, to children that do
    // not belong there. A refusal gives null for the whole element; nothing is repaired or left
    // out. The index in the failure message finds the entry here.
    const std::vector<std::string> refused = {
        "<Other Subtype=\"Square\" Rect=\"0 0 1 1\"/>",
        "<x:Annot xmlns:x=\"urn:x\" Subtype=\"Square\" Rect=\"0 0 1 1\"/>",
        "<Annot Subtype=\"Widget\" Rect=\"0 0 1 1\"/>",  // kinds the engine does not make
        "<Annot Subtype=\"Stamp\" Rect=\"0 0 1 1\"/>",
        "<Annot Rect=\"0 0 1 1\"/>",
        "<Annot Subtype=\"Square\"/>",
        SquareXml("Rect=\"0 0 nan 1\""),
        "<Annot Subtype=\"Square\" Rect=\"0 0 1e30 1\"/>",
        "<Annot Subtype=\"Square\" Rect=\"0 0 1\"/>",
        SquareXml("CA=\"inf\""),
        SquareXml("F=\"4x\""),
        SquareXml("C=\"1 0\""),
        SquareXml("BorderStyle=\"Cloudy\""),
        SquareXml("Dash=\"3 -1\""),
        SquareXml("Name=\"../../etc/passwd\""),
        SquareXml("Contents=\"" + std::string(2 << 20, 'a') + "\""),
        SquareXml("", "<Stroke Points=\"0 0 1 1\"/>"),  // only inks have strokes
        SquareXml("", "<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"file:///etc/passwd\"/>"),
        "<Annot Subtype=\"Ink\" Rect=\"0 0 1 1\"><Stroke Points=\"0 0 1 1\"><Stroke Points=\"0 0\"/></Stroke></Annot>",
        "<Annot Subtype=\"Ink\" Rect=\"0 0 1 1\"><Stroke Points=\"0 0 1\"/></Annot>",
        "<Annot Subtype=\"Ink\" Rect=\"0 0 1 1\"><Stroke Points=\"" + hugeNumbers + "\"/></Annot>",
        "<Annot Subtype=\"Highlight\" Rect=\"0 0 1 1\" QuadPoints=\"0 0 1 1 0 0\"/>",
        "<Annot Subtype=\"Line\" Rect=\"0 0 1 1\" L=\"0 0 1 1 2 2\"/>",
        "<Annot Subtype=\"Link\" Rect=\"0 0 1 1\" Dest=\"null 1 0 0 0 0\"/>",
    };
    for (size_t i = 0; i < refused.size(); ++i)
        EXPECT_EQ(nullptr, Rebuild(refused[i])) << i;
    EXPECT_EQ(nullptr, PDSDK_NewAnnotFromXML(nullptr, m_target.get()));
    XmlPtr good = Parse(SquareXml());
    EXPECT_EQ(nullptr, PDSDK_NewAnnotFromXML(good.get(), nullptr));
    // The same element is accepted once it has a document, so the line above failed for the
    // missing document alone. The result goes on no page, and the count stays 0.
    EXPECT_TRUE(PDSDK_NewAnnotFromXML(good.get(), m_target.get()));
    EXPECT_EQ(0, m_targetPage->GetAnnotList()->Count());
}

TEST_F(AnnotXmlTest, DocumentTypesEntitiesDeepNestingAndHugeTextAreRefusedByTheParser)
{
    // Fully expanded this would be 10 * 10 * 3 = 300 characters, far too few to hit a size limit,
    // so it is the document type that gets it refused.
    const std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
                               "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
                               "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>"
                               "<Annots><Annot Subtype=\"FreeText\" Rect=\"0 0 9 9\" Contents=\"&lol3;\"/></Annots>";
    // Here the entity names a file outside the text. Refusing the declaration means that the file
    // is not opened.
    const std::string external = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                 "<Annots><Annot Subtype=\"FreeText\" Rect=\"0 0 9 9\" Contents=\"&x;\"/></Annots>";
    // Well-formed and without a document type: 600 elements inside each other, refused for the
    // depth alone.
    std::string deep;
    for (int i = 0; i < 600; ++i)
        deep += "<a>";
    for (int i = 0; i < 600; ++i)
        deep += "</a>";
    // 65 MiB of spaces, 68,157,440 characters in one text, again well-formed and refused for the
    // size.
    std::string huge = "<Annots>" + std::string(65u << 20, ' ') + "</Annots>";
    EXPECT_EQ(nullptr, Parse(laughs));
    EXPECT_EQ(nullptr, Parse(external));
    EXPECT_EQ(nullptr, Parse(deep));
    EXPECT_EQ(nullptr, Parse(huge));
    // Without a document type the same text is read: it is the declaration that is refused.
    EXPECT_TRUE(Parse("<Annots><Annot Subtype=\"FreeText\" Rect=\"0 0 9 9\" Contents=\"a\"/></Annots>"));
}

}  // namespace
}  // namespace orvend::test
