// The status panel: digit rows of the scores, graze and bullet counts, the
// life and bomb icons with their pieces, the opening fades, the rain gauge,
// the point pool, the rain time and the caption.
#include <memory>

#include "tests/game/stg/hud_draws.h"

namespace stg_test {
namespace {

// A digit or separator of a row: its key and the centre x.
struct Glyph {
    // The vertex buffer name, which tells one digit from another where the texture is the same for
    // all ten.
    std::string key;
    double x;
};

// Keeps the quads in the order they were drawn, not from left to right. Score rows are drawn from
// the units upwards, so the expected list for 1234 begins with the 4 at the right end. The texture
// test leaves out other quads at the same height.
std::vector<Glyph> glyphsAt(const std::vector<SeenQuad>& quads, double y)
{
    std::vector<Glyph> glyphs;
    for (const SeenQuad& quad : quads) {
        if (std::abs(quad.y - y) < 1e-3 &&
            (quad.texture == "NORMAL_NUMBER" || quad.texture == "NORMAL_SIGN"))
            glyphs.push_back({quad.vertexBuffer, quad.x});
    }
    return glyphs;
}

// Compares glyph by glyph, so the drawing order counts as well as the place. The size check has to
// be fatal because the loop indexes both lists; it leaves just this helper, and the calling test
// goes on.
void expectGlyphs(const std::vector<Glyph>& seen, const std::vector<Glyph>& expected)
{
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].key, expected[i].key) << "glyph " << i;
        EXPECT_NEAR(seen[i].x, expected[i].x, 1e-3) << "glyph " << i;
    }
}

std::string digit(int d)
{
    return "NORMAL_NUMBER_VB_" + std::to_string(d);
}

// Sign 1 separates thousands; sign 0 is the point in the rain time and sign 2 the slash of the
// piece counts.
const std::string SEPARATOR = "NORMAL_SIGN_VB_1";

class StatusPanelTest : public HudDrawTest {
protected:
    void SetUp() override
    {
        HudDrawTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it is asked for
        // here before a game is started on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        startGameQuietly();
    }

    // One call yields the number rows, the icons and the piece counts together, which is why the
    // tests pick out their part by height, texture or buffer name.
    std::vector<SeenQuad> scores()
    {
        return quadsOf([this] { scene->drawScores(); });
    }
};

