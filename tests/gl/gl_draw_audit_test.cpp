// The draw audit measures each draw the driver is given: the samples it
// shaded, the pixels it changed, and the logged draws it carried.
#include <platform/draw_audit.h>
#include <platform/frame_log.h>

#include "gl_fixture.h"

namespace gl_test {
namespace {

class GlDrawAudit : public GlSpriteTest {
protected:
    void prepare() override { addFlatTexture("WHITE", {255, 255, 255, 255}); }

    void TearDown() override
    {
        platform::setDrawAudit(false);
        GlSpriteTest::TearDown();
    }

    // An opaque 40 x 20 sprite centred on (x, y): 800 pixels.
    void drawBlock(double x, double y) { drawSprite("SIMPLE", "", "WHITE", x, y, 40, 20); }
};

TEST_F(GlDrawAudit, EachDriverDrawGivesItsSamplesChangedPixelsAndLoggedDraws)
{
    platform::frameLog().setEnabled(true);
    gfx.clearViews("DEFAULT", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    gfx.setViews("DEFAULT");
    gfx.setDepthStencilState("NOTHING");
    gfx.setBlendState("NOTHING");
    platform::setDrawAudit(true);
    // A block, the same block again (a read-back between keeps the two
    // apart), then six like blocks on one spot, which go as one draw.
    drawBlock(100, 100);
    targetPixels("DEFAULT");
    drawBlock(100, 100);
    targetPixels("DEFAULT");
    for (int i = 0; i < 6; ++i)
        drawBlock(300, 200);
    targetPixels("DEFAULT");
    const std::vector<platform::AuditedDraw> audited = platform::takeAuditedDraws();
    const auto logged = platform::frameLog().draws();

    struct Expected {
        std::uint32_t draws;
        std::uint64_t samples;
        std::uint64_t changed;
        std::size_t firstLogged;
    };
    const Expected expected[] = {{1, 800, 800, 0}, {1, 800, 0, 1}, {6, 4800, 800, 2}};
    ASSERT_EQ(audited.size(), std::size(expected));
    ASSERT_EQ(logged.size(), 8u);
    for (std::size_t i = 0; i < audited.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(audited[i].draws, expected[i].draws);
        EXPECT_EQ(audited[i].samples, expected[i].samples);
        EXPECT_EQ(audited[i].changed, expected[i].changed);
        ASSERT_EQ(audited[i].records.size(), expected[i].draws);
        for (std::size_t d = 0; d < expected[i].draws; ++d)
            EXPECT_EQ(audited[i].records[d], logged[expected[i].firstLogged + d].sequence);
    }

    // Off, nothing is measured.
    platform::setDrawAudit(false);
    drawBlock(200, 100);
    targetPixels("DEFAULT");
    EXPECT_TRUE(platform::takeAuditedDraws().empty());
}

} // namespace
} // namespace gl_test
