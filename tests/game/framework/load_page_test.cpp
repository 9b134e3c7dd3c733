// The loading page from the first frame to the hand-over at frame 270: what
// it draws when, and the title resources it registers then.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <kestrix/constant_buffers.h>
#include <platform/fault.h>

#include "game/framework/fade_effects.h"
#include "game/framework/globals.h"
#include "game/framework/scene_change_effects.h"
#include "game/framework/scene_manager.h"
#include "game/framework/sprite_drawing.h"
#include "game/menu/load_page.h"
#include "game/menu/title_scene.h"
#include "tests/game/framework/effect_draw_checks.h"
#include "tests/support/headless_game.h"
#include "tests/support/test_images.h"

using namespace effect_checks;
using testing_support::HeadlessGame;

namespace {

// One picture the title needs: the key its texture is registered under, the file it is loaded from
// and the size to write it in. The size matters just for pictures whose quads are measured.
struct TitleImage {
    std::string key;
    std::string path;
    int width = 64;
    int height = 64;
};

// The fixture writes these files before the start and the hand-over test looks up the same keys,
// so a picture added to the title belongs in this one list.
std::vector<TitleImage> titleImages()
{
    const std::string title = "GAMEDATA\\img\\title\\";
    const std::string system = "GAMEDATA\\img\\system\\";
    const std::string stand = "GAMEDATA\\img\\player\\stand\\";
    // Sizes other than 64 by 64 make cells come out whole: 352 high for 11 menu rows of 32, 200
    // wide for 10 digits of 20, 182 high for 91 rows of 2. CLOUD_01, FERRIN_BOARD and FERRIN01
    // differ from the rest of their family, so a quad measured from the wrong member is noticed.
    std::vector<TitleImage> images = {
        {"TITLE_BACK", title + "title_back.png"}, {"TITLE_LOGO", title + "title_logo.png"},
        {"SUBTITLE_LOGO", title + "title_logo_eng.png"}, {"TITLE_MENU_W", title + "menu_w.png", 256, 352},
        {"TITLE_MENU_C", title + "menu_c.png"}, {"SMOKE", title + "smoke.png"}, {"WARNING", title + "warning.png"},
        {"TITLE_FERRIN", title + "ferrin.png"}, {"DOUSATAIKEN", title + "dousataiken.png"},
        {"VERSION", title + "ver.png"}, {"CLOUD_01", title + "cloud_01.png", 256, 128},
        {"CLOUD_02", title + "cloud_02.png", 32, 32}, {"CLOUD_03", title + "cloud_03.png"},
        {"CLOUD_04", title + "cloud_04.png"}, {"CLOUD_05", title + "cloud_05.png"},
        {"CLOUD_06", title + "cloud_06.png"}, {"CLOUD_07", title + "cloud_07.png"},
        {"CLOUD_08", title + "cloud_08.png"}, {"TOPIC_BACK", title + "topic_back.png"},
        {"TOPIC", title + "topic.png"}, {"DIFFICULTY", title + "difficulty.png"},
        {"TITLE_STONE", title + "stone.png"}, {"FERRIN_BOARD", title + "ferrin_board.png", 200, 100},
        {"HALDE_BOARD", title + "halde_board.png"}, {"POMELIN_BOARD", title + "pomelin_board.png"},
        {"BASIC_STRING", title + "basic_string.png"}, {"BASIC_NUMBER", title + "basic_number.png", 200, 20},
        {"BASIC_STRING_B", title + "basic_string_b.png"}, {"BASIC_NUMBER_B", title + "basic_number_b.png"},
        {"BASIC_STRING_Y", title + "basic_string_y.png"}, {"BASIC_NUMBER_Y", title + "basic_number_y.png"},
        {"BASIC_SLASH", title + "slash.png"}, {"BASIC_SLASH_B", title + "slash_b.png"},
        {"SPELL_NAME_1", title + "stage1_spell.png"}, {"SPELL_NAME_2", title + "stage2_spell.png"},
        {"SPELL_NAME_3", title + "stage3_spell.png"}, {"SPELL_NAME_1_B", title + "stage1_spell_b.png"},
        {"SPELL_NAME_2_B", title + "stage2_spell_b.png"}, {"SPELL_NAME_3_B", title + "stage3_spell_b.png"},
        {"MUSIC_EXPLAIN_1", title + "music_explain1.png"}, {"MUSIC_EXPLAIN_2", title + "music_explain2.png"},
        {"MUSIC_EXPLAIN_3", title + "music_explain3.png"}, {"MUSIC_EXPLAIN_4", title + "music_explain4.png"},
        {"MUSIC_EXPLAIN_SECRET", title + "music_explain_secret.png"}, {"MUSIC_TITLE", title + "music_title.png"},
        {"MUSIC_TITLE_Y", title + "music_title_y.png"}, {"CONFIG_MENU", title + "config.png"},
        {"CONFIG_NUMBER", title + "config_number.png", 220, 20}, {"KEYCONFIG_MENU", title + "keyconfig.png"},
        {"KEYCONFIG_MENU_HELP", title + "keyconfig_hojyo.png"}, {"MANUAL_INDEX", title + "manual_index.png"},
        {"TRI_ICON", title + "tri_icon.png"}, {"RESULT_CHARACTER", title + "result_character.png"},
        {"RESULT_DIFFICULTY", title + "result_difficulty.png", 128, 160}, {"RESULT_INFO", title + "result_info.png"},
        {"RESULT_GUIDE", title + "result_guide.png"}, {"RESULT_RETRY", title + "result_retry.png"},
        {"CHANGE_SCENE_STENCIL", system + "change_scene_stencil.png"},
        {"CHANGE_SCENE_BACK", system + "change_scene_back.png"}, {"SCORE_RANKING", system + "score_ranking.png"},
        {"SCORE_STAGE", system + "score_stage.png"}, {"NAME_REGISTER", system + "name_register.png", 64, 182},
        {"FERRIN01", stand + "ferrin01.png", 300, 400}, {"HALDE01", stand + "halde01.png"},
        {"POMELIN01", stand + "pomelin01.png"},
    };
    // Page 1 alone is 400 by 300, which shows that the quad shared by the manual pages is measured
    // from it.
    for (int i = 1; i <= 13; ++i) {
        const std::string n = std::to_string(i);
        images.push_back({"MANUAL_PAGE_" + n, title + "manual_" + n + ".png", i == 1 ? 400 : 64, i == 1 ? 300 : 64});
    }
    return images;
}

// A stand-in for the main menu: remembers the index it was entered with
// and adds one effect on entering.
class CountingEffect : public Effect {
public:
    // Counts its own updates, which lets a test tell whether the effect ran in the frame it was
    // added.
    void update() override { ++frame; }
    void draw() override {}
};

class MainMenuStandIn : public TitlePage {
public:
    using TitlePage::TitlePage;
    void enter(int* currentPageIndex, int cursor) override
    {
        ++enters;
        // Taken before the index is overwritten, since it shows what the loading page passed on.
        previousIndex = *currentPageIndex;
        *currentPageIndex = 1;
        this->cursor = cursor;
        g_effectManager->add(added, 1);
    }
    // The effects advance only through the current page, so the added effect moves in the
    // hand-over frame only if this page is also updated in it.
    void update() override { g_effectManager->update(); }

