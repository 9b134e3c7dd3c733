// The placeholder data tools: manifest reading, the archive packer, and the
// files the generator writes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <kestrix/memory_map_manager.h>

#include "tests/support/scratch_folder.h"
#include "tools/datagen/datagen.h"

namespace fs = std::filesystem;
using datagen::Bytes;
using testing_support::ScratchFolder;

namespace {

// The bytes are taken as they are, with no end mark added. A literal passed here becomes a
// std::string first and would stop at its first zero byte, so data holding zeros needs a string
// built with its length.
Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Parent folders are made first, since an ofstream creates none. Binary mode keeps line ends and
// raw bytes unchanged on every platform, and the temporary stream closes at the end of its
// statement, so the file is complete for the next reader.
void writeText(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Lowest byte first: 44 AC 00 00 (hex) reads as 44100. The top byte is made unsigned before its
// shift, because a byte of 0x80 or more shifted by 24 would not fit a signed int. The caller sees
// to it that at + 3 lies within b.
std::uint32_t le32(const Bytes& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Gives the raw 16 bits. A caller reading sound samples casts the result to a signed type to get
// negative values back.
std::uint16_t le16(const Bytes& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

} // namespace

// --- the archive ---------------------------------------------------------------

TEST(ArchivePacker, WritesTheIndexThenTheDataBackToBack)
{
    // Two entries of 12 and 5 bytes: the index is 17 bytes, the end mark
    // sits at byte 17, a.txt fills bytes 18 to 29 and b.bin 30 to 34.
    const std::vector<datagen::ArchiveEntry> entries = {
        {"a.txt", bytesOf("hello world!")},
        {"b.bin", bytesOf("\x01\x02?\"\x05")},
    };
    Bytes out;
    std::string error;
    ASSERT_TRUE(datagen::buildArchive(entries, out, error)) << error;
    // The second entry's data holds a question mark and a double quote, the two marks the index
    // itself uses. They are expected unescaped: only the first question mark ends the index, and
    // the data is found by sizes alone.
    const std::string expected = std::string("12\"a.txt\"5\"b.bin\"?") + "hello world!" + "\x01\x02?\"\x05";
    EXPECT_EQ(std::string(out.begin(), out.end()), expected);
    EXPECT_EQ(out[17], '?');
    EXPECT_EQ(out.size(), 35u);
}

TEST(ArchivePacker, EmptyIndexIsTheEndMarkAlone)
{
    Bytes out;
    std::string error;
    ASSERT_TRUE(datagen::buildArchive({}, out, error));
    EXPECT_EQ(out, bytesOf("?"));

    // An empty entry still has its digit and takes no data bytes.
    ASSERT_TRUE(datagen::buildArchive({{"GAMEDATA\\empty.csv", {}}, {"GAMEDATA\\x", bytesOf("x")}}, out, error));
    // The same out still held the lone end mark from the call above, so this equality also
    // requires buildArchive to replace the old content, not append to it.
    EXPECT_EQ(std::string(out.begin(), out.end()), "0\"GAMEDATA\\empty.csv\"1\"GAMEDATA\\x\"?x");
}

// A quote inside a name would end the name early in the index, so it is refused with a message
// that says so. The length limit is tried on both sides: 1023 characters pass and 1024 do not.
TEST(ArchivePacker, RefusesNamesTheFormatCannotCarry)
{
    Bytes out;
    std::string error;
    EXPECT_FALSE(datagen::buildArchive({{"GAMEDATA\\a\"b", bytesOf("x")}}, out, error));
    EXPECT_NE(error.find("double quote"), std::string::npos);
    EXPECT_FALSE(datagen::buildArchive({{std::string(1024, 'n'), bytesOf("x")}}, out, error));
    EXPECT_TRUE(datagen::buildArchive({{std::string(1023, 'n'), bytesOf("x")}}, out, error));
}

TEST(ArchivePacker, PacksAFolderAndEveryEntryReadsBackByteForByte)
{
    ScratchFolder dir;
    ASSERT_FALSE(dir.path().empty());
    // The image entry is built with its length of 14 because it contains zero bytes; as a plain
    // literal it would end after the first 8. The other entries cover an empty file, CR LF line
    // ends and an upper-case folder name.
    std::map<std::string, std::string> files = {
        {"GAMEDATA/img/title/load_screen.png", std::string("\x89PNG\r\n\x1a\n\0\0data", 14)},
        {"GAMEDATA/se/system/select.wav", "RIFF....WAVE"},
        {"GAMEDATA/scenario/music_room.csv", "a,b,\r\nc\r\n"},
        {"GAMEDATA/scenario/empty.csv", ""},
        {"GAMEDATA/Img/Upper.png", "case kept"},
    };
    for (const auto& [path, content] : files)
        writeText(dir.path() / path, content);
    // Lies beside the GAMEDATA folder, not in it. The lookup of this name further down must find
    // nothing.
    writeText(dir.path() / "outside.txt", "not packed");

    // The archive is written into the folder being packed, but outside GAMEDATA, so it does not
    // become an entry of itself.
    const std::string archive = (dir.path() / "GAMEDATA.dat").string();
    std::string error;
    ASSERT_TRUE(datagen::packFolder(dir.path().string(), archive, error)) << error;

    // The engine's archive object finds every file under its game path,
    // backslashes and letter case as on disk, with exactly its bytes.
    {
        // Lives only in this block, so it is destroyed before the archive is read again and the
        // folder packed a second time.
        MemoryMapManager map(archive.c_str());
        ASSERT_TRUE(map.isUseDat());
        for (const auto& [path, content] : files) {
            std::string name = path;
            for (char& ch : name)
                if (ch == '/')
                    ch = '\\';
            ASSERT_EQ(map.getFileSize(name), static_cast<int>(content.size())) << name;
            // For an empty file only the size is compared; there is no byte a pointer could lead
            // to.
            if (!content.empty()) {
                const char* data = map.getFilePointer(name);
                ASSERT_NE(data, nullptr) << name;
                EXPECT_EQ(std::string(data, content.size()), content) << name;
            }
        }
        // Names match exactly: forward slashes, another letter case and a file that was not packed
        // each give a null pointer.
        EXPECT_EQ(map.getFilePointer("GAMEDATA/img/title/load_screen.png"), nullptr);
        EXPECT_EQ(map.getFilePointer("GAMEDATA\\img\\upper.png"), nullptr);
        EXPECT_EQ(map.getFilePointer("outside.txt"), nullptr);
    }

    // Entries go in byte order of their names, so a rerun gives the same file.
    Bytes file, again;
    ASSERT_TRUE(datagen::readFile(archive, file));
    const std::string text(file.begin(), file.end());
    // In byte order the capital I (0x49) comes before the small i (0x69), so Img\Upper.png goes
    // first. An order blind to case would put img\title ahead of it, t being before u. The index
    // precedes the data, so find meets the names there first.
    EXPECT_LT(text.find("GAMEDATA\\Img\\Upper.png"), text.find("GAMEDATA\\img\\title"));
    EXPECT_LT(text.find("GAMEDATA\\scenario\\empty.csv"), text.find("GAMEDATA\\scenario\\music_room.csv"));
    // By now the first archive lies in the folder too. The second must still come out equal, which
    // also shows that files beside GAMEDATA have no effect on the result.
    ASSERT_TRUE(datagen::packFolder(dir.path().string(), archive + "2", error));
    ASSERT_TRUE(datagen::readFile(archive + "2", again));
    EXPECT_EQ(file, again);
}

TEST(ArchivePacker, FolderWithoutGamedataIsAnError)
{
    ScratchFolder dir;
    std::string error;
    EXPECT_FALSE(datagen::packFolder(dir.path().string(), (dir.path() / "GAMEDATA.dat").string(), error));
    EXPECT_NE(error.find("GAMEDATA"), std::string::npos);
}

// --- the manifest -------------------------------------------------------------

TEST(Manifest, ReadsRowsByHeaderNames)
{
    // The header puts kind before path, unlike the other manifests in these tests, so columns must
    // be found by name. It also ends in CR LF while the rows end in LF; source is the last column,
    // and its name is recognised only if the CR is dropped.
    std::istringstream in(
        "# comment\n"
        "\n"
        "kind,path,width,height,cols,rows,ustep,style,colour,text,seconds,loop,source\r\n"
        "image,GAMEDATA\\img\\a.png,64,32,2,1,0.24,plate,WHITE,\"Yes, really|No\",,,\n"
        "ogg,GAMEDATA\\music\\t.ogg,,,,,,,,,20,17.778,\n"
        "csv,GAMEDATA\\scenario\\m.csv,,,,,,,,,,,scenario/m.csv\n");
    std::vector<datagen::ManifestRow> rows;
    std::string error;
    ASSERT_TRUE(datagen::parseManifest(in, rows, error)) << error;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].path, "GAMEDATA\\img\\a.png");
    EXPECT_EQ(rows[0].width, 64);
    EXPECT_EQ(rows[0].cols, 2);
    EXPECT_EQ(rows[0].rows, 1);
    EXPECT_DOUBLE_EQ(rows[0].ustep, 0.24);
    // Two separators at work: the quotes keep the comma inside one field, and the bar then splits
    // that field into its list items.
    EXPECT_EQ(datagen::splitList(rows[0].text), (std::vector<std::string>{"Yes, really", "No"}));
    EXPECT_DOUBLE_EQ(rows[1].loop, 17.778);
    EXPECT_EQ(rows[2].source, "scenario/m.csv");
    // Lines are counted from 1 with comments and blank lines included: comment 1, blank 2, header
    // 3, then the rows at 4, 5 and 6. Error messages rely on this number.
    EXPECT_EQ(rows[2].line, 6);
    EXPECT_EQ(datagen::diskPath(rows[0].path), "GAMEDATA/img/a.png");
}

TEST(Manifest, RejectsMalformedRows)
{
    const std::string header = "path,kind,width,height,cols,seconds,loop\n";
    // Each pair is a row and a piece of the message it must cause. Apart from that one fault the
    // rows keep to the header, so the message shows which check refused them; the ogg row, for
    // example, asks for a loop point at 12 s in a track of 10 s.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"GAMEDATA/img/a.png,image,8,8,1,,\n", "backslashes"},
        {"img\\a.png,image,8,8,1,,\n", "GAMEDATA"},
        {"GAMEDATA\\..\\a.png,image,8,8,1,,\n", "GAMEDATA"},
        {"GAMEDATA\\img\\a.png,picture,8,8,1,,\n", "unknown kind"},
        {"GAMEDATA\\img\\a.png,image,8x,8,1,,\n", "bad number"},
        {"GAMEDATA\\img\\a.png,image,0,8,1,,\n", "width"},
        {"GAMEDATA\\img\\a.png,image,8,8,0,,\n", "cols"},
        {"GAMEDATA\\se\\a.wav,wav,,,,0,\n", "length"},
        {"GAMEDATA\\m\\a.ogg,ogg,,,,10,12\n", "loop point"},
        {"GAMEDATA\\img\\a.png,image,8,8,1,,,extra\n", "more fields"},
        {"\"GAMEDATA\\img\\a.png,image\n", "quote"},
    };
    for (const auto& [row, message] : cases) {
        std::istringstream in(header + row);
        std::vector<datagen::ManifestRow> rows;
        std::string error;
        EXPECT_FALSE(datagen::parseManifest(in, rows, error)) << row;
        EXPECT_NE(error.find(message), std::string::npos) << row << " -> " << error;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
    // Input with no header at all is an error too, not an empty manifest.
    std::istringstream noHeader("# only a comment\n");
    std::vector<datagen::ManifestRow> rows;
    std::string error;
    EXPECT_FALSE(datagen::parseManifest(noHeader, rows, error));
}

// The game's own manifest: every row reads, no path twice, and the files
// the start-up and the title need are listed.
TEST(Manifest, TheGameManifestIsWellFormed)
{
    std::vector<datagen::ManifestRow> rows;
    std::string error;
    ASSERT_TRUE(datagen::readManifest(std::string(ORVALE_DATA_DIR) + "/manifest.csv", rows, error)) << error;
    std::set<std::string> paths;
    for (const auto& row : rows) {
        EXPECT_TRUE(paths.insert(row.path).second) << "listed twice: " << row.path;
        // These two kinds are copied from a file in the data folder, not generated, so a row
        // without a source could produce nothing.
        if (row.kind == "hlsl" || row.kind == "csv") {
            EXPECT_FALSE(row.source.empty()) << row.path;
        }
        const std::string ext = row.path.substr(row.path.rfind('.') + 1);
        // A kind missing from this table makes at() throw, which fails the test, so a new kind in
        // the manifest needs an entry here. A path without a dot yields the whole path as its
        // extension and fails as well.
        const std::map<std::string, std::set<std::string>> extensions = {
            {"image", {"png", "jpg"}}, {"wav", {"wav"}}, {"ogg", {"ogg"}}, {"obj", {"obj"}},
            {"mtl", {"mtl"}},          {"hlsl", {"hlsl"}}, {"csv", {"csv"}}};
        EXPECT_TRUE(extensions.at(row.kind).count(ext)) << row.path;
    }
    for (const char* path : {"GAMEDATA\\img\\title\\load_screen.png", "GAMEDATA\\img\\title\\load_screen_str.png",
                             "GAMEDATA\\img\\system\\cover.png", "GAMEDATA\\music\\title.ogg",
                             "GAMEDATA\\se\\system\\select.wav", "GAMEDATA\\se\\attack\\smallnoise.wav",
                             "GAMEDATA\\img\\system\\Water.png", "GAMEDATA\\img\\bullet\\shot27.png",
                             "GAMEDATA\\line_hlsl\\VertexShader\\common\\Draw2D.hlsl"})
        EXPECT_TRUE(paths.count(path)) << path;
}

// --- the generator --------------------------------------------------------------

class Generator : public ::testing::Test {
protected:
    // Builds a small manifest with at least one row of each kind. Of the two hand-written sources
    // it names, only the shader is written to src; the csv stays absent, so each run also goes
    // through the case of a missing source. A fatal failure here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_FALSE(dir_.path().empty());
        writeText(dir_.path() / "src" / "line_hlsl" / "PixelShader" / "common" / "Simple.hlsl", "float4 PS() : SV_Target { return 1; }\n");
        const std::string manifest =
            "path,kind,width,height,cols,rows,ustep,vstep,style,colour,text,param,seconds,loop,source\n"
            "GAMEDATA\\img\\bullet\\shot07.png,image,130,19,10,1,,,rice,cols:RED|ORANGE|YELLOW|GREEN|LBLUE|BLUE|DBLUE|PURPLE|PINK|WHITE,,,,,\n"
            "GAMEDATA\\img\\system\\pausemenu.png,image,120,64,1,2,,,plate,WHITE,再開|Back,,,,\n"
            "GAMEDATA\\img\\zako\\fairy.png,image,64,32,2,1,,,figure,rows:BLUE,,,,,\n"
            "GAMEDATA\\img\\back\\noise.jpg,image,32,16,,,,,noise,,,,,,\n"
            "GAMEDATA\\se\\system\\select.wav,wav,,,,,,,blip,,,880,0.1,,\n"
            "GAMEDATA\\music\\title.ogg,ogg,,,,,,,,,,57,3,1.25,\n"
            "GAMEDATA\\img\\back\\ground.obj,obj,,,,,,,plane,ground,GAMEDATA\\img\\back\\ground.mtl,10,,,\n"
            "GAMEDATA\\img\\back\\ground.mtl,mtl,,,,,,,ground,,GAMEDATA\\img\\back\\noise.jpg,,,,\n"
            "GAMEDATA\\line_hlsl\\PixelShader\\common\\Simple.hlsl,hlsl,,,,,,,,,,,,,line_hlsl/PixelShader/common/Simple.hlsl\n"
            "GAMEDATA\\scenario\\music_room.csv,csv,,,,,,,,,,,,,scenario/music_room.csv\n";
        std::istringstream in(manifest);
        std::string error;
        ASSERT_TRUE(datagen::parseManifest(in, rows_, error)) << error;
    }

