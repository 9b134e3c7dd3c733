/*
 * Encodes small pictures in memory, or builds damaged ones by hand, and checks that the texture
 * loaders return the right pixels or fail and clear the view. The fixture sets the video backend
 * override, then creates a device and context; encode makes the input, fromMemory passes it to the
 * loader, and inspect reads back the texture behind the view. Injected failures are shared state
 * in platform::fault, so the fixture resets them before and after a test. Views are counted
 * references, which a test must release once it is done with them. The stb image reader and writer
 * are compiled into this source as static functions and serve as an independent encoder and
 * decoder.
 */
#include <gtest/gtest.h>

#include <platform/backend.h>
#include <platform/d3d11.h>
#include <platform/d3dx.h>
#include <platform/fault.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

using Bytes = std::vector<std::uint8_t>;

// Unequal sides, so that swapping width and height cannot go unnoticed.
constexpr int W = 3, H = 2;

// A small picture whose pixels all differ, with some translucency.
Bytes picture()
{
    // Two rows of three pixels, four bytes each. The pixel 10, 20, 30 has alpha 0 but keeps its
    // colour, so a loader that multiplied colour by alpha, or cleared invisible pixels, would be
    // caught.
    return {255, 0,   0,   255, 0,  255, 0,  255, 0,   0,   255, 255,
            255, 255, 255, 128, 10, 20,  30, 0,   200, 100, 50,  255};
}

// Gives the result expected from formats stored without alpha, where the loader must fill in 255.
// The argument is a copy, so the caller's picture stays as it is.
Bytes opaque(Bytes rgba)
{
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return rgba;
}

// Callback for the stb writers, with the output buffer as context. A writer may deliver one image
// in several pieces, so each piece is appended and none may replace the earlier ones.
void appendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<Bytes*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

enum class Format { PngRgba, PngRgb, Bmp, Tga, Jpeg };

// The pixels must number at least w * h; a longer buffer is fine, because the writers read only
// the first w * h. That lets one large buffer serve for several picture sizes.
Bytes encode(Format format, const Bytes& rgba, int w = W, int h = H)
{
    Bytes out;
    Bytes rgb;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    switch (format) {
    // The last argument is the length of a row in bytes: 3 * 4 = 12 for the default picture.
    case Format::PngRgba: stbi_write_png_to_func(appendBytes, &out, w, h, 4, rgba.data(), w * 4); break;
    case Format::PngRgb: stbi_write_png_to_func(appendBytes, &out, w, h, 3, rgb.data(), w * 3); break;
    case Format::Bmp: stbi_write_bmp_to_func(appendBytes, &out, w, h, 3, rgb.data()); break;
    case Format::Tga: stbi_write_tga_to_func(appendBytes, &out, w, h, 4, rgba.data()); break;
    case Format::Jpeg: stbi_write_jpg_to_func(appendBytes, &out, w, h, 3, rgb.data(), 95); break;
    }
    return out;
}