    int enters = 0;
    // -1 tells a page never entered from one entered with index 0.
    int previousIndex = -1;
    // Shared with the effect manager, so the test can still read the frame count after handing the
    // effect over.
    std::shared_ptr<CountingEffect> added = std::make_shared<CountingEffect>();
};

// Starts a headless game on the loading page with small generated pictures in place of the real
// ones. GoogleTest builds a new fixture for each test, so each one counts its frames from a fresh
// start.
class LoadPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The files go in before the start, because entering the loading page already loads its
        // own pictures. The title's pictures are read only at frame 270 but are written here as
        // well.
        game.writeFile("GAMEDATA\\img\\title\\load_screen.png", testing_support::makePng(640, 480));
        game.writeFile("GAMEDATA\\img\\title\\load_screen_str.png", testing_support::makePng(640, 480));
        game.writeFile("GAMEDATA\\img\\title\\load_string.png", testing_support::makePng(128, 54));
        game.writeFile("GAMEDATA\\img\\system\\cover.png", testing_support::makePng(32, 32));
        for (const TitleImage& image : titleImages())
            game.writeFile(image.path, testing_support::makePng(image.width, image.height));
        // A failed start ends the set-up here and GoogleTest skips the test body, so g_titleScene
        // is not dereferenced without a scene.
        ASSERT_TRUE(game.start());
        // The loading page alone: without a main menu nothing joins the
        // layers after the hand-over.
        titleScene().pages[1].reset();
    }

    // Valid only once the game has started, as it dereferences the global scene.
    TitleScene& titleScene() const { return *g_titleScene; }

    // The textures of the last presented frame's draws, in order.
    std::vector<std::string> lastFrameTextures() const
    {
        std::vector<std::string> textures;
        for (const auto* draw : game.frameLog().lastFrameDraws())
            textures.push_back(draw->texture());
        return textures;
    }

    // The four vertices of a registered quad, read back through a draw.
    std::vector<Kestrix::POSITION_TEXTURE_VERTEX> quad(const std::string& key) const
    {
        // Draws the quad once so that its vertex buffer is bound, then reads the bytes from the
        // log. If the buffer bound there has another name, the key was not drawn and the result
        // stays empty, which is why callers assert four vertices first. The call adds a draw of
        // its own to the log.
        drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", key, "");
        std::vector<Kestrix::POSITION_TEXTURE_VERTEX> vertices;
        const auto* buffer = game.frameLog().lastDraw()->vertexBuffer(0);
        if (!buffer || buffer->name != key)
            return vertices;
        // A vertex is 20 bytes, three floats of position and two of texture coordinates, so a quad
        // of 80 bytes gives four.
        for (std::size_t i = 0; i * 20 < buffer->bytes.size(); ++i)
            vertices.push_back(buffer->as<Kestrix::POSITION_TEXTURE_VERTEX>(i * 20));
        return vertices;
    }

    HeadlessGame game;
};

} // namespace

