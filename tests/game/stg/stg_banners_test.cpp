// The music and extra-life banners, the item-collection line, the blur
// behind the pause pages, the difficulty plate and the point pool's water.
#include <algorithm>
#include <functional>
#include <memory>

#include "game/player/bomb_background.h"
#include "game/stg/paused_field.h"
#include "game/stg/hud_quad.h"
#include "game/stg/stg_banners.h"
#include "game/stg/stg_services.h"
#include "tests/game/stg/hud_draws.h"

namespace stg_test {
namespace {

// Whether a draw is limited to the field alone, the rest of the screen
// being covered by the frame picture drawn after it.
bool limitedToField(const platform::DrawRecord& draw)
{
    if (!draw.rasterizerDesc.ScissorEnable || draw.scissorRects.empty())
        return false;
    const D3D11_RECT& r = draw.scissorRects[0];
    return r.left == 32 && r.top == 16 && r.right == 416 && r.bottom == 464;
}

class StgBannersTest : public HudDrawTest {
protected:
    // Updates until the effect sets its dead flag; the number of updates.
    static int updatesUntilDead(Effect& effect, int limit = 1000)
    {
        for (int n = 1; n <= limit; ++n) {
            effect.update();
            if (effect.dead)
                return n;
        }
        return -1;
    }

    // A game paused under the blur, an enemy on its field.
    void pauseUnderTheBlur()
    {
        startGameQuietly();
        scene->createRenderTargets();
        g_enemyList->enemies.push_back(std::make_shared<RecordingEnemy>(&log));
        scene->pausePages->current = scene->pausePages->pages[0].get();
        scene->paused = true;
        g_effectManager->addOverlay(std::make_shared<EF_box_filter_sampling>(), 2);
    }

    // One frame of the scene, its draws alone in the frame log.
    void playFrame()
    {
        log.clear();
        scene->update();
        platform::resetFrameLog();
        scene->draw();
    }

