// The check of generated images against the draws that use them, on draws
// written by hand into a frame log: what it must find, and what it must let
// pass.
#include <array>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <platform/frame_log.h>

#include "tests/support/scratch_folder.h"
#include "tests/tools/image_draws.h"
#include "tools/datagen/datagen.h"

namespace {

using testing_support::ImageDraws;
using testing_support::ScratchFolder;

// A quad of the 2D sprite pipeline, as the engine records it: the cell's
// quad (cellWidth x cellHeight pixels, texture coordinates u0..u1, v0..v1),
// laid out as width x height round (x, y), unscaled and unturned.
struct Sprite {
    // Texture path and cell geometry; u and v are fractions of the whole picture, so the upper of
    // two stacked cells is v 0 to 0.5.
    const char* path;
    double cellWidth, cellHeight;
    double u0, u1, v0, v1;
    double x, y, width, height;
    bool added = false;
};

// Fills in one draw record by hand: state, texture, vertices, then the constant buffer with the
// placement. The laid-out size is never stored as such. It shows only in the gap between the
// quad's origin and the noted centre: a width of 317 centred on x = 200 puts the origin at 41.5,
// and twice the gap of 158.5 gives 317 back.
void drawSprite(platform::FrameLog& log, const Sprite& s)
{
    platform::DrawRecord& draw = log.addDraw();
    draw.count = 4;
    draw.topology = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
    draw.ps.shader.name = "SIMPLE_PS";
    draw.blendDesc.RenderTarget[0].BlendEnable = TRUE;
    // The destination factor is what tells an added draw from a covering one: ONE keeps all of
    // what lies beneath, while INV_SRC_ALPHA lets opaque pixels replace it.
    draw.blendDesc.RenderTarget[0].DestBlend = s.added ? D3D11_BLEND_ONE : D3D11_BLEND_INV_SRC_ALPHA;

    platform::LoggedView view;
    view.object = &log;
    view.name = "KEY";
    view.texture.name = s.path;
    draw.ps.shaderResources.push_back(view);

    // Strip order: top left, bottom left, top right, bottom right, so that four vertices make the
    // two triangles of the quad.
    const float corners[4][5] = {
        {0, 0, 0, static_cast<float>(s.u0), static_cast<float>(s.v0)},
        {0, static_cast<float>(s.cellHeight), 0, static_cast<float>(s.u0), static_cast<float>(s.v1)},
        {static_cast<float>(s.cellWidth), 0, 0, static_cast<float>(s.u1), static_cast<float>(s.v0)},
        {static_cast<float>(s.cellWidth), static_cast<float>(s.cellHeight), 0, static_cast<float>(s.u1),
            static_cast<float>(s.v1)},
    };
    platform::LoggedBuffer quad;
    quad.object = &log;
    // Three position floats and two texture floats of 4 bytes each; the four vertices take 80
    // bytes.
    quad.stride = 20;
    quad.bytes.resize(sizeof corners);
    std::memcpy(quad.bytes.data(), corners, sizeof corners);
    draw.vertexBuffers.push_back(quad);

    // The world matrix moves the quad so that a width x height sprite
    // would be centred on (x, y); the buffer holds it transposed.
    std::array<float, 16> world = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0,
        static_cast<float>(s.x - s.width / 2), static_cast<float>(s.y - s.height / 2), 0, 1};
    platform::LoggedBuffer cb;
    cb.object = &log;
    cb.name = "CB_VERTEX_2D";
    cb.bytes.resize(80);
    // Element (r, c) goes to float c * 4 + r. The x shift, world[12] at row 3 and column 0, thus
    // lands in float 3, at byte 12. The matrix fills the first 64 of the 80 bytes.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            std::memcpy(cb.bytes.data() + (c * 4 + r) * 4, &world[static_cast<std::size_t>(r * 4 + c)], 4);
    draw.vs.constantBuffers.push_back(cb);
    // The place is noted with the matrix as it was before transposing, together with the centre
    // the sprite was meant for.
    log.noteSpritePlace(world.data(), {static_cast<float>(s.x), static_cast<float>(s.y)});
}