TEST_F(LoadPageTest, EnterShowsTheLoadingPicturesCaptionAndFadeIn)
{
    ASSERT_NE(dynamic_cast<LoadPage*>(titleScene().currentPage), nullptr);
    EXPECT_EQ(titleScene().currentPageIndex, 0);
    EXPECT_TRUE(titleScene().currentPage->initialized);
    for (const char* key : {"LOAD_SCREEN", "LOAD_SCREEN_STR", "COVER"})
        EXPECT_TRUE(registered(g_graphics->textures, key)) << key;

    const auto& layers = g_effectManager->layers;
    // The caption sits in layer 0 and the fade in layer 1; the frame test relies on this when it
    // looks for the ripple behind the caption in layer 0.
    ASSERT_EQ(layers[0].size(), 1u);
    const auto* caption = dynamic_cast<EF_load_string*>(layers[0][0].get());
    ASSERT_NE(caption, nullptr);
    // As long as the loading page itself, which hands over at frame 270.
    EXPECT_EQ(caption->lifetime, 270);
    EXPECT_FALSE(caption->masked);
    ASSERT_EQ(layers[1].size(), 1u);
    const auto* fade = dynamic_cast<EF_fadeIO*>(layers[1][0].get());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration, 30);
    EXPECT_NE(fade->mode, 1);
    EXPECT_EQ(fade->delay, 0);

    // A repeated enter makes nothing twice.
    int index = 5;
    // Starting from 5, an index of 0 can only come from this call. The new cursor is taken over,
    // while the layers still hold one effect each.
    titleScene().currentPage->enter(&index, 3);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(titleScene().currentPage->cursor, 3);
    EXPECT_EQ(layers[0].size(), 1u);
    EXPECT_EQ(layers[1].size(), 1u);
}