    SeenQuad drawnOnce(Effect& effect)
    {
        const auto quads = quadsOf([&effect] { effect.draw(); });
        EXPECT_EQ(quads.size(), 1u);
        return quads.empty() ? SeenQuad{} : quads.front();
    }
};

TEST_F(StgBannersTest, EffectsLiveTheirNumberOfUpdates)
{
    struct Case {
        const char* name;
        std::shared_ptr<Effect> effect;
        int updates;
    };
    const std::vector<Case> cases = {
        {"music banner, fading", std::make_shared<EF_bgm_title>(1, true), 270},
        {"music banner, sliding", std::make_shared<EF_bgm_title>(0, false), 270},
        {"extra life", std::make_shared<EF_extend_string>(), 150},
        {"item border line", std::make_shared<EF_item_border_line>(120.0f), 181},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.effect->dead);
        EXPECT_EQ(c.effect->frame, 0);
        EXPECT_EQ(updatesUntilDead(*c.effect), c.updates);
    }
}

TEST_F(StgBannersTest, FadingMusicBannerFadesInAndOut)
{
    EF_bgm_title banner(3, true);
    banner.update();
    SeenQuad quad = drawnOnce(banner);
    EXPECT_EQ(quad.vertexBuffer, "BGM_TITLE_VB_3");
    EXPECT_EQ(quad.texture, "BGM_TITLE");
    EXPECT_EQ(quad.pixelShader, "SIMPLE_ALPHA");
    EXPECT_NEAR(quad.pixel(0), 0.033f, 1e-6);
    // The first eased step does not move it yet.
    EXPECT_NEAR(quad.x, 488.0, 1e-3);
    EXPECT_NEAR(quad.y, 455.0, 1e-3);
    banner.update();
    EXPECT_LT(drawnOnce(banner).x, 488.0);

    for (int n = 3; n <= 30; ++n)
        banner.update();
    EXPECT_NEAR(drawnOnce(banner).pixel(0), 0.99f, 1e-5);
    for (int n = 31; n <= 240; ++n)
        banner.update();
    quad = drawnOnce(banner);
    EXPECT_NEAR(quad.pixel(0), 0.99f, 1e-5);
    // It has eased to x 336 and stays on its line.
    EXPECT_NEAR(quad.x, 336.0, 1.0);
    EXPECT_NEAR(quad.y, 455.0, 1e-3);
    for (int n = 241; n <= 269; ++n)
        banner.update();
    EXPECT_NEAR(drawnOnce(banner).pixel(0), 0.033f, 1e-5);
    banner.update();
    EXPECT_TRUE(banner.dead);
}

TEST_F(StgBannersTest, SlidingMusicBannerStaysOpaqueAndLeavesDownwards)
{
    EF_bgm_title banner(4, false);
    for (int n = 0; n < 240; ++n)
        banner.update();
    SeenQuad quad = drawnOnce(banner);
    EXPECT_EQ(quad.pixelShader, "SIMPLE");
    EXPECT_EQ(quad.pixelConstants, "");
    EXPECT_NEAR(quad.y, 455.0, 1e-3);
    const double x = quad.x;
    for (int n = 240; n < 269; ++n)
        banner.update();
    quad = drawnOnce(banner);
    EXPECT_NEAR(quad.x, x, 1e-6);
    EXPECT_GT(quad.y, 465.0);
    EXPECT_LE(quad.y, 473.0);
}

TEST_F(StgBannersTest, ExtraLifeBannerUnfoldsWhileSinking)
{
    EF_extend_string banner;
    for (int n = 0; n < 15; ++n)
        banner.update();
    SeenQuad quad = drawnOnce(banner);
    EXPECT_EQ(quad.vertexBuffer, "BONUS_EXTEND_VB_1");
    EXPECT_NEAR(quad.height, 30.66 * 0.99, 1e-3);
    EXPECT_NEAR(quad.y, 31.0 + 15 * 0.95, 1e-3);
    EXPECT_NEAR(quad.x, 224.0, 1e-3);
    EXPECT_FLOAT_EQ(quad.pixel(0), 1.0f);
    for (int n = 15; n < 149; ++n)
        banner.update();
    EXPECT_NEAR(drawnOnce(banner).pixel(0), 1.0 - 14 * 0.066, 1e-5);
}

TEST_F(StgBannersTest, ItemBorderLineFollowsTheCharacter)
{
    for (const auto& [name, lineY] : {std::pair{"HALDE", 150.0}, std::pair{"FERRIN", 120.0}, std::pair{"POMELIN", 120.0}}) {
        SCOPED_TRACE(name);
        setPlaySettings(name, "NORMAL");
        startGameQuietly();
        runFrames(111);
        EXPECT_TRUE(g_effectManager->layers[2].empty());
        runFrames(1);
        ASSERT_EQ(g_effectManager->layers[2].size(), 1u);
        auto* line = dynamic_cast<EF_item_border_line*>(g_effectManager->layers[2][0].get());
        ASSERT_NE(line, nullptr);
        const auto quads = quadsOf([line] { line->draw(); });
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_NEAR(quads[0].y, lineY, 1e-3);
        EXPECT_EQ(quads[0].texture, "FRAME_LINE");
        EXPECT_NEAR(quads[0].width, 440.0, 1e-3);
        EXPECT_NEAR(quads[1].y, lineY - 19.0, 1e-3);
        EXPECT_EQ(quads[1].texture, "ITEM_BORDER_STRING");
        EXPECT_EQ(quads[0].blend, blendState("ADD"));
    }
}

TEST_F(StgBannersTest, ItemBorderLineBlinksWhiteAndOrange)
{
    EF_item_border_line line(120.0f);
    std::vector<float> greens;
    for (int n = 0; n < 15; ++n) {
        const auto quads = quadsOf([&line] { line.draw(); });
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_EQ(quads[0].pixelShader, "SIMPLE_COLOR_ALPHA");
        EXPECT_FLOAT_EQ(quads[0].pixel(12), 0.3f);
        greens.push_back(quads[1].pixel(4));
        line.update();
    }
    EXPECT_EQ(greens, (std::vector<float>{1, 1, 1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1, 1, 1}));
    const auto quads = quadsOf([&line] { line.draw(); });
    EXPECT_NEAR(quads[0].pixel(16), 15 * 0.053, 1e-5);
    EXPECT_NEAR(quads[1].pixel(16), 0.8, 1e-6);
    EXPECT_NEAR(quads[1].height, 16.0 * 15 * 0.066, 1e-3);
}

TEST_F(StgBannersTest, BlurGrowsWhilePausedAndShrinksAfter)
{
    startGameQuietly();
    struct Case {
        int pausedUpdates;
        std::vector<int> strengths; // after each update until the effect ends
    };
    for (const Case& c : {Case{0, {0}}, Case{1, {2, 0}}, Case{3, {2, 4, 6, 4, 2, 0}},
             Case{6, {2, 4, 6, 8, 8, 8, 6, 4, 2, 0}}}) {
        SCOPED_TRACE(c.pausedUpdates);
        EF_box_filter_sampling blur;
        std::vector<int> seen;
        for (int n = 0; n < 20 && !blur.dead; ++n) {
            scene->paused = n < c.pausedUpdates;
            blur.update();
            seen.push_back(blur.frame);
        }
        EXPECT_TRUE(blur.dead);
        EXPECT_EQ(seen, c.strengths);
    }
}

TEST_F(StgBannersTest, BlurDrawsTheFieldThroughTheThirdTarget)
{
    startGameQuietly();
    scene->createRenderTargets();
    scene->paused = true;
    EF_box_filter_sampling blur;
    blur.update();
    blur.update();
    const auto quads = quadsOf([&blur] { blur.draw(); });
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].pixelShader, "BOX_FILTER_SAMPLING");
    EXPECT_EQ(quads[0].vertexBuffer, "2D_STG_VB");
    EXPECT_EQ(quads[0].texture, "SECOND");
    EXPECT_NEAR(quads[0].x, 224.0, 1e-3);
    EXPECT_NEAR(quads[0].y, 240.0, 1e-3);
    EXPECT_FLOAT_EQ(quads[0].pixel(4), 1.0f);
    EXPECT_FLOAT_EQ(quads[0].pixel(12), 4.0f * 0.0166f);
    EXPECT_EQ(quads[1].pixelShader, "SIMPLE");
    EXPECT_EQ(quads[1].vertexBuffer, "2D_ALL_VB");
    EXPECT_EQ(quads[1].texture, "THIRD");

    platform::resetFrameLog();
    blur.draw();
    const auto draws = platform::frameLog().draws();
    ASSERT_EQ(draws.size(), 2u);
    ASSERT_EQ(draws[0].renderTargets.size() > 0, true);
    EXPECT_EQ(draws[0].renderTargets[0].name, "THIRD");
    // The blurred field reaches the screen within the field only.
    EXPECT_FALSE(draws[0].rasterizerDesc.ScissorEnable);
    EXPECT_TRUE(limitedToField(draws[1]));
    std::vector<const platform::ClearRecord*> clears;
    for (const platform::ClearRecord* clear : platform::frameLog().clearsOf("THIRD")) {
        if (clear->kind == platform::ClearRecord::Kind::RenderTarget)
            clears.push_back(clear);
    }
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_GT(clears[0]->sequence, draws[1].sequence);
    EXPECT_FLOAT_EQ(clears[0]->colour[3], 1.0f);

    // What follows is drawn unlimited again.
    platform::resetFrameLog();
    scene->drawFrame();
    ASSERT_FALSE(platform::frameLog().draws().empty());
    EXPECT_FALSE(platform::frameLog().draws().front().rasterizerDesc.ScissorEnable);
}