// A folder on disk that lives as long as the object. Copying is forbidden because each copy would
// delete the same folder.
class TempFolder {
public:
    TempFolder()
    {
        // Two random numbers in the name make it unlikely that test processes running at once
        // share a folder.
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("orvale_d3dx_" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_ / "img");
    }
    ~TempFolder()
    {
        // The overload with an error code does not throw on a file system error, which matters in
        // a destructor; a folder that cannot be removed is left behind without failing the test.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // A game path with backslashes below the folder.
    std::string gamePath(const std::string& relative) const { return path_.string() + "\\" + relative; }
    // The same location in the form the host file system takes, for the test's own reads and
    // writes.
    std::filesystem::path file(const std::string& relative) const { return path_ / relative; }

private:
    std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& path, const Bytes& bytes)
{
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk when the function returns. Binary mode keeps bytes that look like line ends
    // unchanged.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

class D3DXTexture : public ::testing::Test {
protected:
    // A non-null out value that a failing call must overwrite; never used.
    ID3D11ShaderResourceView* stale() { return reinterpret_cast<ID3D11ShaderResourceView*>(&staleTarget_); }

    void SetUp() override
    {
        // Order matters: an armed failure left from earlier must not strike the device creation
        // below, and the override must be in place before the device is made.
        platform::fault::reset();
        platform::setBackendOverride(platform::Family::Video, "null");
        // No swap chain description or output is passed, so no window is needed. If this check
        // fails, the test body is skipped but TearDown still runs.
        ASSERT_EQ(D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                                D3D11_SDK_VERSION, nullptr, nullptr, &device, nullptr, &context),
                  S_OK);
    }
    void TearDown() override
    {
        platform::safeRelease(context);
        platform::safeRelease(device);
        platform::setBackendOverride(platform::Family::Video, "");
        platform::fault::reset();
    }

    // Returns the view, which the caller must release, or null if the load failed. The status goes
    // to result when the caller asks for it.
    ID3D11ShaderResourceView* fromMemory(const Bytes& bytes, HRESULT* result = nullptr)
    {
        ID3D11ShaderResourceView* view = stale(); // the call must clear it
        // A value that is neither S_OK nor a failure, so the comparison below also shows whether
        // the call wrote its status argument.
        HRESULT reported = S_FALSE;
        const HRESULT hr = D3DX11CreateShaderResourceViewFromMemory(device, bytes.data(), bytes.size(), nullptr,
                                                                    nullptr, &view, &reported);
        EXPECT_EQ(hr, reported);
        if (result)
            *result = hr;
        return view;
    }

    // The texture behind a view: its description and its pixels.
    void inspect(ID3D11ShaderResourceView* view, D3D11_TEXTURE2D_DESC& desc, Bytes& pixels)
    {
        // GetResource and QueryInterface each add a reference, which the two Release calls at the
        // end give back. A failed ASSERT leaves only this helper: the calling test goes on, with
        // whatever desc and pixels held before.
        ID3D11Resource* resource = nullptr;
        view->GetResource(&resource);
        ASSERT_NE(resource, nullptr);
        ID3D11Texture2D* texture = nullptr;
        ASSERT_EQ(resource->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&texture)), S_OK);
        texture->GetDesc(&desc);
        UINT w = 0, h = 0;
        // The size that comes with the pixels must agree with the texture's own description.
        EXPECT_EQ(platform::readTexturePixels(resource, pixels, w, h), S_OK);
        EXPECT_EQ(w, desc.Width);
        EXPECT_EQ(h, desc.Height);
        texture->Release();
        resource->Release();
    }

    // Null until SetUp fills them; the fixture owns both references and gives them up in TearDown.
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;

private:
    // Lends stale() an address that is not null; nothing reads the value.
    int staleTarget_ = 0;
};

TEST_F(D3DXTexture, DecodesEachFormatIntoAnRgbaTextureOfItsSize)
{
    const struct {
        Format format;
        Bytes expected;
        const char* name;
    } cases[] = {
        {Format::PngRgba, picture(), "PNG with alpha"},
        {Format::PngRgb, opaque(picture()), "PNG without alpha"},
        {Format::Bmp, opaque(picture()), "BMP"},
        {Format::Tga, picture(), "TGA"},
    };
    // The stb writers store BMP and TGA rows from the bottom up, while picture() runs from the top
    // down, so these two cases also check that the loader puts the rows in order.
    for (const auto& c : cases) {
        ID3D11ShaderResourceView* view = fromMemory(encode(c.format, picture()));
        ASSERT_NE(view, nullptr) << c.name;
        D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc{};
        view->GetDesc(&viewDesc);
        EXPECT_EQ(viewDesc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        EXPECT_EQ(viewDesc.ViewDimension, D3D11_SRV_DIMENSION_TEXTURE2D);

        D3D11_TEXTURE2D_DESC desc{};
        Bytes pixels;
        inspect(view, desc, pixels);
        EXPECT_EQ(desc.Width, static_cast<UINT>(W)) << c.name;
        EXPECT_EQ(desc.Height, static_cast<UINT>(H)) << c.name;
        EXPECT_EQ(desc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        EXPECT_EQ(desc.MipLevels, 1u);
        EXPECT_EQ(desc.Usage, D3D11_USAGE_DEFAULT);
        EXPECT_EQ(desc.BindFlags, static_cast<UINT>(D3D11_BIND_SHADER_RESOURCE));
        EXPECT_EQ(pixels, c.expected) << c.name << ": top row first, four bytes a pixel";
        view->Release();
    }
}

TEST_F(D3DXTexture, DecodesJpegToRoughlyTheSamePixels)
{
    // A flat 16x16 field of two colours survives the compression closely.
    Bytes rgba;
    // The colours change only at x = 8 and y = 8, where the 8 x 8 blocks of a JPEG meet. Each
    // block is a single colour, so there are no sharp edges inside a block for the compression to
    // blur.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x < 8 ? 200 : 40), 120,
                                     static_cast<std::uint8_t>(y < 8 ? 30 : 220), 255});
    ID3D11ShaderResourceView* view = fromMemory(encode(Format::Jpeg, rgba, 16, 16));
    ASSERT_NE(view, nullptr);
    D3D11_TEXTURE2D_DESC desc{};
    Bytes pixels;
    inspect(view, desc, pixels);
    // The sizes must match before the loop, which indexes both buffers with the same counter.
    ASSERT_EQ(pixels.size(), rgba.size());
    for (std::size_t i = 0; i < rgba.size(); ++i)
        EXPECT_NEAR(pixels[i], rgba[i], 24) << "byte " << i;
    view->Release();
}

