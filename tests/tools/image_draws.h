// The generated images as the game draws them, taken from the recorded
// draws of a running game and held against their manifest rows: a draw of
// a sprite must sample one cell of its row's grid, a cell that carries a
// label where the row is lettering, and the cell must have the size the
// game lays the sprite out for; in play, nothing but the field's background
// may hide the shooting field, no background may be so bright that what is
// added onto it (lasers, bullets, glows) is lost on it, and a picture laid
// over the whole screen or field has no frame at its edges.
//
//   testing_support::ImageDraws draws(rows, data.folder());
//   draws.watch(game, 4);                  // every fourth frame from now on
//   ... play ...
//   EXPECT_TRUE(draws.faults().empty()) << ...;
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <platform/frame_log.h>

#include "tests/support/headless_game.h"
#include "tools/datagen/datagen.h"

namespace testing_support {

class ImageDraws {
public:
    // The image rows of a manifest, whose files were generated under folder.
    ImageDraws(const std::vector<datagen::ManifestRow>& rows, std::filesystem::path folder);
    ~ImageDraws();
    ImageDraws(const ImageDraws&) = delete;
    ImageDraws& operator=(const ImageDraws&) = delete;

    // Takes the draws of one frame in every everyFrames of the game, from
    // its next pass on: the frame log records those frames only, since
    // recording every draw of a long run would take most of its time.
    void watch(HeadlessGame& game, int everyFrames);

    // Takes the draws of the frame presented last; inPlay: the frame shows
    // the shooting field.
    void takeFrame(const platform::FrameLog& log, bool inPlay);

    // One line per image and kind of fault, in path order.
    std::vector<std::string> faults() const;
    // The images drawn so far.
    std::set<std::string> drawn() const;

private:
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
        bool loaded = false;
    };
    struct Image {
        datagen::ManifestRow row;
        std::vector<std::string> labels;
        Picture picture;
    };
    struct Findings {
        int draws = 0;
        std::set<std::size_t> cells;
        std::set<std::string> offGrid;
        std::set<std::size_t> unlabelled;
        std::set<std::string> sizes;
        // The largest share of the field one draw hid, and the largest share
        // one draw of a background lit too brightly.
        double hidden = 0;
        double bright = 0;
        // Laid whole over the screen or field with a frame at its edges.
        bool framed = false;
    };

    const Picture& pictureOf(Image& image);
    void takeDraw(const platform::FrameLog& log, const platform::DrawRecord& draw, Image& image, bool field);

    std::map<std::string, Image> images_;
    std::map<std::string, Findings> findings_;
    std::filesystem::path folder_;
    HeadlessGame* watched_ = nullptr;
};

} // namespace testing_support