// Stands in for a draw that changes by itself what the next frame shows.
class MovingEffect : public Effect {
public:
    void update() override {}
    void draw() override { fieldMovedInDraw(); }
};

TEST_F(StgBannersTest, PausedFieldAtFullBlurIsKeptAndDrawnAgainOnlyWhenItMoves)
{
    pauseUnderTheBlur();
    g_effectManager->add(std::make_shared<RecordingEffect>(&log, "above"), 7);

    // One frame: whether it drew the field, and the blur's passes as
    // "shader texture>target".
    struct Frame {
        bool field = false;
        std::vector<std::string> blur;
    };
    const auto frame = [&] {
        playFrame();
        Frame seen;
        seen.field = std::count(log.begin(), log.end(), "draw.enemy") == 1;
        EXPECT_EQ(std::count(log.begin(), log.end(), "draw.above"), 1);
        for (const platform::DrawRecord& draw : platform::frameLog().draws()) {
            const SeenQuad quad = readQuad(draw);
            if (quad.pixelShader == "BOX_FILTER_SAMPLING" || quad.texture == "THIRD" ||
                quad.texture == PAUSE_BLUR_PICTURE)
                seen.blur.push_back(quad.pixelShader + " " + quad.texture + ">" + draw.renderTargets[0].name +
                    (limitedToField(draw) ? " in field" : ""));
        }
        return seen;
    };
    const std::vector<std::string> blurred = {"BOX_FILTER_SAMPLING SECOND>THIRD", "SIMPLE THIRD>DEFAULT in field"};
    const std::vector<std::string> keeping = {"BOX_FILTER_SAMPLING SECOND>THIRD",
        "SIMPLE THIRD>PAUSE_BLUR in field", "SIMPLE THIRD>DEFAULT in field"};
    const std::vector<std::string> kept = {"SIMPLE PAUSE_BLUR>DEFAULT in field"};

    // While the blur grows the field is drawn; at full strength the blur
    // keeps its picture, and the next frames show that alone.
    // (The field below the bullets is drawn at the first of them and put
    // back from a copy at the next ones.)
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(frame().blur, blurred);
    Frame seen = frame();
    EXPECT_EQ(seen.blur, keeping);
    for (int n = 0; n < 2; ++n) {
        seen = frame();
        EXPECT_FALSE(seen.field);
        EXPECT_EQ(seen.blur, kept);
    }

    // An enemy or a stage arriving during the pause is drawn, then kept.
    g_enemyList->pending.push_back(std::make_shared<RecordingEnemy>(&log, "joined"));
    EXPECT_EQ(frame().blur, keeping);
    EXPECT_EQ(frame().blur, kept);
    scene->nextStageRequested = true;
    EXPECT_EQ(frame().blur, keeping);
    EXPECT_EQ(frame().blur, kept);

    // Something drawn before the blur in its own layer keeps it from keeping.
    g_effectManager->overlays[2].insert(
        g_effectManager->overlays[2].begin(), std::make_shared<RecordingEffect>(&log, "under"));
    EXPECT_EQ(frame().blur, blurred);
    g_effectManager->overlays[2].erase(g_effectManager->overlays[2].begin());
    EXPECT_EQ(frame().blur, kept);

    // Once play goes on, every frame draws the field.
    scene->paused = false;
    seen = frame();
    EXPECT_TRUE(seen.field);
    EXPECT_EQ(seen.blur.front(), "BOX_FILTER_SAMPLING SECOND>THIRD");

    // A draw that moves by itself has the field drawn in every paused frame.
    g_effectManager->add(std::make_shared<MovingEffect>(), 5);
    g_effectManager->overlays[2] = {std::make_shared<EF_box_filter_sampling>()};
    scene->paused = true;
    for (int n = 0; n < 6; ++n) {
        seen = frame();
        EXPECT_TRUE(seen.field);
        EXPECT_EQ(seen.blur, blurred);
    }
}