TEST_F(LoadPageTest, FramesDrawBackgroundCaptionLetteringFadeThenTheRipple)
{
    game.step();
    // Drawing order is stacking order: the caption lies over the background, the lettering over
    // the caption, and the fade's cover over everything.
    EXPECT_EQ((std::vector<std::string>{"LOAD_SCREEN", "LOAD_STRING", "LOAD_SCREEN_STR", "COVER"}),
        lastFrameTextures());
    const auto draws = game.frameLog().lastFrameDraws();
    ASSERT_EQ(draws.size(), 4u);
    const auto& lettering = *draws[2];
    // The lettering goes to both targets at once, so its picture also ends up in SECOND, the
    // texture the ripple draws from later on.
    EXPECT_EQ(targets(lettering), "DEFAULT+SECOND");
    EXPECT_EQ(lettering.depthStencilState.name, "NOTHING");
    EXPECT_EQ(lettering.blendState.name, "ALPHA");
    EXPECT_EQ(pixelShader(lettering), "SIMPLE_PS");
    EXPECT_EQ(vertexBuffer(lettering), "2D_ALL_VB");
    expectWorld(lettering, 320.0, 240.0, 640.0, 480.0, 1.0, 1.0, 0.0);
    // The cover loses 1/30 of its alpha per frame of the 30-frame fade, so after the first frame
    // it stands at about 0.967.
    EXPECT_NEAR(pixelConstants<Kestrix::CB_PIXEL_COLOR_ALPHA>(*draws[3]).alpha, 1.0 - 1.0 / 30.0, 1e-6);

    // The ripple starts in frame 30, not 29; the fade is gone by then.
    game.stepFrames(28);
    // One step and then 28 more make 29 frames, the last one without a ripple.
    EXPECT_EQ(g_effectManager->layers[0].size(), 1u);
    EXPECT_EQ(titleScene().currentPage->frame, 29);
    game.step();
    ASSERT_EQ(g_effectManager->layers[0].size(), 2u);
    const auto* ripple = dynamic_cast<EF_water_ripple*>(g_effectManager->layers[0][1].get());
    ASSERT_NE(ripple, nullptr);
    EXPECT_EQ(ripple->lifetime, 270);
    EXPECT_FALSE(ripple->masked);
    EXPECT_TRUE(g_effectManager->layers[1].empty());
    // Still four draws, but not the same four: COVER has gone with the fade, and the ripple,
    // drawing from SECOND, comes between the caption and the lettering.
    EXPECT_EQ((std::vector<std::string>{"LOAD_SCREEN", "LOAD_STRING", "SECOND", "LOAD_SCREEN_STR"}),
        lastFrameTextures());
    ASSERT_EQ(game.frameLog().lastFrameDraws().size(), 4u);
    EXPECT_EQ(pixelShader(*game.frameLog().lastFrameDraws()[2]), "WATER_RIPPLE_PS");
}

