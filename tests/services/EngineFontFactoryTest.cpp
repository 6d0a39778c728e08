// The font list's engine fonts made through a real engine document.
#include <gtest/gtest.h>

#include <memory>

#include "services/FontEngineFactory.h"
#include "services/SystemFontList.h"
#include "engine/PDSDK.h"

namespace {

class EngineFontFactoryTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!PDF_IsSDKLoaded()) {
            ASSERT_EQ(0, PDF_LoadSDK(nullptr));
        }
    }
    void SetUp() override
    {
        m_document.reset(PDSDK_NewDocument());
        ASSERT_TRUE(m_document);
        ASSERT_EQ(0, m_document->CreateNew(612, 792, 1));
    }
    struct Release {
        void operator()(IPD_Document* document) const { PDSDK_ReleaseDocument(document); }
    };
    std::unique_ptr<IPD_Document, Release> m_document;
};

TEST_F(EngineFontFactoryTest, ListEntriesBecomeFontsOfTheDocument)
{
    const std::unique_ptr<CSystemFontList> list = CSystemFontList::CreateFromSystem();
    ASSERT_TRUE(list);
    CEngineFontFactory factory(m_document.get());

    IPD_Font* helveticaBold = list->CreateEngineFont(factory, 5);
    ASSERT_NE(nullptr, helveticaBold);
    EXPECT_EQ(1, helveticaBold->IsBold());
    EXPECT_NEAR(722, helveticaBold->GetCharWidth('A'), 1);

    const int serif = list->FindByName("Liberation Serif");
    ASSERT_GE(serif, 0);
    IPD_Font* font = list->CreateEngineFont(factory, serif);
    ASSERT_NE(nullptr, font);
    EXPECT_STREQ("Liberation Serif", font->GetFamilyName());
    EXPECT_EQ(font, list->CreateEngineFont(factory, serif));

    // A Chinese entry gives a face that shows Chinese.
    const int chinese = list->FindByCharset(134);
    ASSERT_GE(chinese, 0);
    IPD_Font* cjk = list->CreateEngineFont(factory, chinese);
    ASSERT_NE(nullptr, cjk);
    EXPECT_EQ(1, cjk->HasGlyph(0x4E2D));

    CEngineFontFactory none(nullptr);
    EXPECT_EQ(nullptr, list->CreateEngineFont(none, serif));
}

}  // namespace