// Digits step 12 to the left from 616. After three digits the separator sits 9.5 further left and
// the next digit 7.5 beyond it, so each group starts 41 from the last: 616, 575, 534 for 1234567.
// A separator appears only when another digit follows, as 999 shows, and 0 still draws one digit.
TEST_F(StatusPanelTest, ScoreDigitRowsRightAlignedWithThousandsSeparators)
{
    struct Case {
        std::uint64_t score;
        std::vector<Glyph> glyphs;
    };
    const std::vector<Case> cases = {
        {0, {{digit(0), 616}}},
        {999, {{digit(9), 616}, {digit(9), 604}, {digit(9), 592}}},
        {1000, {{digit(0), 616}, {digit(0), 604}, {digit(0), 592}, {SEPARATOR, 582.5}, {digit(1), 575}}},
        {1234567,
            {{digit(7), 616}, {digit(6), 604}, {digit(5), 592}, {SEPARATOR, 582.5}, {digit(4), 575}, {digit(3), 563},
                {digit(2), 551}, {SEPARATOR, 541.5}, {digit(1), 534}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        scene->score = c.score;
        // With equal values both rows must show the same glyphs, the score at height 89 and the
        // high score at 59.
        scene->hiScore = c.score;
        const auto quads = scores();
        expectGlyphs(glyphsAt(quads, 89.0), c.glyphs);
        expectGlyphs(glyphsAt(quads, 59.0), c.glyphs);
        for (const SeenQuad& quad : quads) {
            // The height limit keeps to the two score rows; the piece counts further down use the
            // same texture at a smaller scale.
            if (quad.texture == "NORMAL_NUMBER" && quad.y < 100.0) {
                EXPECT_NEAR(quad.width, 13.0 * 1.1, 1e-4);
            }
        }
    }
}

// Rows are told apart by height: 59 high score, 89 score, 206 graze count, 237 and 268 the bullet
// counts. They share one fade, but its place in the constants differs: offset 0 under
// NUMBER_ALPHA, and offset 16, after the four colour values, under NUMBER_COLOR_ALPHA.
TEST_F(StatusPanelTest, ReadoutsUseTheirShadersAndColours)
{
    scene->frame = 200;
    scene->score = 5;
    scene->hiScore = 6;
    player()->grazeCount = 1234;
    const auto quads = scores();
    // The numbers start to fade in at frame 118 and gain 0.066 per frame. At frame 200 that is 82
    // * 0.066 = 5.412, which reaches the shader without being cut to 1.
    const float fade = static_cast<float>(200 - 118) * 0.066f;

    struct Row {
        double y;
        const char* shader;
        D3DXVECTOR4 color; // unused for the score
    };
    for (const Row& row : {Row{59, "NUMBER_COLOR_ALPHA", {0, 0, 0, 0.25f}}, Row{89, "NUMBER_ALPHA", {}},
             Row{206, "NUMBER_COLOR_ALPHA", {0, 0, 0, 0.25f}},
             Row{237, "NUMBER_COLOR_ALPHA", {0.443f, 0.471f, 0.518f, 0.5f}},
             Row{268, "NUMBER_COLOR_ALPHA", {0.518f, 0.451f, 0.451f, 0.5f}}}) {
        SCOPED_TRACE(row.y);
        int seen = 0;
        for (const SeenQuad& quad : quads) {
            if (std::abs(quad.y - row.y) > 1e-3 || quad.x < 500.0)
                continue;
            ++seen;
            EXPECT_EQ(quad.pixelShader, row.shader);
            if (std::string(row.shader) == "NUMBER_ALPHA") {
                EXPECT_EQ(quad.pixelConstants, "CB_PIXEL_ALPHA");
                EXPECT_FLOAT_EQ(quad.pixel(0), fade);
            } else {
                EXPECT_EQ(quad.pixelConstants, "CB_PIXEL_COLOR_ALPHA");
                EXPECT_FLOAT_EQ(quad.pixel(0), row.color.x);
                EXPECT_FLOAT_EQ(quad.pixel(4), row.color.y);
                EXPECT_FLOAT_EQ(quad.pixel(8), row.color.z);
                EXPECT_FLOAT_EQ(quad.pixel(12), row.color.w);
                EXPECT_FLOAT_EQ(quad.pixel(16), fade);
            }
        }
        // Catches a row that was not drawn at all, for which the loop above would have checked
        // nothing.
        EXPECT_GT(seen, 0);
    }
    expectGlyphs(glyphsAt(quads, 206.0),
        {{digit(4), 616}, {digit(3), 604}, {digit(2), 592}, {SEPARATOR, 582.5}, {digit(1), 575}});
}

// With no bullets both rows show a single 0. The 15 objects added afterwards split into 12 = 7 + 4
// + 1 in the upper row and 3 = 1 + 2 in the lower one, the 2 being the node lasers.
TEST_F(StatusPanelTest, BulletCountsSumTheirLayers)
{
    expectGlyphs(glyphsAt(scores(), 237.0), {{digit(0), 616}});
    expectGlyphs(glyphsAt(scores(), 268.0), {{digit(0), 616}});

    const auto bullet = [this] { return std::make_shared<RecordingBullet>(&log); };
    for (int i = 0; i < 7; ++i)
        g_bulletManager->add(bullet(), 0);
    for (int i = 0; i < 4; ++i)
        g_bulletManager->add(bullet(), 2);
    g_bulletManager->add(bullet(), 1);
    g_bulletManager->add(bullet(), 3);
    g_bulletManager->addNodeLaser(bullet());
    g_bulletManager->addNodeLaser(bullet());
    const auto quads = scores();
    expectGlyphs(glyphsAt(quads, 237.0), {{digit(2), 616}, {digit(1), 604}});
    expectGlyphs(glyphsAt(quads, 268.0), {{digit(3), 616}});
}

// Whole lives or bombs fill slots from the left, and the next slot shows the loose pieces divided
// by 4 with the fraction dropped: 9 pieces give cell 2, 19 give 4 and 3 give 0. A count of -1
// fills nothing, 12 bombs stop at the eight slots, and with 8 lives no slot is left for the 16
// pieces.
TEST_F(StatusPanelTest, LifeAndBombIconsShowCountAndPieces)
{
    struct Case {
        std::int32_t lives, lifePieces, bombs, bombPieces;
        // Expected cell of each slot from left to right, from 0 for empty to 5 for full.
        std::vector<int> lifeCells, bombCells;
    };
    const std::vector<Case> cases = {
        {3, 9, 0, 0, {5, 5, 5, 2, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {-1, 0, 2, 19, {0, 0, 0, 0, 0, 0, 0, 0}, {5, 5, 4, 0, 0, 0, 0, 0}},
        {2, 3, 12, 7, {5, 5, 0, 0, 0, 0, 0, 0}, {5, 5, 5, 5, 5, 5, 5, 5}},
        {8, 16, 7, 4, {5, 5, 5, 5, 5, 5, 5, 5}, {5, 5, 5, 5, 5, 5, 5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lives) + " lives, " + std::to_string(c.bombs) + " bombs");
        scene->lives = c.lives;
        scene->lifePieces = c.lifePieces;
        scene->bombs = c.bombs;
        scene->bombPieces = c.bombPieces;
        const auto quads = scores();
        const auto lifeIcons = withBuffer(quads, "FRAME_LIFE_VB_");
        const auto bombIcons = withBuffer(quads, "FRAME_BOMB_VB_");
        // Empty slots are drawn too, so there are eight icons whatever the count, and the loop can
        // index them.
        ASSERT_EQ(lifeIcons.size(), 8u);
        ASSERT_EQ(bombIcons.size(), 8u);
        for (std::size_t j = 0; j < 8; ++j) {
            EXPECT_EQ(lifeIcons[j].vertexBuffer, "FRAME_LIFE_VB_" + std::to_string(c.lifeCells[j])) << j;
            EXPECT_EQ(bombIcons[j].vertexBuffer, "FRAME_BOMB_VB_" + std::to_string(c.bombCells[j])) << j;
            // The offset is worked out in float and then widened. The step of 14.4 equals the icon
            // width of 16 * 0.9, so neighbours touch without a gap; the last slot is at 512 +
            // 100.8 = 612.8.
            const double x = 512.0 + static_cast<double>(14.4f * static_cast<float>(j));
            EXPECT_NEAR(lifeIcons[j].x, x, 1e-3);
            EXPECT_NEAR(lifeIcons[j].y, 120.0, 1e-3);
            EXPECT_NEAR(bombIcons[j].y, 163.0, 1e-3);
            EXPECT_NEAR(lifeIcons[j].width, 16.0 * 0.9, 1e-4);
            EXPECT_EQ(lifeIcons[j].texture, "FRAME_LIFEBOMB");
        }
        // Life and bomb icons alternate, slot by slot.
        EXPECT_EQ(withBuffer(quads, "FRAME_").front().vertexBuffer.rfind("FRAME_LIFE_VB_", 0), 0u);
    }
}

// The count ends at 589, the slash is at 596 and the fixed 20 follows at 603 and 610, all 7 apart.
// The count is drawn from its units, so 19 lists the 9 before the 1, while the 20 is drawn from
// left to right. A count below 10 has no leading zero: 7 leaves the place at 582 blank.
TEST_F(StatusPanelTest, PieceCountsReadAsCountSlashTwenty)
{
    scene->lifePieces = 19;
    scene->bombPieces = 7;
    const auto quads = scores();
    expectGlyphs(glyphsAt(quads, 137.0), {{digit(9), 589}, {digit(1), 582}, {"NORMAL_SIGN_VB_2", 596},
                                              {digit(2), 603}, {digit(0), 610}});
    expectGlyphs(glyphsAt(quads, 180.0),
        {{digit(7), 589}, {"NORMAL_SIGN_VB_2", 596}, {digit(2), 603}, {digit(0), 610}});
    for (const SeenQuad& quad : quads) {
        if (std::abs(quad.y - 137.0) < 1e-3) {
            EXPECT_EQ(quad.pixelShader, "NUMBER_ALPHA");
            EXPECT_NEAR(quad.height, 16.0 * 0.75, 1e-4);
        }
    }
}

// Lines and labels start one after the other, 7 frames apart from frame 90, and gain 0.066 per
// frame. At frame 100 the first is 10 frames in, which gives 0.66, and the second 3 frames in,
// which gives 0.198.
TEST_F(StatusPanelTest, OpeningFadesFollowTheSceneFrame)
{
    scene->frame = 100;
    const auto lines = quadsOf([this] { scene->drawFrameLines(); });
    // Lines that have not started are left out, so two of the seven exist at this frame.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].width, 220.0 * 0.66, 1e-3);
    EXPECT_NEAR(lines[1].width, 220.0 * 0.198, 1e-3);
    EXPECT_NEAR(lines[0].x, 528.0, 1e-3);
    EXPECT_NEAR(lines[0].y, 71.0, 1e-3);
    EXPECT_NEAR(lines[1].y, 101.0, 1e-3);
    EXPECT_EQ(lines[1].pixelShader, "SIMPLE_COLOR");
    EXPECT_FLOAT_EQ(lines[0].pixel(0), 0.73f);
    EXPECT_FLOAT_EQ(lines[1].pixel(0), 1.0f);

    const auto labels = quadsOf([this] { scene->drawFrameStrings(); });
    // Labels, unlike lines, are drawn before their start as well, so all nine quads are there, the
    // two piece marks last.
    ASSERT_EQ(labels.size(), 9u);
    EXPECT_EQ(labels[0].vertexBuffer, "FRAME_STRING_VB_0");
    EXPECT_EQ(labels[0].pixelShader, "SIMPLE_ALPHA");
    EXPECT_NEAR(labels[0].pixel(0), 0.66, 1e-5);
    EXPECT_NEAR(labels[1].pixel(0), 0.198, 1e-5);
    // The third label has yet to start, so its alpha is below 0 and goes to the shader uncut.
    EXPECT_LT(labels[2].pixel(0), 0.0f);
    EXPECT_NEAR(labels[6].x, 464.0, 1e-3);
    EXPECT_NEAR(labels[6].y, 266.0, 1e-3);
    EXPECT_EQ(labels[7].vertexBuffer, "FRAME_KAKERA_VB");
    EXPECT_NEAR(labels[8].y, 179.0, 1e-3);

    // The numbers are 18 frames short of their start at 118: -18 * 0.066 = -1.188. The fade is
    // read at offset 0 or 16, depending on the constant buffer of the quad.
    for (const SeenQuad& quad : scores())
        EXPECT_NEAR(quad.pixelConstants == "CB_PIXEL_ALPHA" ? quad.pixel(0) : quad.pixel(16), -1.188, 1e-5);

    // Lines are fully grown after their 15 frames; from frame 180 labels and
    // marks are plain while the numbers keep their fade shaders.
    scene->frame = 180;
    const auto grown = quadsOf([this] { scene->drawFrameLines(); });
    ASSERT_EQ(grown.size(), 7u);
    // Growth stops at 220, although 0.066 times the frames since each start is well above 1 by
    // now.
    for (const SeenQuad& line : grown)
        EXPECT_NEAR(line.width, 220.0, 1e-4);
    for (const SeenQuad& label : quadsOf([this] { scene->drawFrameStrings(); })) {
        EXPECT_EQ(label.pixelShader, "SIMPLE");
        EXPECT_EQ(label.pixelConstants, "");
    }
    for (const SeenQuad& quad : scores()) {
        EXPECT_NE(quad.pixelShader, "SIMPLE");
        // The fade is (180 - 118) * 0.066 = 4.092 here and is still passed on uncut.
        EXPECT_GT(quad.pixelConstants == "CB_PIXEL_ALPHA" ? quad.pixel(0) : quad.pixel(16), 1.0f);
    }
}

// The frame picture and the caption are there at frame 0, the caption at full alpha, while the
// lines wait for their start.
TEST_F(StatusPanelTest, FrameGaugeAndCaptionFromTheFirstFrame)
{
    ASSERT_EQ(scene->frame, 0);
    const auto frameQuads = quadsOf([this] { scene->drawFrame(); });
    ASSERT_EQ(frameQuads.size(), 1u);
    EXPECT_EQ(frameQuads[0].texture, "STG_FRAME");
    EXPECT_NEAR(frameQuads[0].x, 320.0, 1e-3);
    EXPECT_NEAR(frameQuads[0].width, 640.0, 1e-3);
    EXPECT_TRUE(quadsOf([this] { scene->drawFrameLines(); }).empty());

    const auto caption = quadsOf([this] { scene->drawWarning(); });
    ASSERT_EQ(caption.size(), 1u);
    EXPECT_EQ(caption[0].texture, "WARNING");
    EXPECT_EQ(caption[0].pixelShader, "SIMPLE_ALPHA");
    EXPECT_FLOAT_EQ(caption[0].pixel(0), 1.0f);
    EXPECT_NEAR(caption[0].x, 555.0, 1e-3);
    EXPECT_NEAR(caption[0].y, 463.0, 1e-3);
    EXPECT_EQ(caption[0].blend, blendState("ALPHA"));

    // The level is the gauge divided by its cap of 300, so 150 gives 0.5. The checked positions
    // are the same for all three levels: the shader shows the change, not a moving quad.
    for (const auto& [gauge, level] : {std::pair{0, 0.0f}, std::pair{150, 0.5f}, std::pair{300, 1.0f}}) {
        scene->rainGauge = gauge;
        scene->frame = 77;
        const auto quads = quadsOf([this] { scene->drawRainGauge(); });
        // The drawing order is part of the check: the water is added to the picture first, and the
        // gauge is then alpha-blended over it.
        ASSERT_EQ(quads.size(), 4u);
        EXPECT_EQ(quads[0].pixelShader, "RAIN_GAUGE");
        EXPECT_EQ(quads[0].texture, "RAIN_GAUGE_WATER");
        EXPECT_EQ(quads[0].blend, blendState("ADD"));
        EXPECT_FLOAT_EQ(quads[0].pixel(0), level);
        // The scene frame is handed to the shader as a float next to the level.
        EXPECT_FLOAT_EQ(quads[0].pixel(16), 77.0f);
        EXPECT_EQ(quads[1].texture, "RAIN_GAUGE");
        EXPECT_EQ(quads[1].blend, blendState("ALPHA"));
        EXPECT_EQ(quads[2].texture, "RAIN_GAUGE_LINE");
        EXPECT_NEAR(quads[2].x, 16.0, 1e-3);
        EXPECT_EQ(quads[3].texture, "GAUGE_RAIN");
        EXPECT_NEAR(quads[3].y, 309.0, 1e-3);
        EXPECT_NEAR(quads[3].height, 26.0, 1e-3);
        EXPECT_NEAR(quads[0].x, 15.0, 1e-3);
        EXPECT_NEAR(quads[0].y, 390.0, 1e-3);
    }
}

TEST_F(StatusPanelTest, PointPoolBoxLabelAndValue)
{
    scene->pointPool = 10000;
    auto quads = quadsOf([this] { scene->drawPointPool(); });
    // Box and label come before the digits, so the first two quads can be indexed while the digit
    // count varies with the value.
    ASSERT_GE(quads.size(), 2u);
    EXPECT_EQ(quads[0].texture, "POINT_POOL");
    EXPECT_NEAR(quads[0].y, 327.5, 1e-3);
    EXPECT_EQ(quads[1].texture, "ML_STRING");
    EXPECT_NEAR(quads[1].x, 563.0, 1e-3);
    // The spacing is that of the score rows, moved so that the units stand at 540.
    expectGlyphs(glyphsAt(quads, 380.0),
        {{digit(0), 540}, {digit(0), 528}, {digit(0), 516}, {SEPARATOR, 506.5}, {digit(0), 499}, {digit(1), 487}});
    // The pool has no opening fade, so its quads use the plain shader and bind no pixel constants.
    for (const SeenQuad& quad : quads) {
        EXPECT_EQ(quad.pixelShader, "SIMPLE");
        EXPECT_EQ(quad.pixelConstants, "");
    }

    scene->pointPool = 0;
    expectGlyphs(glyphsAt(quadsOf([this] { scene->drawPointPool(); }), 380.0), {{digit(0), 540}});
}

// The time is cut, not rounded, to whole seconds: 4.9834 reads 4 and 98. Seconds grow to the left
// from -5 in steps of 12. Hundredths keep two places, at 11 and 17; below ten the leading zero is
// drawn first and then the units, whereas 50 is drawn from its units.
TEST_F(StatusPanelTest, RainTimeInSecondsAndHundredthsOverTheRainArea)
{
    struct Case {
        double time;
        std::vector<Glyph> seconds; // x relative to the rain centre
        std::vector<Glyph> hundredths;
    };
    const std::vector<Case> cases = {
        {5.0 - static_cast<double>(0.0166f), {{digit(4), -5}}, {{digit(8), 17}, {digit(9), 11}}},
        {5.0, {{digit(5), -5}}, {{digit(0), 11}, {digit(0), 17}}},
        {0.07, {{digit(0), -5}}, {{digit(0), 11}, {digit(7), 17}}},
        {12.5, {{digit(2), -5}, {digit(1), -17}}, {{digit(0), 17}, {digit(5), 11}}},
    };
    scene->raining = true;
    // A centre with a fraction shows that the glyphs follow it without being moved to a whole
    // pixel.
    scene->rainCenterX = 200.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        scene->rainTime = c.time;
        const auto quads = quadsOf([this] { scene->drawNumbers(); });
        std::vector<Glyph> seconds;
        std::vector<Glyph> hundredths;
        for (const SeenQuad& quad : quads) {
            EXPECT_EQ(quad.pixelShader, "NUMBER_COLOR");
            EXPECT_EQ(quad.pixelConstants, "CB_PIXEL_COLOR");
            EXPECT_FLOAT_EQ(quad.pixel(4), 1.0f);
            EXPECT_FLOAT_EQ(quad.pixel(12), 0.25f);
            const Glyph glyph{quad.vertexBuffer, quad.x - scene->rainCenterX};
            if (quad.vertexBuffer == "NORMAL_SIGN_VB_0") {
                EXPECT_NEAR(glyph.x, 4.0, 1e-3);
                EXPECT_NEAR(quad.y, 76.0, 1e-3);
            } else if (std::abs(quad.y - 76.0) < 1e-3) {
                seconds.push_back(glyph);
                EXPECT_NEAR(quad.width, 13.0 * 1.1, 1e-4);
            } else {
                // Hundredths are smaller than seconds and sit 3 lower, and that height sorts the
                // quads into the two lists.
                EXPECT_NEAR(quad.y, 79.0, 1e-3);
                EXPECT_NEAR(quad.width, 13.0 * 0.6, 1e-4);
                hundredths.push_back(glyph);
            }
        }
        expectGlyphs(seconds, c.seconds);
        expectGlyphs(hundredths, c.hundredths);
    }

    // Without rain nothing is drawn or bound.
    scene->raining = false;
    // quadsOf returns just the quads. The log is cleared and read directly here, so that a binding
    // without a draw would show as well.
    platform::resetFrameLog();
    scene->drawNumbers();
    EXPECT_TRUE(platform::frameLog().draws().empty());
    EXPECT_TRUE(platform::frameLog().binds().empty());
}

} // namespace
} // namespace stg_test