TEST_F(LoadPageTest, Frame270RegistersTheTitleAssetsAndHandsOver)
{
    // One frame short of the hand-over: nothing of the title may be registered yet, and the
    // caption and the ripple are still running.
    game.stepFrames(269);
    EXPECT_FALSE(registered(g_graphics->textures, "TITLE_BACK"));
    EXPECT_TRUE(registered(g_graphics->textures, "LOAD_SCREEN"));
    EXPECT_EQ(g_effectManager->layers[0].size(), 2u);
    // Messages from the start of the game are left out, so that only those of the hand-over frame
    // count as failures.
    const std::size_t messagesBefore = game.messages().size();

    // Empties the log so that the clears examined further down belong to frame 270 alone.
    game.frameLog().reset();
    game.step();

    // Every path was found, every buffer made and every shader compiled.
    const auto messages = game.messages();
    for (std::size_t i = messagesBefore; i < messages.size(); ++i)
        ADD_FAILURE() << messages[i];

    const auto images = titleImages();
    // 65 pictures listed by name and 13 manual pages. The count guards the list itself against a
    // lost entry.
    EXPECT_EQ(images.size(), 78u);
    for (const TitleImage& image : images)
        EXPECT_TRUE(registered(g_graphics->textures, image.key)) << image.key;
    // The loading page gives its own two pictures back, while COVER has to stay registered past
    // the hand-over.
    EXPECT_FALSE(registered(g_graphics->textures, "LOAD_SCREEN"));
    EXPECT_FALSE(registered(g_graphics->textures, "LOAD_SCREEN_STR"));
    EXPECT_TRUE(registered(g_graphics->textures, "COVER"));
    // The caption and the ripple went with their resources.
    EXPECT_FALSE(registered(g_graphics->textures, "LOAD_STRING"));
    EXPECT_FALSE(registered(g_graphics->pixelShaders, "WATER_RIPPLE_PS"));

    std::vector<std::string> buffers = {"TITLE_BACK_VB", "TITLE_LOGO_VB", "SUBTITLE_LOGO_VB", "SMOKE_VB",
        "WARNING_VB", "TITLE_FERRIN_VB", "DOUSATAIKEN_VB", "VERSION_VB", "TOPIC_BACK_VB", "CHANGE_SCENE_STENCIL_VB",
        "SCORE_RANKING_VB", "SCORE_STAGE_VB", "TRI_ICON_VB", "RESULT_GUIDE_VB", "RESULT_RETRY_VB", "BASIC_SLASH_VB",
        "CLOUD_VB", "STAND_VB", "BOARD_VB", "MANUAL_PAGE_VB", "MUSIC_EXPLAIN_VB_SECRET", "TITLE_STONE_VB"};
    // These are numbered from 1, unlike the rows below, which start at 0.
    for (int i = 1; i <= 4; ++i)
        buffers.push_back("MUSIC_EXPLAIN_VB_" + std::to_string(i));
    // Key stem and number of quads. A count of 9 stands for the suffixes 0 to 8.
    const std::pair<const char*, int> rows[] = {{"SPELL_NAME_1_VB_", 9}, {"SPELL_NAME_2_VB_", 13},
        {"SPELL_NAME_3_VB_", 21}, {"BASIC_STRING_VB_", 2}, {"MENU_VB_", 11}, {"TOPIC_VB_", 10},
        {"CONFIG_MENU_VB_", 5}, {"CONFIG_NUMBER_VB_", 11}, {"KEYCONFIG_MENU_VB_", 12},
        {"KEYCONFIG_MENU_HELP_VB_", 4}, {"MANUAL_INDEX_VB_", 13}, {"MUSIC_TITLE_VB_", 4},
        {"RESULT_CHARACTER_VB_", 3}, {"RESULT_INFO_VB_", 3}, {"NAME_REGISTER_VB_", 91}, {"BASIC_NUMBER_VB_", 10},
        {"RESULT_DIFFICULTY_VB_", 8}, {"DIFFICULTY_VB_", 6}};
    for (const auto& [base, count] : rows) {
        for (int i = 0; i < count; ++i)
            buffers.push_back(base + std::to_string(i));
        // The first index past the end must be missing, which makes the count exact instead of a
        // lower bound.
        EXPECT_FALSE(registered(g_graphics->vertexBuffers, base + std::to_string(count))) << base;
    }
    for (const std::string& key : buffers)
        EXPECT_TRUE(registered(g_graphics->vertexBuffers, key)) << key;
    // Keys that might be expected but must not exist: the clouds, the standing pictures and the
    // manual pages share one quad per family, and the difficulty quads exist only with a number.
    for (const char* key : {"CLOUD_02_VB", "HALDE01_VB", "DIFFICULTY_VB", "TITLE_MENU_C_VB", "MANUAL_PAGE_2_VB"})
        EXPECT_FALSE(registered(g_graphics->vertexBuffers, key)) << key;

    for (const char* key : {"RADIAL_BLUR_PS", "DL_ANGLE_LOW_PS", "DL_ANGLE_HIGH_PS", "DL_RIGHT_PS", "DL_LEFT_PS",
             "DL_TOP_PS", "DL_BOTTOM_PS"})
        EXPECT_TRUE(registered(g_graphics->pixelShaders, key)) << key;

    // Every effect layer emptied; the two targets cleared to clear black.
    for (int layer = 0; layer < EffectManager::LAYER_COUNT; ++layer)
        EXPECT_TRUE(g_effectManager->layers[static_cast<std::size_t>(layer)].empty()) << layer;
    std::vector<const platform::ClearRecord*> colourClears;
    for (const auto& clear : game.frameLog().clears())
        if (clear.kind == platform::ClearRecord::Kind::RenderTarget)
            colourClears.push_back(&clear);
    // Stops the test before the first two entries are indexed. Their order counts too: DEFAULT is
    // cleared before SECOND.
    ASSERT_GE(colourClears.size(), 2u);
    EXPECT_EQ(colourClears[0]->view.name, "DEFAULT");
    EXPECT_EQ(colourClears[1]->view.name, "SECOND");
    for (int i = 0; i < 2; ++i)
        for (float channel : colourClears[static_cast<std::size_t>(i)]->colour)
            EXPECT_EQ(channel, 0.0f);

    // Without a main menu the page index alone moves on.
    EXPECT_EQ(titleScene().currentPageIndex, 1);
    // A few more frames show that nothing puts an effect back once the layers are empty.
    game.stepFrames(5);
    for (int layer = 0; layer < EffectManager::LAYER_COUNT; ++layer)
        EXPECT_TRUE(g_effectManager->layers[static_cast<std::size_t>(layer)].empty()) << layer;
}