    // Generates whatever rows_ holds at the time, so a test may replace the rows first. The result
    // is 0 on success, and a missing csv source still counts as success. Warnings of repeated runs
    // gather in the one log_.
    int run(const fs::path& out)
    {
        datagen::GenerateOptions options;
        options.dataDir = (dir_.path() / "src").string();
        options.outDir = out.string();
        options.log = &log_;
        return datagen::generate(rows_, options);
    }

    // A failed read is recorded with EXPECT, since ASSERT cannot be used in a function that
    // returns a value. The caller then goes on with whatever readFile left in data.
    Bytes file(const fs::path& out, const std::string& gamePath)
    {
        Bytes data;
        EXPECT_TRUE(datagen::readFile((out / datagen::diskPath(gamePath)).string(), data)) << gamePath;
        return data;
    }

    // Holds both the sources (src) and the output folders of the tests, which stay apart by name.
    ScratchFolder dir_;
    std::vector<datagen::ManifestRow> rows_;
    std::ostringstream log_;
};

TEST_F(Generator, ImagesHaveTheirSizeAndShowTheirCells)
{
    const fs::path out = dir_.path() / "out";
    EXPECT_EQ(run(out), 0) << log_.str();
    struct Case {
        const char* path;
        int width, height;
    };
    for (const Case& c : {Case{"GAMEDATA\\img\\bullet\\shot07.png", 130, 19}, Case{"GAMEDATA\\img\\system\\pausemenu.png", 120, 64},
                          Case{"GAMEDATA\\img\\zako\\fairy.png", 64, 32}, Case{"GAMEDATA\\img\\back\\noise.jpg", 32, 16}}) {
        const Bytes data = file(out, c.path);
        int w = 0, h = 0, n = 0;
        // The last argument asks for four channels whatever the file has, so a pixel starts at (y
        // * w + x) * 4 and its alpha is at + 3, for the jpg as well. The channel count of the file
        // itself goes to n and is not used.
        stbi_uc* pixels = stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &w, &h, &n, 4);
        ASSERT_NE(pixels, nullptr) << c.path;
        EXPECT_EQ(w, c.width) << c.path;
        EXPECT_EQ(h, c.height) << c.path;
        if (std::string(c.path).find("shot07") != std::string::npos) {
            // Each of the ten colour cells holds an opaque bullet in its colour
            // at its centre, and clear corners.
            const stbi_uc* red = pixels + (9 * w + 6) * 4;
            // The sheet is 130 wide with ten cells, so a cell is 13 wide and its centre is at x 6;
            // row 9 is the middle of 19. BLUE is the sixth colour, cell 5, which puts its centre
            // at x = 5 * 13 + 6 = 71.
            const stbi_uc* blue = pixels + (9 * w + 5 * 13 + 6) * 4;
            EXPECT_EQ(red[3], 255);
            EXPECT_GT(red[0], red[2]);
            EXPECT_GT(blue[2], blue[0]);
            EXPECT_EQ(pixels[3], 0);
        }
        if (std::string(c.path).find("pausemenu") != std::string::npos) {
            // Lettering is drawn in both rows.
            int top = 0, bottom = 0;
            // Counts the pixels more than half opaque in the upper and lower 32 rows separately.
            // The upper label is Japanese and the lower one Latin, so a font lacking either script
            // would leave its half short of the 50 asked for.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    (y < h / 2 ? top : bottom) += pixels[(y * w + x) * 4 + 3] > 128;
            EXPECT_GT(top, 50);
            EXPECT_GT(bottom, 50);
        }
        stbi_image_free(pixels);
    }
}

