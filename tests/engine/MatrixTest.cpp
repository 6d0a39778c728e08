// Matrix maths: transforms, combination order, inverse, rectangles and quads.
#include <gtest/gtest.h>

#include <memory>

#include "engine/EngineRef.h"
#include "engine/IPD_Matrix.h"

namespace {

using MatrixPtr = EngineRef<IPD_Matrix>;

MatrixPtr NewMatrix(float a, float b, float c, float d, float e, float f)
{
    return MatrixPtr(PDSDK_NewMatrix(a, b, c, d, e, f));
}

MatrixPtr Identity()
{
    return NewMatrix(1, 0, 0, 1, 0, 0);
}

PointF Transformed(const IPD_Matrix& m, PointF p)
{
    m.TransformPoint(p);
    return p;
}

void ExpectPoint(PointF actual, float x, float y)
{
    EXPECT_NEAR(actual.x, x, 1e-4f);
    EXPECT_NEAR(actual.y, y, 1e-4f);
}

TEST(MatrixTest, TransformsPointWithAllSixValues)
{
    auto m = NewMatrix(2, 3, 4, 5, 6, 7);
    // x' = a·x + c·y + e, y' = b·x + d·y + f
    ExpectPoint(Transformed(*m, {1, 10}), 2 + 40 + 6, 3 + 50 + 7);
}

struct QuarterTurn {
    float a, b, c, d;
    PointF expected;  // where (1, 0) goes
};

class MatrixRotationTest : public ::testing::TestWithParam<QuarterTurn> {};

TEST_P(MatrixRotationTest, TurnsAndTurnsBack)
{
    const QuarterTurn turn = GetParam();
    auto m = NewMatrix(turn.a, turn.b, turn.c, turn.d, 0, 0);
    ExpectPoint(Transformed(*m, {1, 0}), turn.expected.x, turn.expected.y);

    auto back = Identity();
    ASSERT_EQ(back->SetReverse(m.get()), 0);
    ExpectPoint(Transformed(*back, turn.expected), 1, 0);
}

INSTANTIATE_TEST_SUITE_P(QuarterTurns, MatrixRotationTest,
                         ::testing::Values(QuarterTurn{0, 1, -1, 0, {0, 1}}, QuarterTurn{-1, 0, 0, -1, {-1, 0}},
                                           QuarterTurn{0, -1, 1, 0, {0, -1}}, QuarterTurn{1, 0, 0, 1, {1, 0}}));

TEST(MatrixTest, ScaleThenTranslateAppliesScaleFirst)
{
    auto m = Identity();
    m->Scale(2, 3);
    m->Translate(10, 20);
    ExpectPoint(Transformed(*m, {1, 1}), 12, 23);
}

TEST(MatrixTest, ConcatAppliesTheOtherMatrixAfter)
{
    auto m = NewMatrix(1, 0, 0, 1, 5, 0);  // move right by 5
    auto turn = NewMatrix(0, 1, -1, 0, 0, 0);  // then a quarter turn
    m->Concat(turn.get());
    ExpectPoint(Transformed(*m, {1, 0}), 0, 6);
    m->Concat(nullptr);
    ExpectPoint(Transformed(*m, {1, 0}), 0, 6);
}

TEST(MatrixTest, PageToPreviewMappingOfScaleFlipTranslate)
{
    // Page height h = 800 points shown at s = 0.5: (x, y) → (x·s, (h − y)·s).
    const float s = 0.5f, h = 800;
    auto m = Identity();
    m->Scale(s, -s);
    m->Translate(0, h * s);
    ExpectPoint(Transformed(*m, {100, 700}), 50, 50);
    ExpectPoint(Transformed(*m, {0, 0}), 0, 400);
}

TEST(MatrixTest, ReverseOfSingularMatrixFailsAndLeavesMatrixAlone)
{
    auto singular = NewMatrix(1, 2, 2, 4, 0, 0);
    auto m = NewMatrix(3, 0, 0, 3, 1, 1);
    EXPECT_NE(m->SetReverse(singular.get()), 0);
    EXPECT_NE(m->SetReverse(nullptr), 0);
    ExpectPoint(Transformed(*m, {1, 1}), 4, 4);
}

TEST(MatrixTest, ReverseUndoesGeneralTransform)
{
    auto m = NewMatrix(1.5f, 0.25f, -0.5f, 2, 30, -12);
    auto back = Identity();
    ASSERT_EQ(back->SetReverse(m.get()), 0);
    ExpectPoint(Transformed(*back, Transformed(*m, {17, -4})), 17, -4);
}

TEST(MatrixTest, TransformRectGivesBoundingBoxOfTurnedCorners)
{
    auto turn = NewMatrix(0, 1, -1, 0, 0, 0);
    FloatRect r{10, 20, 30, 60};  // left, bottom, right, top
    turn->TransformRect(r);
    EXPECT_EQ(r, (FloatRect{-60, 10, -20, 30}));

    // A y-flipping page-to-view matrix still yields bottom ≤ top.
    auto flip = NewMatrix(1, 0, 0, -1, 0, 100);
    FloatRect page{0, 0, 50, 40};
    flip->TransformRect(page);
    EXPECT_EQ(page, (FloatRect{0, 60, 50, 100}));
}

TEST(MatrixTest, TransformQuadKeepsCornerOrder)
{
    auto m = NewMatrix(2, 0, 0, 2, 1, 1);
    float quad[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    m->TransformQuad(quad);
    const float expected[8] = {1, 1, 3, 1, 3, 3, 1, 3};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(quad[i], expected[i]) << i;
}

TEST(MatrixTest, MatchRectMapsSourceCornersOntoDestination)
{
    auto m = Identity();
    const FloatRect source{10, 10, 20, 30};
    const FloatRect destination{100, 200, 140, 240};
    ASSERT_EQ(m->MatchRect(destination, source), 0);
    ExpectPoint(Transformed(*m, {10, 10}), 100, 200);
    ExpectPoint(Transformed(*m, {20, 30}), 140, 240);
    ExpectPoint(Transformed(*m, {15, 20}), 120, 220);
}

TEST(MatrixTest, MatchRectRefusesEmptySource)
{
    auto m = NewMatrix(1, 0, 0, 1, 7, 7);
    EXPECT_NE(m->MatchRect({0, 0, 10, 10}, {5, 5, 5, 9}), 0);
    ExpectPoint(Transformed(*m, {0, 0}), 7, 7);
}

TEST(MatrixTest, SetAndGetRoundTrip)
{
    auto m = Identity();
    m->Set(1, 2, 3, 4, 5, 6);
    float v[6];
    m->Get(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(v[i], static_cast<float>(i + 1));
    m->Get(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);  // null outs are allowed
}

}  // namespace