// Stands in for an appearing bullet: a sprite at (200, 300) whose next
// draw differs within 10 units of it, a pixel more for rounding.
class MovingWithinEffect : public Effect {
public:
    void update() override {}
    void draw() override
    {
        drawQuad2D(200.0, 300.0, 16.0, 16.0, 1.0, 1.0, 0.0, "SIMPLE", "", "2D_STG_VB", "DROP");
        fieldMovedInDrawWithin(D3D11_RECT{189, 289, 211, 311});
    }
};

TEST_F(StgBannersTest, PausedFieldThatMovesInPartIsDrawnAgainAndBlurredAnewOnlyThere)
{
    pauseUnderTheBlur();
    g_effectManager->add(std::make_shared<MovingWithinEffect>(), 11);

    // One frame: whether it drew the field below the bullets, then its draws
    // of the moving sprite and of the pictures kept and blurred, as
    // "texture>target" and the scissor rectangle when there is one.
    const auto frame = [&] {
        playFrame();
        std::vector<std::string> seen = {
            std::count(log.begin(), log.end(), "draw.enemy") == 1 ? "below drawn" : "below put back"};
        for (const platform::DrawRecord& draw : platform::frameLog().draws()) {
            const SeenQuad quad = readQuad(draw);
            if (quad.texture != "DROP" && quad.texture != "SECOND" && quad.texture != "THIRD" &&
                quad.texture != PAUSED_FIELD_PICTURE && quad.texture != PAUSED_FIELD_WITH_BULLETS_PICTURE &&
                quad.texture != PAUSE_BLUR_PICTURE)
                continue;
            std::string line = quad.texture + ">" + draw.renderTargets[0].name;
            if (draw.rasterizerDesc.ScissorEnable && !draw.scissorRects.empty()) {
                const D3D11_RECT& r = draw.scissorRects[0];
                line += " @" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                    "," + std::to_string(r.bottom);
            }
            seen.push_back(line);
        }
        return seen;
    };
    using Lines = std::vector<std::string>;
    // The field and the margin later draws read; the field alone; the
    // sprite's part (10 units, a pixel for rounding); that part grown by the
    // blur's reach.
    const std::string margin = " @0,0,448,480";
    const std::string field = " @32,16,416,464";
    const std::string part = " @189,289,211,311";
    const std::string blurPart = " @179,279,221,321";
    const Lines drawnWhole = {"below drawn", "SECOND>PAUSED_FIELD" + margin, "DROP>DEFAULT",
        "SECOND>PAUSED_FIELD_WITH_BULLETS" + margin};
    const Lines drawnInPart = {"below put back", "PAUSED_FIELD_WITH_BULLETS>DEFAULT" + margin,
        "PAUSED_FIELD>DEFAULT" + part, "DROP>DEFAULT" + part, "SECOND>PAUSED_FIELD_WITH_BULLETS" + part};
    const Lines blurred = {"SECOND>THIRD", "THIRD>DEFAULT" + field};
    const Lines blurredAndKept = {"SECOND>THIRD", "THIRD>PAUSE_BLUR" + field, "THIRD>DEFAULT" + field};
    const Lines blurredInPart = {"SECOND>THIRD" + blurPart, "THIRD>PAUSE_BLUR" + blurPart, "PAUSE_BLUR>DEFAULT" + field};
    const auto joined = [](Lines a, const Lines& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };

    // The first paused frame draws the field whole; the next ones only the
    // part that moved. The blur, while it grows, blurs the whole field; at
    // full strength it keeps its picture and then blurs anew only around
    // that part.
    EXPECT_EQ(frame(), joined(drawnWhole, blurred));
    for (int n = 0; n < 2; ++n)
        EXPECT_EQ(frame(), joined(drawnInPart, blurred));
    EXPECT_EQ(frame(), joined(drawnInPart, blurredAndKept));
    for (int n = 0; n < 2; ++n)
        EXPECT_EQ(frame(), joined(drawnInPart, blurredInPart));

    // A change outside the draws has everything drawn whole once.
    g_enemyList->pending.push_back(std::make_shared<RecordingEnemy>(&log, "joined"));
    EXPECT_EQ(frame(), joined(drawnWhole, blurredAndKept));
    EXPECT_EQ(frame(), joined(drawnInPart, blurredInPart));

    // A move of no known part has the field drawn whole in every frame, and
    // nothing more kept.
    g_effectManager->add(std::make_shared<MovingEffect>(), 11);
    ++scene->fieldChanges;
    EXPECT_EQ(frame(), joined(Lines{"below drawn", "SECOND>PAUSED_FIELD" + margin, "DROP>DEFAULT"}, blurred));
    for (int n = 0; n < 2; ++n)
        EXPECT_EQ(frame(), joined(Lines{"below put back", "PAUSED_FIELD>DEFAULT" + margin, "DROP>DEFAULT"}, blurred));
}

