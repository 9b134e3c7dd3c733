// Image files into textures (stb_image) and textures into JPEG files
// (libjpeg-turbo).
#include "platform/d3dx.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <turbojpeg.h>

#include "platform/fault.h"

#include "d3d11_internal.h"
#include "d3dx_internal.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wshadow"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_MAX_DIMENSIONS 16384
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace platform {
namespace {

constexpr int JPEG_QUALITY = 90;
// No picture of the game is larger: a header that says more is damaged or
// hostile, and would make the decoder allocate for it.
constexpr int MAX_IMAGE_SIDE = 4096;

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// A PNG whose first data chunk is empty makes the decoder copy zero bytes
// into a buffer it has not made yet; such a file holds no picture anyway.
bool pngStartsWithEmptyData(const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < sizeof SIGNATURE || std::memcmp(data, SIGNATURE, sizeof SIGNATURE) != 0)
        return false;
    // Chunks: length, type, data, CRC.
    for (std::size_t at = sizeof SIGNATURE; size - at >= 8;) {
        const std::uint32_t length = bigEndian32(data + at);
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0)
            return length == 0;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0 || length > size - at - 8 || size - at - 8 - length < 4)
            return false;
        at += 12 + static_cast<std::size_t>(length);
    }
    return false;
}

HRESULT report(HRESULT hr, HRESULT* pHResult)
{
    if (pHResult)
        *pHResult = hr;
    return hr;
}

struct StbPixels {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// The JPEG decoder trusts the symbol counts of a Huffman table and writes
// past its 256-entry list when they add up to more, even while it reads
// only the header. Walks the markers as the decoder does (runs of 0xFF
// before a marker skipped, stray bytes between segments passed over, the
// coded data of a scan skipped up to the next marker) and checks every table
// of every DHT segment, reading past the end as zeros as the decoder does.
bool jpegHasOverfullHuffmanTable(const std::uint8_t* data, std::size_t size)
{
    auto byte = [&](std::size_t i) -> unsigned { return i < size ? data[i] : 0u; };
    std::size_t at = 0;
    bool opened = false;
    while (at < size) {
        if (data[at] != 0xff) {
            if (!opened)
                return false;
            ++at;
            continue;
        }
        while (at < size && data[at] == 0xff)
            ++at;
        if (at >= size)
            break;
        const unsigned marker = data[at++];
        if (!opened) {
            if (marker != 0xd8)
                return false;
            opened = true;
            continue;
        }
        if (marker == 0xd9)
            break;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8))
            continue;
        const std::size_t length = byte(at) << 8 | byte(at + 1);
        if (marker == 0xc4) {
            std::size_t table = at + 2;
            for (long left = static_cast<long>(length) - 2; left > 0 && table < size; left -= 17) {
                unsigned symbols = 0;
                for (std::size_t k = 1; k <= 16; ++k)
                    symbols += byte(table + k);
                if (symbols > 256)
                    return true;
                left -= static_cast<long>(symbols);
                table += 17 + symbols;
            }
        }
        at += std::max<std::size_t>(length, 2);
        if (marker == 0xda) {
            // Coded data: 0xFF is followed by a stuffed zero or a restart.
            while (at + 1 < size && !(data[at] == 0xff && data[at + 1] != 0x00 &&
                                      (data[at + 1] < 0xd0 || data[at + 1] > 0xd7)))
                ++at;
        }
    }
    return false;
}