TEST_F(Generator, SoundEffectIsSixteenBitPcmWave)
{
    const fs::path out = dir_.path() / "out";
    ASSERT_EQ(run(out), 0) << log_.str();
    const Bytes wav = file(out, "GAMEDATA\\se\\system\\select.wav");
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The RIFF size leaves out the 8 bytes of its own tag and size field.
    EXPECT_EQ(le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(wav, 16), 16u);
    EXPECT_EQ(le16(wav, 20), 1);     // PCM
    EXPECT_EQ(le16(wav, 22), 1);     // mono
    EXPECT_EQ(le32(wav, 24), 44100u);
    // Bytes per second: 44100 samples of 2 bytes on one channel. The next field is the 2 bytes of
    // a single sample frame.
    EXPECT_EQ(le32(wav, 28), 88200u);
    EXPECT_EQ(le16(wav, 32), 2);
    EXPECT_EQ(le16(wav, 34), 16);
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    // 0.1 s at 44100 Hz is 4410 samples, or 8820 bytes. With the 44 bytes of header the file is
    // 8864 long, so nothing may follow the data chunk.
    EXPECT_EQ(le32(wav, 40), 4410u * 2);
    EXPECT_EQ(wav.size(), 44u + 4410u * 2);
    bool loud = false;
    // Each pair of bytes is turned back into a signed sample. One above 8000, about a quarter of
    // full scale, is enough to show that the effect is not silent.
    for (std::size_t i = 44; i + 1 < wav.size(); i += 2)
        loud = loud || std::abs(static_cast<std::int16_t>(le16(wav, i))) > 8000;
    EXPECT_TRUE(loud);
}