// Stands in for a bomb's background on the field.
class StillBombBack : public EF_bomb_back {
public:
    StillBombBack()
        : EF_bomb_back(200.0, 300.0, 100, 1.0, "FERRIN")
    {
    }
    void update() override {}
    void draw() override {}
};

TEST_F(StgBannersTest, PausedFieldBelowTheBulletsIsDrawnOnceThenPutBackUntilSomethingChangesIt)
{
    pauseUnderTheBlur();
    g_bulletManager->layers[0].push_back(std::make_shared<RecordingBullet>(&log));
    // Above the bullets something moves in every draw: the blur never keeps
    // its own picture.
    g_effectManager->add(std::make_shared<MovingEffect>(), 11);

    // One frame: whether it drew the field below the bullets, and its
    // copies of that picture as " texture>target".
    const auto frame = [&] {
        playFrame();
        std::string seen = std::count(log.begin(), log.end(), "draw.enemy") == 1 ? "drawn" : "not drawn";
        EXPECT_EQ(std::count(log.begin(), log.end(), "draw.bullet"), 1);
        for (const platform::DrawRecord& draw : platform::frameLog().draws()) {
            const std::string target = draw.renderTargets.empty() ? "" : draw.renderTargets[0].name;
            const std::string texture = readQuad(draw).texture;
            if (texture == PAUSED_FIELD_PICTURE || target == PAUSED_FIELD_PICTURE)
                seen += " " + texture + ">" + target;
        }
        return seen;
    };
    const std::string keeping = "drawn SECOND>PAUSED_FIELD";
    const std::string restored = "not drawn PAUSED_FIELD>DEFAULT";
    const std::string drawn = "drawn";

    EXPECT_EQ(frame(), keeping);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(frame(), restored);

    // What changes the field or the targets: the field is drawn again and
    // kept anew.
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    for (const Change& change : {
             Change{"an enemy arrives", [&] {
                        g_enemyList->pending.push_back(std::make_shared<RecordingEnemy>(&log, "joined"));
                    }},
             Change{"the next stage comes", [&] { scene->nextStageRequested = true; }},
         }) {
        SCOPED_TRACE(change.what);
        change.make();
        EXPECT_EQ(frame(), keeping);
        EXPECT_EQ(frame(), restored);
    }

    // While it cannot be kept the field is drawn every frame, and kept once
    // it can again: play going on, a bomb's background, something that
    // moves below the bullets (it comes and goes with a change counted, as
    // in an update), something lying over the field before the blur.
    struct Spell {
        const char* what;
        std::function<void()> begin;
        std::function<void()> end;
    };
    const auto moving = std::make_shared<MovingEffect>();
    const auto bomb = std::make_shared<StillBombBack>();
    const auto under = std::make_shared<RecordingEffect>(&log, "under");
    auto& overField = g_effectManager->overlays[2];
    for (const Spell& spell : {
             Spell{"play goes on", [&] { scene->paused = false; },
                 [&] {
                     scene->paused = true;
                     overField = {std::make_shared<EF_box_filter_sampling>()};
                 }},
             Spell{"a bomb's background", [&] { g_effectManager->add(bomb, BOMB_BACK_LAYER); },
                 [&] { std::erase(g_effectManager->layers[BOMB_BACK_LAYER], bomb); }},
             Spell{"a move below the bullets",
                 [&] {
                     g_effectManager->add(moving, 5);
                     ++scene->fieldChanges;
                 },
                 [&] {
                     std::erase(g_effectManager->layers[5], moving);
                     ++scene->fieldChanges;
                 }},
             Spell{"an overlay before the blur", [&] { overField.insert(overField.begin(), under); },
                 [&] { std::erase(overField, under); }},
         }) {
        SCOPED_TRACE(spell.what);
        spell.begin();
        EXPECT_EQ(frame(), drawn);
        EXPECT_EQ(frame(), drawn);
        spell.end();
        EXPECT_EQ(frame(), keeping);
        EXPECT_EQ(frame(), restored);
    }
}