// The decoders fill a BMP, TGA or JPEG whose data ends early with zeros, so
// a few bytes that declare a large picture would decode in full. Each must
// hold at least what its pixels take at the best packing the format allows;
// a PNG's decoder refuses data that ends early by itself.
bool tooShortForItsPixels(const std::uint8_t* data, std::size_t size, int width, int height)
{
    // The header is read as the decoders read it, zeros past the end.
    auto byte = [&](std::size_t i) -> std::size_t { return i < size ? data[i] : 0u; };
    const auto columns = static_cast<std::size_t>(width);
    const auto rows = static_cast<std::size_t>(height);
    static const std::uint8_t PNG[4] = {0x89, 'P', 'N', 'G'};
    if (size >= 4 && std::memcmp(data, PNG, 4) == 0)
        return false;
    if (byte(0) == 0xff && (byte(1) == 0xd8 || byte(1) == 0xff)) {
        // Every 8 x 8 block of the full-size component takes at least one
        // bit: its DC code.
        return size < (columns + 7) / 8 * ((rows + 7) / 8) / 8;
    }
    if (byte(0) == 'B' && byte(1) == 'M') {
        // Rows of uncompressed pixels, the only kind the decoder takes; the
        // small header keeps its bit count at byte 24, the others at 28.
        const std::size_t bits = byte(14) == 12 ? byte(24) | byte(25) << 8 : byte(28) | byte(29) << 8;
        return size < (columns * std::max<std::size_t>(bits, 1) + 7) / 8 * rows;
    }
    // TGA, the one format without a signature: at best 128 pixels a
    // run-length packet.
    const std::size_t idLength = byte(0);
    const std::size_t mapEntries = byte(1) ? (byte(5) | byte(6) << 8) : 0;
    const std::size_t mapEntryBytes = (byte(7) + 7) / 8;
    const std::size_t pixelBytes = (byte(16) + 7) / 8;
    const bool runLength = byte(2) >= 8;
    const std::size_t pixels = columns * rows;
    const std::size_t least = runLength ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
    return size < 18 + idLength + mapEntries * mapEntryBytes + least;
}

// Decodes image bytes into RGBA rows; null for bytes that are no usable
// image.
std::unique_ptr<stbi_uc, StbPixels> decodePixels(const void* bytes, std::size_t size, int& width, int& height)
{
    if (!bytes || size == 0 || size > static_cast<std::size_t>(INT_MAX))
        return nullptr;
    const auto* data = static_cast<const stbi_uc*>(bytes);
    const int length = static_cast<int>(size);

    // Damage that the decoder itself would trip over, even on reading the
    // header.
    if (pngStartsWithEmptyData(data, size) || jpegHasOverfullHuffmanTable(data, size))
        return nullptr;
    // Look at the header first, so that an absurd size is refused before
    // anything is allocated for it.
    int channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels) || width <= 0 || height <= 0 ||
        width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE || tooShortForItsPixels(data, size, width, height))
        return nullptr;
    return std::unique_ptr<stbi_uc, StbPixels>(stbi_load_from_memory(data, length, &width, &height, &channels, 4));
}

// A texture of RGBA rows and its shader-resource view. Rows in `owned`
// are handed to our own device's texture instead of being copied.
HRESULT createViewOfPixels(ID3D11Device* device, const std::uint8_t* pixels, int width, int height,
                           std::vector<std::uint8_t>* owned, ID3D11ShaderResourceView** view)
{
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = static_cast<UINT>(width);
    desc.Height = static_cast<UINT>(height);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;
    D3D11_SUBRESOURCE_DATA initial{};
    initial.pSysMem = pixels;
    initial.SysMemPitch = desc.Width * 4;
    initial.SysMemSlicePitch = 0;
    ID3D11Texture2D* texture = nullptr;
    auto* ownDevice = owned ? dynamic_cast<d3d11::Device*>(device) : nullptr;
    HRESULT hr = ownDevice ? ownDevice->createTexture2DFromPixels(&desc, *owned, &texture)
                           : device->CreateTexture2D(&desc, &initial, &texture);
    if (FAILED(hr) || !texture)
        return FAILED(hr) ? hr : E_FAIL;

    D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc{};
    viewDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    viewDesc.Texture2D.MostDetailedMip = 0;
    viewDesc.Texture2D.MipLevels = 1;
    hr = device->CreateShaderResourceView(texture, &viewDesc, view);
    // The view keeps the texture alive.
    texture->Release();
    if (FAILED(hr)) {
        *view = nullptr;
        return hr;
    }
    return *view ? S_OK : E_FAIL;
}

HRESULT createView(ID3D11Device* device, const void* bytes, std::size_t size, ID3D11ShaderResourceView** view)
{
    if (!device || !view)
        return E_INVALIDARG;
    int width = 0, height = 0;
    const std::unique_ptr<stbi_uc, StbPixels> pixels = decodePixels(bytes, size, width, height);
    return pixels ? createViewOfPixels(device, pixels.get(), width, height, nullptr, view) : E_FAIL;
}