namespace {

// A read position over bytes it does not own. Both the bytes and this object must outlive the
// decoder that reads through them.
struct MemoryStream {
    const Bytes* data;
    std::size_t pos = 0;
};

// Follows the contract of fread: copies at most what is left and returns whole items, not bytes,
// so 0 tells the decoder that the data has ended. pos never passes the size, so the subtraction
// cannot wrap, and an item size of 0 is kept from the division.
std::size_t readMemory(void* buffer, std::size_t size, std::size_t count, void* source)
{
    auto* s = static_cast<MemoryStream*>(source);
    const std::size_t n = std::min(size * count, s->data->size() - s->pos);
    std::memcpy(buffer, s->data->data() + s->pos, n);
    s->pos += n;
    return size ? n / size : 0;
}

} // namespace

TEST_F(Generator, MusicIsOggVorbisWithItsLoopPoint)
{
    const fs::path out = dir_.path() / "out";
    ASSERT_EQ(run(out), 0) << log_.str();
    const Bytes ogg = file(out, "GAMEDATA\\music\\title.ogg");
    MemoryStream stream{&ogg};
    OggVorbis_File vf;
    // Without a seek function vorbisfile treats the source as a plain stream, read once from front
    // to back. That suffices here, as the test decodes straight through. There is no close
    // function because the bytes belong to the test.
    ov_callbacks callbacks{readMemory, nullptr, nullptr, nullptr};
    ASSERT_EQ(ov_open_callbacks(&stream, &vf, nullptr, 0, callbacks), 0);
    const vorbis_info* info = ov_info(&vf, -1);
    EXPECT_EQ(info->channels, 2);
    EXPECT_EQ(info->rate, 44100);
    std::string loopStart;
    const vorbis_comment* comment = ov_comment(&vf, -1);
    for (int i = 0; i < comment->comments; ++i) {
        // A comment comes with its length, which is used here instead of relying on an end mark.
        const std::string tag(comment->user_comments[i], static_cast<std::size_t>(comment->comment_lengths[i]));
        // True only when the tag begins with the key. The key and its equals sign are 10
        // characters, and what follows is the loop point in sample frames: 1.25 * 44100 = 55125.
        if (tag.rfind("LOOPSTART=", 0) == 0)
            loopStart = tag.substr(10);
    }
    EXPECT_EQ(loopStart, "55125"); // 1.25 s
    // Decode it all: three seconds of sound, not silence.
    char buffer[4096];
    long total = 0;
    int section = 0;
    int peak = 0;
    while (true) {
        // Asks for little-endian, 2-byte, signed samples. The result is a count of bytes, often
        // less than the buffer; 0 is the end and a negative value an error or a gap in the data,
        // which fails the test.
        const long n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section);
        ASSERT_GE(n, 0);
        if (n == 0)
            break;
        for (long i = 0; i + 1 < n; i += 2) {
            std::int16_t s;
            // Copied out because the char buffer need not be aligned for a 16-bit read. The sample
            // is widened to int before abs, so that -32768 has a positive counterpart.
            std::memcpy(&s, buffer + i, 2);
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        total += n;
    }
    // Three seconds of 44100 frames at 4 bytes each, two channels of 2 bytes: 529200. The codec
    // must neither pad nor cut the track, or the loop would not meet its end.
    EXPECT_EQ(total, 3 * 44100 * 4);
    EXPECT_GT(peak, 3000);
    ov_clear(&vf);
}