TEST_F(StgBannersTest, DifficultyPlateShowsItsRowAndMovesIntoThePanel)
{
    for (const auto& [name, row] : {std::pair{"EASY", 0}, std::pair{"LUNATIC", 3}, std::pair{"EXTRA", 5},
             std::pair{"SOMETHING", -1}}) {
        SCOPED_TRACE(name);
        auto plate = std::make_unique<EF_stg_difficulty>(name);
        ASSERT_TRUE(g_graphics->vertexBuffers["STG_DIFFICULTY_VB"]);
        const SeenQuad quad = drawnOnce(*plate);
        EXPECT_EQ(quad.vertexBuffer, "STG_DIFFICULTY_VB");
        EXPECT_NEAR(quad.width, 72.0, 1e-3);
        EXPECT_NEAR(quad.height, 22.5, 1e-3);
        // The quad shows row `row` of six.
        platform::resetFrameLog();
        plate->draw();
        const auto* vertices = platform::frameLog().lastDraw()->vertexBuffer(0);
        ASSERT_NE(vertices, nullptr);
        const auto top = vertices->as<Kestrix::POSITION_TEXTURE_VERTEX>(0);
        const auto bottom = vertices->as<Kestrix::POSITION_TEXTURE_VERTEX>(3 * sizeof(Kestrix::POSITION_TEXTURE_VERTEX));
        EXPECT_FLOAT_EQ(top.texcoord.y, static_cast<float>(row) * 0.166f);
        EXPECT_FLOAT_EQ(bottom.texcoord.y, static_cast<float>(row) * 0.166f + 0.166f);
        EXPECT_FLOAT_EQ(bottom.texcoord.x, 1.0f);
        plate.reset();
        EXPECT_EQ(g_graphics->vertexBuffers.count("STG_DIFFICULTY_VB"), 0u);
    }
}