// Encodes RGBA rows (top row first) as a JPEG file; alpha is dropped.
HRESULT writeJpeg(const std::vector<std::uint8_t>& rgba, UINT width, UINT height, const std::string& path)
{
    if (width == 0 || height == 0 || width > static_cast<UINT>(INT_MAX / 4) || height > static_cast<UINT>(INT_MAX) ||
        rgba.size() < static_cast<std::size_t>(width) * height * 4)
        return E_INVALIDARG;
    tjhandle encoder = tjInitCompress();
    if (!encoder)
        return E_FAIL;
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    const int result = tjCompress2(encoder, rgba.data(), static_cast<int>(width), static_cast<int>(width) * 4,
                                   static_cast<int>(height), TJPF_RGBA, &jpeg, &jpegSize, TJSAMP_420, JPEG_QUALITY,
                                   TJFLAG_ACCURATEDCT);
    tjDestroy(encoder);
    if (result != 0 || !jpeg) {
        tjFree(jpeg);
        return E_FAIL;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file && std::fwrite(jpeg, 1, jpegSize, file) == jpegSize;
    if (file)
        written = std::fclose(file) == 0 && written;
    tjFree(jpeg);
    if (!written) {
        // No half-written picture is left behind.
        std::remove(path.c_str());
        return E_FAIL;
    }
    return S_OK;
}

} // namespace

DecodedImage decodeImage(const void* bytes, std::size_t size)
{
    DecodedImage image;
    const std::unique_ptr<stbi_uc, StbPixels> pixels = decodePixels(bytes, size, image.width, image.height);
    if (pixels) {
        image.rgba.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(image.width) * image.height * 4);
        image.decoded = true;
    }
    return image;
}

HRESULT createShaderResourceViewFromDecoded(ID3D11Device* device, DecodedImage&& image,
                                            ID3D11ShaderResourceView** view)
{
    if (view)
        *view = nullptr;
    if (fault::shouldFail("D3DX11CreateShaderResourceViewFromMemory"))
        return E_FAIL;
    if (!device || !view)
        return E_INVALIDARG;
    if (!image.decoded || image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return E_FAIL;
    return createViewOfPixels(device, image.rgba.data(), image.width, image.height, &image.rgba, view);
}

} // namespace platform

HRESULT D3DX11CreateShaderResourceViewFromMemory(ID3D11Device* pDevice, LPCVOID pSrcData, SIZE_T SrcDataSize,
                                                 D3DX11_IMAGE_LOAD_INFO*, ID3DX11ThreadPump*,
                                                 ID3D11ShaderResourceView** ppShaderResourceView, HRESULT* pHResult)
{
    if (ppShaderResourceView)
        *ppShaderResourceView = nullptr;
    if (platform::fault::shouldFail("D3DX11CreateShaderResourceViewFromMemory"))
        return platform::report(E_FAIL, pHResult);
    return platform::report(platform::createView(pDevice, pSrcData, SrcDataSize, ppShaderResourceView), pHResult);
}

HRESULT D3DX11CreateShaderResourceViewFromFileA(ID3D11Device* pDevice, LPCSTR pSrcFile, D3DX11_IMAGE_LOAD_INFO*,
                                                ID3DX11ThreadPump*, ID3D11ShaderResourceView** ppShaderResourceView,
                                                HRESULT* pHResult)
{
    if (ppShaderResourceView)
        *ppShaderResourceView = nullptr;
    if (platform::fault::shouldFail("D3DX11CreateShaderResourceViewFromFileA"))
        return platform::report(E_FAIL, pHResult);
    if (!pSrcFile)
        return platform::report(E_INVALIDARG, pHResult);
    std::vector<std::uint8_t> bytes;
    if (!platform::readWholeFile(platform::loosePath(pSrcFile), bytes))
        return platform::report(E_FAIL, pHResult);
    return platform::report(platform::createView(pDevice, bytes.data(), bytes.size(), ppShaderResourceView),
                            pHResult);
}

HRESULT D3DX11SaveTextureToFileA(ID3D11DeviceContext*, ID3D11Resource* pSrcTexture,
                                 D3DX11_IMAGE_FILE_FORMAT DestFormat, LPCSTR pDestFile)
{
    if (platform::fault::shouldFail("D3DX11SaveTextureToFileA"))
        return E_FAIL;
    if (!pSrcTexture || !pDestFile)
        return E_INVALIDARG;
    if (DestFormat != D3DX11_IFF_JPG)
        return E_NOTIMPL;
    std::vector<std::uint8_t> rgba;
    UINT width = 0, height = 0;
    const HRESULT hr = platform::readTexturePixels(pSrcTexture, rgba, width, height);
    if (FAILED(hr))
        return hr;
    return platform::writeJpeg(rgba, width, height, platform::loosePath(pDestFile));
}