TEST(MusicSynth, LoopPartStartsAndEndsInSilence)
{
    // The jump from the last sample back to the loop point must not click.
    datagen::ManifestRow row;
    row.path = "GAMEDATA\\music\\title.ogg";
    row.kind = "ogg";
    row.seconds = 6.0;
    row.loop = 1.7;
    row.param = 57;
    const std::vector<float> music = datagen::synthMusic(row);
    ASSERT_EQ(music.size(), 6u * 44100u * 2u);
    // The added half rounds to the nearest frame, since the product may come out just under 74970
    // and would be cut to 74969.
    const std::size_t loop = static_cast<std::size_t>(1.7 * 44100 + 0.5);
    for (int channel = 0; channel < 2; ++channel) {
        // Left and right samples alternate, so the last frame is the last two values, and frame
        // number loop starts at index loop * 2. Both frames must be near zero on each channel.
        EXPECT_LT(std::abs(music[music.size() - 2 + static_cast<std::size_t>(channel)]), 0.01f);
        EXPECT_LT(std::abs(music[loop * 2 + static_cast<std::size_t>(channel)]), 0.01f);
    }
}

TEST_F(Generator, ModelsAndHandWrittenSources)
{
    const fs::path out = dir_.path() / "out";
    ASSERT_EQ(run(out), 0) << log_.str();
    const Bytes obj = file(out, "GAMEDATA\\img\\back\\ground.obj");
    const std::string objText(obj.begin(), obj.end());
    EXPECT_NE(objText.find("mtllib GAMEDATA\\img\\back\\ground.mtl\n"), std::string::npos);
    EXPECT_NE(objText.find("usemtl ground\n"), std::string::npos);
    // Every face is a triangle whose corners name one slot for all three lists.
    std::istringstream lines(objText);
    std::string line;
    int faces = 0, positions = 0;
    while (std::getline(lines, line)) {
        // The space after the letter keeps texture coordinates (vt) and normals (vn) out of the
        // count.
        if (line.rfind("v ", 0) == 0)
            ++positions;
        if (line.rfind("f ", 0) != 0)
            continue;
        ++faces;
        std::istringstream corners(line.substr(2));
        std::string corner;
        int count = 0;
        while (corners >> corner) {
            ++count;
            // Reads a corner such as 5/5/5: stoi stops at the first slash, and the other two
            // numbers start after the first and the last slash. An empty middle part, as in 5//5,
            // would make stoi throw and fail the test.
            const int a = std::stoi(corner), b = std::stoi(corner.substr(corner.find('/') + 1)),
                      c = std::stoi(corner.substr(corner.rfind('/') + 1));
            EXPECT_EQ(a, b);
            EXPECT_EQ(a, c);
            EXPECT_GE(a, 1);
            // Indexes in this format start at 1. The count covers the positions read so far, so a
            // face may name only those listed above it.
            EXPECT_LE(a, positions);
        }
        EXPECT_EQ(count, 3);
    }
    EXPECT_GT(faces, 0);
    const Bytes mtl = file(out, "GAMEDATA\\img\\back\\ground.mtl");
    EXPECT_NE(std::string(mtl.begin(), mtl.end()).find("map_Kd GAMEDATA\\img\\back\\noise.jpg"), std::string::npos);

    // The shader source is copied; the missing script is skipped with a warning.
    const Bytes hlsl = file(out, "GAMEDATA\\line_hlsl\\PixelShader\\common\\Simple.hlsl");
    EXPECT_EQ(std::string(hlsl.begin(), hlsl.end()), "float4 PS() : SV_Target { return 1; }\n");
    EXPECT_FALSE(fs::exists(out / "GAMEDATA" / "scenario" / "music_room.csv"));
    EXPECT_NE(log_.str().find("warning: scenario/music_room.csv does not exist yet"), std::string::npos);
}