class ImageDrawsCheck : public ::testing::Test {
protected:
    // Renders every manifest row to disk, because the checker is given a folder of generated files
    // and not pixels. The menu picture is 64 x 32 in one column and two rows, so a cell is 64 x
    // 16; its text labels the first cell "Yes" and leaves the second blank. A failed assertion
    // here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_FALSE(folder_.path().empty());
        std::istringstream manifest(
            "path,kind,width,height,cols,rows,style,colour,text\n"
            "GAMEDATA\\img\\menu.png,image,64,32,1,2,plate,WHITE,Yes| \n"
            "GAMEDATA\\img\\veil.png,image,384,448,1,1,fill,BLACK,\n"
            "GAMEDATA\\img\\back\\sky.png,image,384,448,1,1,fill,WHITE,\n"
            "GAMEDATA\\img\\back\\dusk.png,image,384,448,1,1,picture,#203040,\n"
            "GAMEDATA\\img\\back\\board.png,image,384,448,1,1,picture,#203040,Board\n");
        std::string error;
        ASSERT_TRUE(datagen::parseManifest(manifest, rows_, error)) << error;
        for (const auto& row : rows_) {
            const std::filesystem::path file = folder_.path() / datagen::diskPath(row.path);
            std::filesystem::create_directories(file.parent_path());
            ASSERT_TRUE(datagen::writeFile(file.string(), datagen::encodeImage(datagen::renderImage(row), row.path)));
        }
    }

    // The faults found in one frame of play that draws these sprites.
    std::vector<std::string> faultsOf(const std::vector<Sprite>& sprites)
    {
        // A new log and a new checker for each call, so that findings of one case cannot turn up
        // in the next.
        platform::FrameLog log;
        for (const Sprite& sprite : sprites)
            drawSprite(log, sprite);
        // The present ends the frame; takeFrame looks at the frame presented last, so the draws
        // have to be logged before it.
        log.addPresent();
        ImageDraws draws(rows_, folder_.path());
        draws.takeFrame(log, true);
        return draws.faults();
    }

    ScratchFolder folder_;
    std::vector<datagen::ManifestRow> rows_;
};

TEST_F(ImageDrawsCheck, FindsWrongCellsSizesCoversGlareAndFrames)
{
    const Sprite yes{"GAMEDATA\\img\\menu.png", 64, 16, 0, 1, 0, 0.5, 200, 100, 64, 16};
    struct Case {
        const char* what;
        Sprite sprite;
        std::string fault; // empty: none
    };
    // On the 32 pixel high menu picture, v 0.5 to 1 is exactly cell 1, while 0.25 to 0.75 is
    // pixels 8 to 24 and straddles both cells. The full-size pictures, centred on (224, 240), span
    // x 32 to 416 and y 16 to 464.
    const Case cases[] = {
        {"a labelled cell at its size", yes, ""},
        {"the blank cell", {"GAMEDATA\\img\\menu.png", 64, 16, 0, 1, 0.5, 1, 200, 100, 64, 16}, "draws cell 1, which carries no label"},
        {"across two cells", {"GAMEDATA\\img\\menu.png", 64, 16, 0, 1, 0.25, 0.75, 200, 100, 64, 16}, "not a cell of its grid"},
        {"laid out larger than its cell", {"GAMEDATA\\img\\menu.png", 64, 16, 0, 1, 0, 0.5, 200, 100, 317, 2},
            "laid out as 317.0 x 2.0, its cell is 64.0 x 16.0"},
        {"an opaque veil over the field", {"GAMEDATA\\img\\veil.png", 384, 448, 0, 1, 0, 1, 224, 240, 384, 448},
            "one draw hides 100% of the field"},
        {"the same veil added", {"GAMEDATA\\img\\veil.png", 384, 448, 0, 1, 0, 1, 224, 240, 384, 448, true}, ""},
        {"a white background", {"GAMEDATA\\img\\back\\sky.png", 384, 448, 0, 1, 0, 1, 224, 240, 384, 448},
            "a background that lights 100% of the field too brightly"},
        {"a background picture over the field",
            {"GAMEDATA\\img\\back\\dusk.png", 384, 448, 0, 1, 0, 1, 224, 240, 384, 448}, ""},
        {"a framed picture over the field",
            {"GAMEDATA\\img\\back\\board.png", 384, 448, 0, 1, 0, 1, 224, 240, 384, 448}, "with a frame at its edges"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> faults = faultsOf({c.sprite});
        if (c.fault.empty()) {
            // The message is only evaluated when the expectation fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(faults.empty()) << faults.front();
        } else {
            // Exactly one fault: a case must not set off a second rule as well. This has to be an
            // assertion, since the next lines read faults[0].
            ASSERT_EQ(faults.size(), 1u);
            EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
            // Searching backwards from position 0 can only match at the start, so this checks that
            // the line begins with the image's path.
            EXPECT_EQ(faults[0].rfind(c.sprite.path, 0), 0u) << faults[0];
        }
    }
}

} // namespace