TEST_F(LoadPageTest, MainMenuIsEnteredFromIndexZeroAndItsEffectsRunThatFrame)
{
    auto standIn = std::make_unique<MainMenuStandIn>(&titleScene());
    // The scene takes ownership in the next line, so a plain pointer is kept to watch the page
    // through.
    MainMenuStandIn* menu = standIn.get();
    titleScene().pages[1] = std::move(standIn);

    game.stepFrames(269);
    EXPECT_EQ(menu->enters, 0);
    game.step();
    EXPECT_EQ(menu->enters, 1);
    // Index 0 means the loading page left its own index in place and let the menu's enter set the
    // new one.
    EXPECT_EQ(menu->previousIndex, 0);
    EXPECT_EQ(menu->cursor, 0);
    EXPECT_EQ(titleScene().currentPage, menu);
    EXPECT_EQ(titleScene().currentPageIndex, 1);
    // Added on entering, after the clear, and updated once in that frame.
    ASSERT_EQ(g_effectManager->layers[1].size(), 1u);
    // One update, not zero: the new page already runs in the frame in which it is entered.
    EXPECT_EQ(menu->added->frame, 1);

    game.step();
    // One more frame adds one more update, while the loading page's own count stays at 270.
    EXPECT_EQ(menu->added->frame, 2);
    EXPECT_EQ(titleScene().pages[0]->frame, 270) << "the loading page no longer runs";
}

TEST_F(LoadPageTest, TitleQuadsTakeTheirSizeAndCellsFromTheirOwnTexture)
{
    // The title quads are made in frame 270, so the test has to run up to the hand-over before it
    // can read them.
    game.stepFrames(270);
    const float sx = static_cast<float>(g_screenScaleX);
    const float sy = static_cast<float>(g_screenScaleY);

    struct Sized {
        const char* key;
        float width, height;
    };
    // The family quads follow one picture alone.
    const Sized sized[] = {{"CLOUD_VB", 256, 128}, {"STAND_VB", 300, 400}, {"BOARD_VB", 200, 100},
        {"MANUAL_PAGE_VB", 400, 300}, {"MENU_VB_3", 256, 32}, {"NAME_REGISTER_VB_5", 64, 2},
        {"BASIC_NUMBER_VB_4", 20, 20}, {"CONFIG_NUMBER_VB_10", 20, 20}, {"RESULT_DIFFICULTY_VB_1", 128, 20}};
    for (const Sized& s : sized) {
        SCOPED_TRACE(s.key);
        const auto v = quad(s.key);
        ASSERT_EQ(v.size(), 4u);
        // Vertices 0 and 3 are opposite corners, so their difference is the size wherever the quad
        // is placed. Positions are in window pixels, hence the scale factors.
        EXPECT_FLOAT_EQ(v[3].position.x - v[0].position.x, s.width * sx);
        EXPECT_FLOAT_EQ(v[3].position.y - v[0].position.y, s.height * sy);
    }

    struct Cell {
        const char* key;
        double uMin, uMax, vMin, vMax;
    };
    // Three sheets step their cells by a share of their own.
    const Cell cells[] = {
        {"NAME_REGISTER_VB_2", 0.0, 1.0, 2 * 0.011002, 3 * 0.011002},
        {"BASIC_NUMBER_VB_3", 3 * 0.1008, 4 * 0.1008, 0.0, 1.0},
        {"RESULT_DIFFICULTY_VB_7", 0.0, 1.0, 7 * 0.138, 8 * 0.138},
        {"MENU_VB_10", 0.0, 1.0, 10.0 / 11.0, 1.0},
        {"CONFIG_NUMBER_VB_1", 1.0 / 11.0, 2.0 / 11.0, 0.0, 1.0},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.key);
        const auto v = quad(c.key);
        ASSERT_EQ(v.size(), 4u);
        EXPECT_NEAR(v[0].texcoord.x, c.uMin, 1e-5);
        EXPECT_NEAR(v[3].texcoord.x, c.uMax, 1e-5);
        EXPECT_NEAR(v[0].texcoord.y, c.vMin, 1e-5);
        EXPECT_NEAR(v[3].texcoord.y, c.vMax, 1e-5);
    }

    // The centred 3D quads: y up, exactly four vertices.
    for (int n = 0; n <= 5; ++n) {
        SCOPED_TRACE(n);
        const auto v = quad("DIFFICULTY_VB_" + std::to_string(n));
        ASSERT_EQ(v.size(), 4u);
        const float a = 0.37092307f;
        const float top = 0.166f * static_cast<float>(n);
        // Written as a sum, not as 0.166 * (n + 1), because the values are compared exactly and
        // floats can round differently between the two. The last row ends near 0.996, just short
        // of 1.
        const float bottom = 0.166f * static_cast<float>(n) + 0.166f;
        // Corners run bottom left, top left, bottom right, top right. With y up, the lower corners
        // take the larger v.
        const float expected[4][4] = {{-1, -a, 0, bottom}, {-1, a, 0, top}, {1, -a, 1, bottom}, {1, a, 1, top}};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(v[i].position.x, expected[i][0]);
            EXPECT_EQ(v[i].position.y, expected[i][1]);
            EXPECT_EQ(v[i].position.z, 0.0f);
            EXPECT_EQ(v[i].texcoord.x, expected[i][2]);
            EXPECT_EQ(v[i].texcoord.y, expected[i][3]);
        }
    }
    const auto stone = quad("TITLE_STONE_VB");
    ASSERT_EQ(stone.size(), 4u);
    // 0.734375 is 47/64 and therefore exact in a float, so plain equality is fine here.
    EXPECT_EQ(stone[1].position.y, 0.734375f);
    EXPECT_EQ(stone[0].texcoord.y, 1.0f);
    EXPECT_EQ(stone[1].texcoord.y, 0.0f);
}