TEST_F(D3DXTexture, LoadsLooseFilesNamedWithBackslashes)
{
    TempFolder folder;
    // Stored with a capital W, so the lower-case name tried further down must not find it.
    writeFile(folder.file("img/Water.png"), encode(Format::PngRgba, picture()));
    ID3D11ShaderResourceView* view = nullptr;
    HRESULT reported = S_FALSE;
    // The path mixes the host's separators in the temporary folder with a backslash before the
    // last names, and the loader has to cope with both.
    EXPECT_EQ(D3DX11CreateShaderResourceViewFromFileA(device, folder.gamePath("img\\Water.png").c_str(), nullptr,
                                                      nullptr, &view, &reported),
              S_OK);
    EXPECT_EQ(reported, S_OK);
    ASSERT_NE(view, nullptr);
    D3D11_TEXTURE2D_DESC desc{};
    Bytes pixels;
    inspect(view, desc, pixels);
    EXPECT_EQ(pixels, picture());
    view->Release();

    // Names are case-sensitive, and a missing file is a failure.
    for (const char* missing : {"img\\water.png", "img\\Nothing.png", "img"}) {
        // Set afresh for each name, so that a null afterwards is the work of this call. The third
        // name is the folder itself, which exists but is no file.
        view = stale();
        EXPECT_TRUE(FAILED(D3DX11CreateShaderResourceViewFromFileA(device, folder.gamePath(missing).c_str(), nullptr,
                                                                   nullptr, &view, &reported)))
            << missing;
        EXPECT_TRUE(FAILED(reported));
        EXPECT_EQ(view, nullptr) << missing;
    }
}