TEST_F(StgBannersTest, DifficultyPlateTimeline)
{
    EF_stg_difficulty plate("NORMAL");
    struct Step {
        int frame;
        double x, y, scaleY;
        const char* shader;
        float blink;
    };
    for (const Step& s : {Step{0, 224, 24, 0.75, "SIMPLE_COLOR", 0.0f}, Step{4, 224, 24, 0.75, "SIMPLE_COLOR", 0.75f},
             Step{175, 224, 24, 0.75, "SIMPLE_COLOR", 0.75f}, Step{179, 224, 24, 0.75, "SIMPLE_COLOR", 0.0f}, Step{180, 224, 24, 0.75, "SIMPLE", 0.0f},
             Step{275, 224, 24, 0.375, "SIMPLE", 0.0f}, Step{280, 528, 34.5, 0.0, "SIMPLE", 0.0f},
             Step{285, 528, 34.5, 0.375, "SIMPLE", 0.0f}, Step{290, 528, 34.5, 0.75, "SIMPLE", 0.0f}}) {
        SCOPED_TRACE(s.frame);
        while (plate.frame < s.frame)
            plate.update();
        const SeenQuad quad = drawnOnce(plate);
        EXPECT_NEAR(quad.x, s.x, 1e-3);
        EXPECT_NEAR(quad.y, s.y, 1e-3);
        EXPECT_NEAR(quad.height, 30.0 * s.scaleY, 1e-4);
        EXPECT_NEAR(quad.width, 96.0 * 0.75, 1e-4);
        EXPECT_EQ(quad.pixelShader, s.shader);
        if (std::string(s.shader) == "SIMPLE_COLOR") {
            EXPECT_FLOAT_EQ(quad.pixel(12), s.blink);
        } else {
            EXPECT_EQ(quad.pixelConstants, "");
        }
    }
    EXPECT_FALSE(plate.dead);
}

TEST_F(StgBannersTest, EachNewGameMakesOnePlateAndOnePoolWater)
{
    for (int game = 0; game < 2; ++game) {
        startGameQuietly();
        const auto& layer = g_effectManager->layers[3];
        ASSERT_EQ(layer.size(), 2u);
        EXPECT_NE(dynamic_cast<EF_stg_difficulty*>(layer[0].get()), nullptr);
        EXPECT_NE(dynamic_cast<EF_pool_water*>(layer[1].get()), nullptr);
        // The new plate's quad survives the old plate's end.
        EXPECT_TRUE(g_graphics->vertexBuffers["STG_DIFFICULTY_VB"]);
    }
}

TEST_F(StgBannersTest, PoolWaterRisesWithThePool)
{
    startGameQuietly();
    EF_pool_water water;
    for (int n = 0; n < 8; ++n)
        water.update();
    struct Case {
        std::int32_t pool;
        double y;
        float level;
    };
    for (const Case& c : {Case{10000, 386.0, 0.2f}, Case{0, 398.0, 0.0f}, Case{50000, 338.0, 1.0f}}) {
        SCOPED_TRACE(c.pool);
        scene->pointPool = c.pool;
        const SeenQuad quad = drawnOnce(water);
        EXPECT_EQ(quad.pixelShader, "POOL_WATER");
        EXPECT_EQ(quad.texture, "POOL_WATER");
        EXPECT_NEAR(quad.x, 527.0, 1e-3);
        EXPECT_NEAR(quad.y, c.y, 1e-3);
        EXPECT_NEAR(quad.width, 384.0 * 0.255, 1e-3);
        EXPECT_NEAR(quad.height, 520.0 * 0.115, 1e-3);
        EXPECT_NEAR(quad.pixel(0), 0.02, 1e-6);
        EXPECT_NEAR(quad.pixel(16), c.level, 1e-6);
    }
    // The surface phase repeats every 400 frames.
    while (water.frame < 404)
        water.update();
    EXPECT_NEAR(drawnOnce(water).pixel(0), 0.01, 1e-6);
}

} // namespace
} // namespace stg_test