TEST_F(Generator, SameBytesEveryRun)
{
    const fs::path first = dir_.path() / "first", second = dir_.path() / "second";
    ASSERT_EQ(run(first), 0);
    ASSERT_EQ(run(second), 0);
    for (const auto& row : rows_) {
        // The source of the csv row does not exist in this fixture, so neither run writes a file
        // to compare.
        if (row.kind == "csv")
            continue;
        EXPECT_EQ(file(first, row.path), file(second, row.path)) << row.path;
    }
}

// The big orbs are added onto the field, where the streams of stage 3's
// road pile them six deep within their hit circles, over a ground that the
// mist lights to about (112, 124, 125). Each orb of the game's manifest,
// piled so, keeps its hue with no pixel gone white; and one orb alone still
// shows its colour on the lightest ground a field background may have.
TEST_F(Generator, OrbsPiledDeepKeepTheirColour)
{
    std::vector<datagen::ManifestRow> all;
    std::string error;
    ASSERT_TRUE(datagen::readManifest(std::string(ORVALE_DATA_DIR) + "/manifest.csv", all, error)) << error;
    // Replaces the rows of the fixture, because run() generates what rows_ holds. Only the orb
    // sheets of the real manifest are drawn.
    rows_.clear();
    for (const auto& row : all)
        if (row.style == "orb")
            rows_.push_back(row);
    // Without this, a manifest with no orb style would let the loops below pass without checking
    // anything.
    ASSERT_FALSE(rows_.empty());
    const fs::path out = dir_.path() / "out";
    ASSERT_EQ(run(out), 0) << log_.str();

    using Rgb = std::array<int, 3>;
    // The ground plus n copies of a texel added with its alpha.
    const auto added = [](Rgb ground, const stbi_uc* texel, int n) {
        Rgb shown{};
        // The alpha scales the colour, the n layers are summed and rounded once, and the result
        // stops at 255. For example, a channel of 40 at alpha 128, six deep, adds 120 to a ground
        // of 112 and shows as 232.
        for (std::size_t c = 0; c < 3; ++c)
            shown[c] = std::min(255, ground[c] + static_cast<int>(std::lround(n * texel[c] * texel[3] / 255.0)));
        return shown;
    };
    // The spread between the strongest and the weakest channel: 0 for any grey, 13 for the road
    // colour below. A channel clamped at 255 narrows it, so it measures how much hue is left.
    const auto chroma = [](Rgb c) { return *std::max_element(c.begin(), c.end()) - *std::min_element(c.begin(), c.end()); };
    const Rgb road{112, 124, 125}, lightest{204, 204, 204};
    for (const auto& row : rows_) {
        const Bytes data = file(out, row.path);
        int w = 0, h = 0, n = 0;
        stbi_uc* pixels = stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &w, &h, &n, 4);
        ASSERT_NE(pixels, nullptr) << row.path;
        // The cells stand side by side in one row, so each takes the full height of the sheet.
        const int cell = w / row.cols;
        for (int c = 0; c < row.cols; ++c) {
            SCOPED_TRACE(row.path + " cell " + std::to_string(c));
            // The middle row of the sheet and the middle column of cell c, times 4 for the bytes
            // of a pixel.
            const stbi_uc* centre = pixels + (h / 2 * w + c * cell + cell / 2) * 4;
            if (chroma({centre[0], centre[1], centre[2]}) < 16)
                continue; // a white orb piled deep is white
            int white = 0;
            // Goes over the whole cell, not just the centre, and counts pixels where all three
            // channels reach 255 under six layers. One or two channels at the limit are allowed,
            // as the hue still shows.
            for (int y = 0; y < h; ++y)
                for (int x = c * cell; x < (c + 1) * cell; ++x)
                    white += added(road, pixels + (y * w + x) * 4, 6) == Rgb{255, 255, 255};
            EXPECT_EQ(white, 0);
            EXPECT_GE(chroma(added(road, centre, 6)), 64);
            // Off the core, within the body.
            EXPECT_GE(chroma(added(lightest, centre + cell / 6 * 4, 1)), 24);
        }
        stbi_image_free(pixels);
    }
}