TEST_F(D3DXTexture, RefusesDataThatIsNoUsableImage)
{
    const Bytes png = encode(Format::PngRgba, picture());
    // Half the bytes keep the signature and the header whole, so the failure has to come from the
    // missing data.
    Bytes truncated(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    Bytes garbage(300);
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (auto& b : garbage)
        b = static_cast<std::uint8_t>(random());
    garbage[0] = 0x89; // starts like a PNG
    garbage[1] = 'P';
    // A PNG header that claims 20000 x 20000 pixels, larger than a texture.
    Bytes huge = png;
    // Width and height, high byte first: 0x4e20 = 78 * 256 + 32 = 20000.
    const std::uint8_t size[8] = {0, 0, 0x4e, 0x20, 0, 0, 0x4e, 0x20};
    // The width starts at byte 16, after the signature (8), the chunk's length (4) and its type
    // (4).
    std::copy(size, size + 8, huge.begin() + 16);

    const struct {
        Bytes bytes;
        const char* name;
    } cases[] = {
        {{}, "empty"}, {truncated, "truncated PNG"}, {garbage, "garbage"}, {huge, "too large"},
        {Bytes(png.begin(), png.begin() + 8), "signature only"},
        // A Huffman table whose counts add up to far more than 256 symbols.
        {{0xff, 0xff, 0xff, 0xff, 0xd8, 0xff, 0xc4, 0xff, 0xee, 0x01, 0x00, 0x00, 0x03, 0xff, 0xd8, 0xff},
         "overfull Huffman table"},
    };
    for (const auto& c : cases) {
        HRESULT hr = S_OK;
        EXPECT_EQ(fromMemory(c.bytes, &hr), nullptr) << c.name;
        EXPECT_TRUE(FAILED(hr)) << c.name;
    }
    ID3D11ShaderResourceView* view = nullptr;
    // A null pointer with a size that is not zero, then a null device with good data. Both calls
    // also leave out the status argument, which is optional.
    EXPECT_TRUE(FAILED(D3DX11CreateShaderResourceViewFromMemory(device, nullptr, 10, nullptr, nullptr, &view, nullptr)));
    EXPECT_TRUE(FAILED(
        D3DX11CreateShaderResourceViewFromMemory(nullptr, png.data(), png.size(), nullptr, nullptr, &view, nullptr)));
    EXPECT_EQ(view, nullptr);
}

// Sizes come from the header and are refused before anything is decoded.
TEST_F(D3DXTexture, RefusesImagesLargerThanTheGameUses)
{
    // 20 bytes of run-length TGA that claim 9298 x 9931 pixels.
    const Bytes tga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x52, 0x24, 0xcb, 0x26, 24, 0, 0xff, 0};
    // Exactly 4097 pixels, laid out as one row or one column. The last case drops one pixel, which
    // puts the limit between 4096 and 4097.
    Bytes wide(4097 * 4, 200);
    const struct {
        Bytes bytes;
        bool loads;
        const char* name;
    } cases[] = {
        {tga, false, "run-length TGA of 9298 x 9931"},
        {encode(Format::PngRgba, wide, 4097, 1), false, "PNG 4097 wide"},
        {encode(Format::Tga, wide, 1, 4097), false, "TGA 4097 high"},
        {encode(Format::PngRgba, wide, 4096, 1), true, "PNG 4096 wide"},
    };
    // Status and view are checked separately, since a refused image must show in both.
    for (const auto& c : cases) {
        HRESULT hr = E_FAIL;
        ID3D11ShaderResourceView* view = fromMemory(c.bytes, &hr);
        EXPECT_EQ(view != nullptr, c.loads) << c.name;
        EXPECT_EQ(SUCCEEDED(hr), c.loads) << c.name;
        if (view)
            view->Release();
    }
}

TEST_F(D3DXTexture, RefusesAPngWhoseFirstDataChunkIsEmpty)
{
    const Bytes png = encode(Format::PngRgba, picture());
    // Signature (8) and the header chunk (25) come first.
    const Bytes emptyData = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xaf, 0x06, 0x1e};
    // Cuts the file at 8 + 25 = 33, where the first data chunk starts, and puts the empty chunk in
    // between; the real data follows unchanged.
    Bytes damaged(png.begin(), png.begin() + 33);
    damaged.insert(damaged.end(), emptyData.begin(), emptyData.end());
    damaged.insert(damaged.end(), png.begin() + 33, png.end());
    HRESULT hr = S_OK;
    EXPECT_EQ(fromMemory(damaged, &hr), nullptr);
    EXPECT_TRUE(FAILED(hr));
    // The same file without the extra chunk loads, so that chunk alone is the cause of the
    // refusal.
    ID3D11ShaderResourceView* view = fromMemory(png, &hr);
    ASSERT_NE(view, nullptr);
    view->Release();
}