TEST_F(LoadPageTest, HandOverHappensWhateverFailsToBeCreated)
{
    // Stops a frame early so that the failures set up below strike the registration and not the
    // loading page's own start.
    game.stepFrames(269);
    const std::size_t messagesBefore = game.messages().size();
    // Every buffer and texture of the registration fails.
    platform::fault::failNext("CreateBuffer", 100000);
    // A count far above what the frame can use up, so each creation in it fails. The reset after
    // the step lets the frames that follow create resources again.
    platform::fault::failNext("CreateTexture2D", 100000);
    game.step();
    platform::fault::reset();

    // The page moves on and the layers are emptied although nothing could be made: the hand-over
    // does not wait for the resources.
    EXPECT_EQ(titleScene().currentPageIndex, 1);
    for (int layer = 0; layer < EffectManager::LAYER_COUNT; ++layer)
        EXPECT_TRUE(g_effectManager->layers[static_cast<std::size_t>(layer)].empty()) << layer;
    // A failed creation leaves no entry behind, so a lookup by key finds nothing instead of an
    // empty resource.
    EXPECT_FALSE(registered(g_graphics->textures, "TITLE_BACK"));
    EXPECT_FALSE(registered(g_graphics->vertexBuffers, "DIFFICULTY_VB_0"));
    EXPECT_FALSE(registered(g_graphics->vertexBuffers, "TITLE_STONE_VB"));

    // The seven quads the game builds itself each report their failure.
    const auto messages = game.messages();
    // Six difficulty quads and the stone make seven. The check asks for at least that many, so the
    // same message from another buffer does not upset it.
    int quadFailures = 0;
    for (std::size_t i = messagesBefore; i < messages.size(); ++i)
        quadFailures += messages[i] == "頂点バッファの作成に失敗しました。" ? 1 : 0;
    EXPECT_GE(quadFailures, 7);
    // The title has to keep running with its pictures and quads missing, so a few frames are drawn
    // without them.
    game.stepFrames(3);
    EXPECT_TRUE(game.running());
}