namespace {

// Writes the low byte first: 0x1234 with a width of 2 becomes 0x34, 0x12. The buffer must already
// reach at + width, since nothing is grown here, and bits above the width are dropped.
void putLittleEndian(Bytes& bytes, std::size_t at, std::uint32_t value, int width = 4)
{
    for (int i = 0; i < width; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A BMP file header and information header (40 bytes, or the 12-byte small
// one) for 24-bit pixels, and nothing after.
Bytes bmpHeader(std::uint32_t width, std::uint32_t height, bool smallHeader = false)
{
    const std::uint32_t headerSize = smallHeader ? 12 : 40;
    Bytes bmp(14 + headerSize, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    // Where the pixels start. As nothing follows the headers, this equals the whole size: 14 + 40
    // = 54, or 14 + 12 = 26.
    putLittleEndian(bmp, 10, static_cast<std::uint32_t>(bmp.size()));
    putLittleEndian(bmp, 14, headerSize);
    // The small header stores its sides in two bytes instead of four, which moves the later
    // fields: planes lie at 22 instead of 26, bits a pixel at 24 instead of 28. Sides above 65535
    // do not fit the small form.
    const int sideBytes = smallHeader ? 2 : 4;
    putLittleEndian(bmp, 18, width, sideBytes);
    putLittleEndian(bmp, 18 + static_cast<std::size_t>(sideBytes), height, sideBytes);
    putLittleEndian(bmp, 18 + 2 * static_cast<std::size_t>(sideBytes), 1, 2); // planes
    putLittleEndian(bmp, 20 + 2 * static_cast<std::size_t>(sideBytes), 24, 2); // bits a pixel
    return bmp;
}

// A JPEG whose frame header says width x height, with the coded data of a
// far smaller picture.
Bytes jpegClaiming(std::uint16_t width, std::uint16_t height)
{
    Bytes jpeg = encode(Format::Jpeg, opaque(Bytes(16 * 16 * 4, 128)), 16, 16);
    // Looks for the marker 0xff 0xc0 that opens a baseline frame header. After it come the length
    // (2 bytes) and the precision (1), then height and width, high byte first, at offsets 5 and 7.
    // The loop bound keeps offset 8 inside the data, and the search ends at the first match.
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {
            jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(height);
            jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<std::uint8_t>(width);
            break;
        }
    }
    return jpeg;
}

} // namespace

// An image whose data ends before its pixels do would decode in full,
// filled with zeros: a few bytes could make a texture of millions of pixels.
TEST_F(D3DXTexture, RefusesAnImageTooShortForItsPixels)
{
    // 45 bytes of run-length TGA that claim 2573 x 2586 pixels.
    const Bytes runLength = {0x01, 0x00, 0x0b, 0x00, 0x7e, 0x00, 0x0a, 0x0b, 0x00, 0x7e, 0x00, 0x0a, 0x0d, 0x0a, 0x1a,
                             0x0a, 0x20, 0x01, 0x00, 0x7e, 0x00, 0x0a, 0x0b, 0x00, 0x7e, 0x00, 0x0a, 0x0d, 0x0a, 0x1a,
                             0x0a, 0x20, 0x01, 0x28, 0x28, 0x86, 0x86, 0x86, 0x86, 0x28, 0x28, 0x86, 0x86, 0x86, 0x86};
    // One buffer serves all the solid pictures below; the smaller ones use only its first pixels.
    Bytes solid(512 * 512 * 4, 90);
    // A run-length packet covers at most 128 pixels, so 256 x 256 equal pixels shrink to 512
    // packets of 5 bytes, about 2.5 KB for 256 KB of pixels. A check for missing data must still
    // let this through.
    const Bytes packed = encode(Format::Tga, solid, 256, 256);
    // A switch of the stb writer that outlasts this call: off for one file whose pixels are stored
    // one by one, then on again so that later TGA files are packed as before.
    stbi_write_tga_with_rle = 0;
    const Bytes plain = encode(Format::Tga, solid, 64, 64);
    stbi_write_tga_with_rle = 1;
    const Bytes bmp = encode(Format::Bmp, solid, 64, 64);
    // At 5 pixels a row the padding matters: the three rows take 48 bytes in the file, not 45.
    Bytes smallHeaderBmp = bmpHeader(5, 3, true);
    smallHeaderBmp.resize(smallHeaderBmp.size() + 3 * 16, 60); // rows of 15 bytes padded to 16
    // Keeps the header of the larger files intact and loses only pixels, so the stated size no
    // longer matches the data.
    const auto half = [](const Bytes& bytes) {
        return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
    };
    const struct {
        Bytes bytes;
        bool loads;
        const char* name;
    } cases[] = {
        {runLength, false, "TGA: run-length data far too short"},
        {Bytes(runLength.begin(), runLength.begin() + 17), false, "TGA: header cut short"},
        {half(plain), false, "TGA: half a plain one"},
        {plain, true, "TGA: plain"},
        {packed, true, "TGA: one colour at the best packing"},
        {bmpHeader(4096, 4096), false, "BMP: 54 bytes that claim 4096 x 4096"},
        {bmpHeader(4096, 4096, true), false, "BMP: small header that claims 4096 x 4096"},
        {half(bmp), false, "BMP: half of one"},
        {bmp, true, "BMP: whole"},
        {smallHeaderBmp, true, "BMP: small header, whole"},
        {jpegClaiming(4096, 4096), false, "JPEG: the data of 16 x 16 under a 4096 x 4096 header"},
        {encode(Format::Jpeg, opaque(solid), 512, 512), true, "JPEG: one colour"},
    };
    for (const auto& c : cases) {
        HRESULT hr = E_FAIL;
        ID3D11ShaderResourceView* view = fromMemory(c.bytes, &hr);
        EXPECT_EQ(view != nullptr, c.loads) << c.name << " (" << c.bytes.size() << " bytes)";
        if (view)
            view->Release();
        // The same bytes also go straight to decodeImage, which must give the same verdict without
        // a device. This shows that the refusal happens while decoding and not just when the
        // texture is made.
        EXPECT_EQ(platform::decodeImage(c.bytes.data(), c.bytes.size()).decoded, c.loads) << c.name;
    }
}

TEST_F(D3DXTexture, InjectedFailuresLeaveNoView)
{
    TempFolder folder;
    const Bytes png = encode(Format::PngRgba, picture());
    writeFile(folder.file("img/a.png"), png);
    const std::string path = folder.gamePath("img\\a.png");
    ID3D11ShaderResourceView* view = nullptr;
    // The loader itself and the two device calls that make a texture and its view: a failure at
    // any of these steps must reach the caller as a failed status and a null view.
    for (const char* call : {"D3DX11CreateShaderResourceViewFromMemory", "CreateTexture2D", "CreateShaderResourceView"}) {
        platform::fault::failNext(call);
        HRESULT hr = S_OK;
        EXPECT_EQ(fromMemory(png, &hr), nullptr) << call;
        EXPECT_TRUE(FAILED(hr)) << call;
    }
    platform::fault::failNext("D3DX11CreateShaderResourceViewFromFileA");
    EXPECT_TRUE(FAILED(D3DX11CreateShaderResourceViewFromFileA(device, path.c_str(), nullptr, nullptr, &view, nullptr)));
    EXPECT_EQ(view, nullptr);
    // The same call with the same arguments now succeeds, so an injected failure strikes once and
    // the file was sound all along.
    EXPECT_EQ(D3DX11CreateShaderResourceViewFromFileA(device, path.c_str(), nullptr, nullptr, &view, nullptr), S_OK);
    ASSERT_NE(view, nullptr);
    view->Release();
}

TEST_F(D3DXTexture, ADecodedImageMakesTheTextureItsBytesMakeAndRefusesWhatTheyRefuse)
{
    const Bytes png = encode(Format::PngRgba, picture());
    // Decoding needs no device; only the second step, which turns the image into a texture, takes
    // one.
    platform::DecodedImage image = platform::decodeImage(png.data(), png.size());
    ASSERT_TRUE(image.decoded);
    ID3D11ShaderResourceView* view = stale();
    // The image is moved in, so it must not be used again afterwards; the checks below compare
    // with picture() instead.
    ASSERT_EQ(platform::createShaderResourceViewFromDecoded(device, std::move(image), &view), S_OK);
    ASSERT_NE(view, nullptr);
    D3D11_TEXTURE2D_DESC desc{};
    Bytes pixels;
    inspect(view, desc, pixels);
    EXPECT_EQ(desc.Width, static_cast<UINT>(W));
    EXPECT_EQ(desc.Height, static_cast<UINT>(H));
    EXPECT_EQ(pixels, picture());
    view->Release();

    // Bytes that are no image, and images whose pixels do not fill their
    // size, make nothing: never a read past the pixels.
    const Bytes junk = {1, 2, 3};
    platform::DecodedImage missingByte = platform::decodeImage(png.data(), png.size());
    // Leaves 23 bytes where 3 x 2 pixels need 24.
    missingByte.rgba.pop_back();
    platform::DecodedImage wide = platform::decodeImage(png.data(), png.size());
    // Now claims 4 x 2 pixels, which need 32 bytes, while the image still holds 24.
    wide.width += 1;
    const struct {
        platform::DecodedImage image;
        const char* name;
    } refused[] = {
        {platform::decodeImage(junk.data(), junk.size()), "no image"},
        {missingByte, "a byte short"},
        {wide, "wider than its pixels"},
    };
    for (const auto& c : refused) {
        view = stale();
        // The table is const, so its images cannot be moved from; each is copied and the copy
        // handed over.
        platform::DecodedImage copy = c.image;
        EXPECT_TRUE(FAILED(platform::createShaderResourceViewFromDecoded(device, std::move(copy), &view))) << c.name;
        EXPECT_EQ(view, nullptr) << c.name;
    }
}

TEST_F(D3DXTexture, SavesATextureAsJpeg)
{
    Bytes rgba;
    // Red jumps at x = 16, on the edge of a JPEG block, and green climbs by 8 a row to 23 * 8 =
    // 184, which still fits a byte. The picture thus varies both ways, and a save that turned it
    // over would miss the tolerance.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x < 16 ? 230 : 20), static_cast<std::uint8_t>(y * 8),
                                     90, 255});
    ID3D11ShaderResourceView* view = fromMemory(encode(Format::PngRgba, rgba, 32, 24));
    ASSERT_NE(view, nullptr);
    ID3D11Resource* resource = nullptr;
    // Adds a reference of its own to the texture, which is released together with the view at the
    // end.
    view->GetResource(&resource);

    TempFolder folder;
    // Made by the test because saving does not create folders, as the case with NOFOLDER below
    // confirms.
    std::filesystem::create_directories(folder.file("SNAPSHOT"));
    ASSERT_EQ(D3DX11SaveTextureToFileA(context, resource, D3DX11_IFF_JPG,
                                       folder.gamePath("SNAPSHOT\\SnapShot0.jpg").c_str()),
              S_OK);
    std::ifstream file(folder.file("SNAPSHOT/SnapShot0.jpg"), std::ios::binary);
    // The extra parentheses keep this line from being read as a function declaration. These
    // iterators deliver raw bytes, including those that look like white space.
    const Bytes jpeg((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GT(jpeg.size(), 4u);
    // A JPEG stream opens with the bytes 0xFF 0xD8.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    int w = 0, h = 0, channels = 0;
    // Four channels are asked for although a JPEG has no alpha; stb fills in 255, as in rgba, so
    // both buffers line up byte for byte.
    stbi_uc* decoded = stbi_load_from_memory(jpeg.data(), static_cast<int>(jpeg.size()), &w, &h, &channels, 4);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 24);
    // Keeps only the largest difference, so a bad picture gives one message instead of thousands.
    int worst = 0;
    for (std::size_t i = 0; i < rgba.size(); ++i)
        worst = std::max(worst, std::abs(int(decoded[i]) - int(rgba[i])));
    EXPECT_LE(worst, 40) << "the picture survives the compression";
    stbi_image_free(decoded);

    // A missing folder, a missing texture, another format or an injected
    // failure write nothing.
    EXPECT_TRUE(FAILED(D3DX11SaveTextureToFileA(context, resource, D3DX11_IFF_JPG,
                                                folder.gamePath("NOFOLDER\\SnapShot1.jpg").c_str())));
    EXPECT_TRUE(FAILED(D3DX11SaveTextureToFileA(context, nullptr, D3DX11_IFF_JPG,
                                                folder.gamePath("SNAPSHOT\\SnapShot2.jpg").c_str())));
    EXPECT_TRUE(FAILED(D3DX11SaveTextureToFileA(context, resource, static_cast<D3DX11_IMAGE_FILE_FORMAT>(3),
                                                folder.gamePath("SNAPSHOT\\SnapShot3.jpg").c_str())));
    // Armed just before the last call; any earlier and one of the other failing calls could have
    // used it up.
    platform::fault::failNext("D3DX11SaveTextureToFileA");
    EXPECT_TRUE(FAILED(D3DX11SaveTextureToFileA(context, resource, D3DX11_IFF_JPG,
                                                folder.gamePath("SNAPSHOT\\SnapShot4.jpg").c_str())));
    // Each attempt had its own number, so the one in the message names the case: 2 is the null
    // texture, 3 the other format, 4 the injected failure.
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(std::filesystem::exists(folder.file("SNAPSHOT/SnapShot" + std::to_string(i) + ".jpg"))) << i;

    resource->Release();
    view->Release();
}

} // namespace
