// Named resources: textures, shaders compiled at run time, index buffers and
// sprite quads; binding and deleting them by name; screenshots.
#include <kestrix/direct3d11_wrapper.h>
#include <kestrix/memory_map_manager.h>
#include <kestrix/shader_prefetch.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/lexical_cast.hpp>

#include <platform/fault.h>

#include "ahead_workers.h"

namespace Kestrix {

namespace {

// The archive entry of path, when the archive is in use: its bytes and size.
// `inArchive` tells whether the archive decides at all.
struct ArchiveEntry {
    bool inArchive = false;
    const char* data = nullptr;
    int size = 0;
};

ArchiveEntry findEntry(MemoryMapManager* archive, const std::string& path)
{
    ArchiveEntry entry;
    if (!archive || !archive->isUseDat())
        return entry;
    entry.inArchive = true;
    entry.data = archive->getFilePointer(path);
    entry.size = archive->getFileSize(path);
    if (!entry.data || entry.size < 0) {
        entry.data = nullptr;
        entry.size = 0;
    }
    return entry;
}

ArchiveEntry findEntry(const std::string& path)
{
    return findEntry(memoryMap(), path);
}

// The bytes of a loose image file. False when there are none.
bool looseImageBytes(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    std::ifstream file(platform::loosePath(path), std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

struct ReleaseView {
    void operator()(ID3D11ShaderResourceView* view) const { view->Release(); }
};

// An image being decoded ahead of its texture, with where its bytes were
// read: an entry of an archive, or a copy of the loose file.
struct AheadImage {
    // The archive the entry lies in; it tells the archive apart from any
    // other, even one opened later at the same address.
    std::weak_ptr<MemoryMapManager> archive;
    const char* entry = nullptr;
    std::size_t entrySize = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> looseBytes;
    std::future<platform::DecodedImage> pixels;
    // The texture made of the pixels ahead, at a present before the load
    // that wants it; the pixels are then used up.
    std::unique_ptr<ID3D11ShaderResourceView, ReleaseView> texture;
    // Listed in the frame not yet presented. A list is given by a frame that
    // begins something (a stage, a talk) and has spent its time already, so
    // its textures are made from the next frame on.
    bool listedThisFrame = true;
};

// The time a present may spend making textures of images decoded ahead; a
// texture begun is finished.
constexpr std::chrono::microseconds TEXTURES_AHEAD_BUDGET{4000};

// One image for the worker of a prefetch: the bytes it decodes, which stay
// readable while the worker holds the archive (or the copy).
struct AheadJob {
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> looseBytes;
    std::promise<platform::DecodedImage> pixels;
};

// The images decoded ahead, by path, and the workers decoding them: one
// worker per prefetch, taking its images one after the other so that the
// frames running meanwhile keep the other cores. Used from the thread that
// makes the textures; only the decoding runs elsewhere.
AheadTable<AheadImage>& aheadImages()
{
    static AheadTable<AheadImage> ahead;
    return ahead;
}

// True when the image was decoded from the bytes that path holds now. An
// archive's entries stay as they are while it is open, so an entry of the
// archive in use is the same entry; a loose copy is compared with the file.
bool stillCurrent(const std::string& path, const AheadImage& ahead)
{
    MemoryMapManager* archive = memoryMap();
    const ArchiveEntry entry = findEntry(archive, path);
    if (!ahead.looseBytes) {
        const std::shared_ptr<MemoryMapManager> source = ahead.archive.lock();
        return source && source.get() == archive && entry.data == ahead.entry &&
            static_cast<std::size_t>(entry.size) == ahead.entrySize;
    }
    const std::vector<std::uint8_t>& bytes = *ahead.looseBytes;
    if (entry.inArchive) {
        return entry.data && static_cast<std::size_t>(entry.size) == bytes.size() &&
            std::equal(bytes.begin(), bytes.end(), reinterpret_cast<const std::uint8_t*>(entry.data));
    }
    std::vector<std::uint8_t> now;
    return looseImageBytes(path, now) && now == bytes;
}

// The image of path decoded ahead from the bytes the file holds now, or
// the texture already made of it; the entry is used up either way.
std::optional<AheadImage> takeAheadImage(const std::string& path)
{
    std::optional<AheadImage> ahead = aheadImages().take(path);
    if (!ahead || !stillCurrent(path, *ahead))
        return std::nullopt;
    return ahead;
}

// The pixels of an image decoded ahead; none when the worker failed.
std::unique_ptr<platform::DecodedImage> aheadPixels(AheadImage& ahead)
{
    try {
        return std::make_unique<platform::DecodedImage>(ahead.pixels.get());
    } catch (const std::exception&) {
        // Out of memory on the worker, or the image was dropped: it is
        // loaded as usual.
        return nullptr;
    }
}

// A loaded image's texture carries the file it came from as its name, so
// that a recorded draw tells which file it shows (the view carries the key).
void nameTextureSource(ID3D11ShaderResourceView* view, const std::string& path)
{
    if (path.empty())
        return;
    ID3D11Resource* texture = nullptr;
    view->GetResource(&texture);
    if (texture) {
        platform::setDebugName(texture, path);
        texture->Release();
    }
}

std::string numberedKey(const std::string& base, int number)
{
    return base + boost::lexical_cast<std::string>(number);
}

std::string blobText(ID3D10Blob* blob)
{
    std::string text(static_cast<const char*>(blob->GetBufferPointer()), blob->GetBufferSize());
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

} // namespace

bool Direct3D11Wrapper::createTexture(const std::string& name, const std::string& path)
{
    platform::LoadingFile loading(path);
    if (std::optional<AheadImage> ahead = takeAheadImage(path)) {
        if (ahead->texture) {
            // Made ahead as this load would have made it; a planned failure
            // of the making still fails the load.
            if (platform::fault::shouldFail("D3DX11CreateShaderResourceViewFromMemory")) {
                showGraphicsError("テクスチャの作成に失敗しました。");
                return false;
            }
            return registerTexture(name, ahead->texture.release(), path);
        }
        if (const std::unique_ptr<platform::DecodedImage> pixels = aheadPixels(*ahead))
            return createTexture(name, std::move(*pixels), path);
    }
    ID3D11ShaderResourceView* view = nullptr;
    HRESULT hr = E_FAIL;
    if (device) {
        const ArchiveEntry entry = findEntry(path);
        if (!entry.inArchive)
            hr = D3DX11CreateShaderResourceViewFromFileA(device, path.c_str(), nullptr, nullptr, &view, nullptr);
        else if (entry.data)
            hr = D3DX11CreateShaderResourceViewFromMemory(device, entry.data, static_cast<SIZE_T>(entry.size), nullptr, nullptr, &view, nullptr);
    }
    if (FAILED(hr) || !view) {
        showGraphicsError("テクスチャの作成に失敗しました。");
        return false;
    }
    return registerTexture(name, view, path);
}

bool Direct3D11Wrapper::createTexture(const std::string& name, platform::DecodedImage&& image, const std::string& sourcePath)
{
    ID3D11ShaderResourceView* view = nullptr;
    const HRESULT hr = device ? platform::createShaderResourceViewFromDecoded(device, std::move(image), &view) : E_FAIL;
    if (FAILED(hr) || !view) {
        showGraphicsError("テクスチャの作成に失敗しました。");
        return false;
    }
    return registerTexture(name, view, sourcePath);
}

bool Direct3D11Wrapper::registerTexture(const std::string& name, ID3D11ShaderResourceView* view, const std::string& sourcePath)
{
    nameGraphicsObject(view, name);
    nameTextureSource(view, sourcePath);
    return registerObject(textures, name, view);
}

void Direct3D11Wrapper::prefetchTextures(const std::vector<std::string>& paths)
{
    AheadTable<AheadImage>& ahead = aheadImages();
    // The images of the last list that were never used are let go; its
    // worker stops after the image in hand.
    ahead.items.clear();
    ahead.workers.stopLast();

    // Archive entries are decoded where they lie: the worker holds the
    // archive until it is done. Nothing is copied on this thread.
    std::shared_ptr<MemoryMapManager> archive = sharedMemoryMap();
    if (archive && !archive->isUseDat())
        archive.reset();
    std::vector<AheadJob> jobs;
    for (const std::string& path : paths) {
        if (ahead.items.count(path))
            continue;
        AheadJob job;
        AheadImage image;
        if (archive) {
            const ArchiveEntry entry = findEntry(archive.get(), path);
            if (!entry.data)
                continue;
            job.bytes = reinterpret_cast<const std::uint8_t*>(entry.data);
            job.size = static_cast<std::size_t>(entry.size);
            image.archive = archive;
            image.entry = entry.data;
            image.entrySize = job.size;
        } else {
            auto bytes = std::make_shared<std::vector<std::uint8_t>>();
            if (!looseImageBytes(path, *bytes))
                continue;
            job.bytes = bytes->data();
            job.size = bytes->size();
            job.looseBytes = bytes;
            image.looseBytes = std::move(bytes);
        }
        image.pixels = job.pixels.get_future();
        ahead.items.emplace(path, std::move(image));
        jobs.push_back(std::move(job));
    }
    if (jobs.empty())
        return;
    const bool started = ahead.workers.start([jobs = std::move(jobs), archive](const std::atomic<bool>& dropped) mutable {
        for (std::size_t i = 0; i < jobs.size() && !dropped; ++i) {
            AheadJob& job = jobs[i];
            platform::DecodedImage image;
            std::exception_ptr error;
            try {
                image = platform::decodeImage(job.bytes, job.size);
            } catch (...) {
                error = std::current_exception();
            }
            // The archive is let go before the last image is handed
            // over: once every image is ready, nothing holds it.
            if (i + 1 == jobs.size())
                archive.reset();
            if (error)
                job.pixels.set_exception(error);
            else
                job.pixels.set_value(std::move(image));
        }
        archive.reset();
        // The promises left break theirs: those images load as usual.
    });
    // No thread to be had: the images load as usual.
    if (!started)
        ahead.items.clear();
}

bool Direct3D11Wrapper::prefetchedTexturesReady() const
{
    for (const auto& [path, image] : aheadImages().items)
        if (!image.texture && image.pixels.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
    return true;
}

std::size_t Direct3D11Wrapper::prefetchedTexturesMade() const
{
    const std::unordered_map<std::string, AheadImage>& items = aheadImages().items;
    return static_cast<std::size_t>(
        std::count_if(items.begin(), items.end(), [](const auto& item) { return item.second.texture != nullptr; }));
}

bool Direct3D11Wrapper::makePrefetchedTextures()
{
    AheadTable<AheadImage>& ahead = aheadImages();
    if (ahead.items.empty() || !device)
        return false;
    const auto start = std::chrono::steady_clock::now();
    bool made = false;
    bool spent = false;
    ahead.makeListed(
        [](const AheadImage& image) {
            return !image.texture && image.pixels.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        },
        [&](AheadImage& image) {
            ID3D11ShaderResourceView* view = nullptr;
            const std::unique_ptr<platform::DecodedImage> pixels = aheadPixels(image);
            if (!pixels || FAILED(platform::createShaderResourceViewFromDecoded(device, std::move(*pixels), &view)) ||
                !view)
                return false;
            image.texture.reset(view);
            made = true;
            spent = std::chrono::steady_clock::now() - start >= TEXTURES_AHEAD_BUDGET;
            return true;
        },
        [&] { return spent; });
    return made;
}

void Direct3D11Wrapper::dropPrefetchedTextures()
{
    aheadImages().items.clear();
}

void Direct3D11Wrapper::prefetchPipelines(const std::string& scene)
{
    platform::prefetchPipelines(device, scene);
}

void Direct3D11Wrapper::recordPipelinesFor(const std::string& scene)
{
    platform::recordPipelinesFor(device, scene);
}

bool Direct3D11Wrapper::prefetchedPipelinesReady() const
{
    return platform::prefetchedPipelinesReady(device);
}

namespace {

struct ReleasePixelShader {
    void operator()(ID3D11PixelShader* shader) const { shader->Release(); }
};

// A pixel shader compiled ahead: the code the worker compiled (none when the
// compile failed), and the shader made of it at a present before the create
// call that wants it, with the code it was made from.
struct AheadShader {
    std::future<std::vector<std::uint8_t>> code;
    std::vector<std::uint8_t> madeFrom;
    std::unique_ptr<ID3D11PixelShader, ReleasePixelShader> shader;
    // Listed in the frame not yet presented, as with images.
    bool listedThisFrame = true;
};

// The shaders compiled ahead, by path, and their worker.
AheadTable<AheadShader>& aheadShaders()
{
    static AheadTable<AheadShader> ahead;
    return ahead;
}

// The shader made ahead, when it was made of exactly this code; it is then
// handed over.
ID3D11PixelShader* madeOfCode(std::optional<AheadShader>& ahead, const void* bytes, std::size_t length)
{
    if (!ahead || !ahead->shader || ahead->madeFrom.size() != length ||
        !std::equal(ahead->madeFrom.begin(), ahead->madeFrom.end(), static_cast<const std::uint8_t*>(bytes)))
        return nullptr;
    return ahead->shader.release();
}

} // namespace

void prefetchPixelShaders(const Direct3D11Wrapper& graphics, const std::vector<std::string>& paths)
{
    AheadTable<AheadShader>& ahead = aheadShaders();
    ahead.items.clear();
    ahead.workers.stopLast();
    // The same name, entry, profile and text as createPixelShader's compile,
    // so that its compile finds this one's result.
    struct Job {
        std::string path;
        const char* entry = nullptr;
        std::size_t size = 0;
        std::promise<std::vector<std::uint8_t>> code;
    };
    std::shared_ptr<MemoryMapManager> archive = sharedMemoryMap();
    if (archive && !archive->isUseDat())
        archive.reset();
    std::vector<Job> jobs;
    for (const std::string& path : paths) {
        if (ahead.items.count(path))
            continue;
        Job job;
        job.path = path;
        if (archive) {
            const ArchiveEntry entry = findEntry(archive.get(), path);
            if (!entry.data)
                continue;
            job.entry = entry.data;
            job.size = static_cast<std::size_t>(entry.size);
        }
        AheadShader shader;
        shader.code = job.code.get_future();
        ahead.items.emplace(path, std::move(shader));
        jobs.push_back(std::move(job));
    }
    if (jobs.empty())
        return;
    const std::string profile = "ps_" + graphics.shaderModel;
    const bool started = ahead.workers.start(
        [jobs = std::move(jobs), archive, profile](const std::atomic<bool>& dropped) mutable {
            for (std::size_t i = 0; i < jobs.size() && !dropped; ++i) {
                Job& job = jobs[i];
                ID3D10Blob* code = nullptr;
                ID3D10Blob* errors = nullptr;
                HRESULT hr = E_FAIL;
                if (archive)
                    hr = D3DX11CompileFromMemory(job.entry, static_cast<SIZE_T>(job.size), job.path.c_str(), nullptr,
                        nullptr, "PS", profile.c_str(), 0, 0, nullptr, &code, &errors, nullptr);
                else
                    hr = D3DX11CompileFromFileA(job.path.c_str(), nullptr, nullptr, "PS", profile.c_str(), 0, 0,
                        nullptr, &code, &errors, nullptr);
                std::vector<std::uint8_t> bytes;
                try {
                    if (SUCCEEDED(hr) && code) {
                        const auto* data = static_cast<const std::uint8_t*>(code->GetBufferPointer());
                        bytes.assign(data, data + code->GetBufferSize());
                    }
                } catch (const std::bad_alloc&) {
                    bytes.clear(); // made as usual by its create call
                }
                platform::safeRelease(errors);
                platform::safeRelease(code);
                job.code.set_value(std::move(bytes));
            }
            archive.reset();
            // The promises left break theirs: those shaders are made as usual.
        });
    // No thread to be had: the shaders are compiled as usual.
    if (!started)
        ahead.items.clear();
}

bool prefetchedShadersReady()
{
    for (const auto& [path, shader] : aheadShaders().items)
        if (!shader.shader && shader.code.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
    return true;
}

std::size_t prefetchedShadersMade()
{
    const std::unordered_map<std::string, AheadShader>& items = aheadShaders().items;
    return static_cast<std::size_t>(
        std::count_if(items.begin(), items.end(), [](const auto& item) { return item.second.shader != nullptr; }));
}

void Direct3D11Wrapper::makePrefetchedShader(bool mayMake)
{
    AheadTable<AheadShader>& ahead = aheadShaders();
    if (ahead.items.empty() || !device)
        return;
    bool made = !mayMake;
    ahead.makeListed(
        [](const AheadShader& shader) {
            return !shader.shader && shader.code.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        },
        [&](AheadShader& shader) {
            std::vector<std::uint8_t> code;
            try {
                code = shader.code.get();
            } catch (const std::exception&) {
                return false; // the worker failed: compiled as usual
            }
            ID3D11PixelShader* created = nullptr;
            if (code.empty() || FAILED(device->CreatePixelShader(code.data(), code.size(), nullptr, &created)) ||
                !created)
                return false;
            shader.shader.reset(created);
            shader.madeFrom = std::move(code);
            made = true;
            return true;
        },
        [&] { return made; });
}

void Direct3D11Wrapper::dropPrefetchedShaders()
{
    aheadShaders().items.clear();
}

bool Direct3D11Wrapper::createShader(const std::string& path, const char* entryPoint, const char* profilePrefix, const char* failureText, ShaderKind kind, const std::string& shaderName, const std::string& layoutName, const D3D11_INPUT_ELEMENT_DESC* elements, unsigned elementCount)
{
    platform::LoadingFile loading(path);
    // Taken whatever comes of this call: a shader made ahead serves only this
    // one, and only when the file still compiles to the code it was made of.
    std::optional<AheadShader> ahead = kind == ShaderKind::Pixel ? aheadShaders().take(path) : std::nullopt;
    const std::string profile = profilePrefix + shaderModel;
    ID3D10Blob* code = nullptr;
    ID3D10Blob* errors = nullptr;
    HRESULT hr = E_FAIL;
    const ArchiveEntry entry = findEntry(path);
    if (!entry.inArchive)
        hr = D3DX11CompileFromFileA(path.c_str(), nullptr, nullptr, entryPoint, profile.c_str(), 0, 0, nullptr, &code, &errors, nullptr);
    else if (entry.data)
        hr = D3DX11CompileFromMemory(entry.data, static_cast<SIZE_T>(entry.size), path.c_str(), nullptr, nullptr, entryPoint, profile.c_str(), 0, 0, nullptr, &code, &errors, nullptr);

    if (FAILED(hr) || !code) {
        // Without any compiler output the source could not be read at all.
        const std::string text = errors ? blobText(errors) : std::string();
        showGraphicsError(text.empty() ? ("シェーダのコンパイルに失敗しました。\n" + path).c_str() : text.c_str());
        platform::safeRelease(errors);
        platform::safeRelease(code);
        return false;
    }
    platform::safeRelease(errors); // warnings are not shown

    const void* bytes = code->GetBufferPointer();
    const SIZE_T length = code->GetBufferSize();
    bool created = false;
    bool registered = false;
    if (device) {
        switch (kind) {
        case ShaderKind::Vertex: {
            ID3D11VertexShader* shader = nullptr;
            created = SUCCEEDED(device->CreateVertexShader(bytes, length, nullptr, &shader));
            if (created) {
                nameGraphicsObject(shader, shaderName);
                registered = registerObject(vertexShaders, shaderName, shader);
            }
            break;
        }
        case ShaderKind::Pixel: {
            ID3D11PixelShader* shader = madeOfCode(ahead, bytes, static_cast<std::size_t>(length));
            if (shader) {
                // Made ahead of this same code; a planned failure of the
                // making still fails the create.
                created = !platform::fault::shouldFail("CreatePixelShader");
                if (!created)
                    platform::safeRelease(shader);
            } else {
                created = SUCCEEDED(device->CreatePixelShader(bytes, length, nullptr, &shader));
            }
            if (created) {
                nameGraphicsObject(shader, shaderName);
                registered = registerObject(pixelShaders, shaderName, shader);
            }
            break;
        }
        case ShaderKind::Geometry: {
            ID3D11GeometryShader* shader = nullptr;
            created = SUCCEEDED(device->CreateGeometryShader(bytes, length, nullptr, &shader));
            if (created) {
                nameGraphicsObject(shader, shaderName);
                registered = registerObject(geometryShaders, shaderName, shader);
            }
            break;
        }
        }
    }
    if (!created) {
        code->Release();
        showGraphicsError(failureText);
        return false;
    }

    if (kind == ShaderKind::Vertex) {
        ID3D11InputLayout* layout = nullptr;
        if (FAILED(device->CreateInputLayout(elements, elementCount, bytes, length, &layout))) {
            code->Release();
            showGraphicsError("インプットレイアウトの作成に失敗しました。");
            return false;
        }
        nameGraphicsObject(layout, layoutName);
        registered = registerObject(inputLayouts, layoutName, layout) && registered;
    }
    code->Release();
    return registered;
}

bool Direct3D11Wrapper::createVertexShader(const std::string& path, const std::string& shaderName, const std::string& layoutName, D3D11_INPUT_ELEMENT_DESC* elements, unsigned elementCount)
{
    return createShader(path, "VS", "vs_", "頂点シェーダの作成に失敗しました。", ShaderKind::Vertex, shaderName, layoutName, elements, elementCount);
}

bool Direct3D11Wrapper::createPixelShader(const std::string& path, const std::string& name)
{
    return createShader(path, "PS", "ps_", "ピクセルシェーダの作成に失敗しました。", ShaderKind::Pixel, name, std::string(), nullptr, 0);
}

bool Direct3D11Wrapper::createGeometryShader(const std::string& path, const std::string& name)
{
    return createShader(path, "GS", "gs_", "ジオメトリシェーダの作成に失敗しました。", ShaderKind::Geometry, name, std::string(), nullptr, 0);
}

bool Direct3D11Wrapper::createIndexBuffer(const std::string& name, int triangleCount, int* indices, int number)
{
    // Three 32-bit indices a triangle; a count that does not fit a buffer
    // fails like any other creation.
    constexpr long long kMaxBytes = 0x7FFFFFFF;
    const long long bytes = static_cast<long long>(triangleCount) * 3 * 4;
    D3D11_BUFFER_DESC desc{};
    desc.ByteWidth = (bytes > 0 && bytes <= kMaxBytes) ? static_cast<UINT>(bytes) : 0u;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_INDEX_BUFFER;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;
    desc.StructureByteStride = 0;
    D3D11_SUBRESOURCE_DATA data{};
    data.pSysMem = indices;
    ID3D11Buffer* buffer = nullptr;
    if (!device || desc.ByteWidth == 0 || !indices || FAILED(device->CreateBuffer(&desc, &data, &buffer))) {
        showGraphicsError("インデックスバッファの作成に失敗しました。");
        return false;
    }
    const std::string key = number == -1 ? name : numberedKey(name, number);
    nameGraphicsObject(buffer, key);
    return registerObject(indexBuffers, key, buffer);
}

bool Direct3D11Wrapper::textureSize(const std::string& textureName, unsigned* width, unsigned* height)
{
    ID3D11ShaderResourceView* view = getHashTableValue(textures, textureName);
    if (!view)
        return false;
    ID3D11Resource* resource = nullptr;
    view->GetResource(&resource);
    if (!resource)
        return false;
    ID3D11Texture2D* texture = nullptr;
    const HRESULT hr = resource->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&texture));
    resource->Release();
    if (FAILED(hr) || !texture)
        return false;
    D3D11_TEXTURE2D_DESC desc{};
    texture->GetDesc(&desc);
    texture->Release();
    *width = desc.Width;
    *height = desc.Height;
    return true;
}

void Direct3D11Wrapper::buildQuad(POSITION_TEXTURE_VERTEX (&quad)[4], float width, float height, double uMin, double uMax, double vMin, double vMax)
{
    const float u0 = static_cast<float>(uMin);
    const float u1 = static_cast<float>(uMax);
    const float v0 = static_cast<float>(vMin);
    const float v1 = static_cast<float>(vMax);
    quad[0].position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    quad[0].texcoord = D3DXVECTOR2(u0, v0);
    quad[1].position = D3DXVECTOR3(0.0f, height, 0.0f);
    quad[1].texcoord = D3DXVECTOR2(u0, v1);
    quad[2].position = D3DXVECTOR3(width, 0.0f, 0.0f);
    quad[2].texcoord = D3DXVECTOR2(u1, v0);
    quad[3].position = D3DXVECTOR3(width, height, 0.0f);
    quad[3].texcoord = D3DXVECTOR2(u1, v1);
}

void Direct3D11Wrapper::createVertexBuffer2DHelper(const std::string& textureName, const std::string& bufferName)
{
    unsigned width = 0;
    unsigned height = 0;
    if (!textureSize(textureName, &width, &height))
        return;
    POSITION_TEXTURE_VERTEX quad[4];
    buildQuad(quad, static_cast<float>(width * screenScaleX), static_cast<float>(height * screenScaleY), 0.0, 1.0, 0.0, 1.0);
    createNamedVertexBuffer(bufferName, quad, 4);
}

void Direct3D11Wrapper::createVertexBuffer2DHelper_Array(const std::string& textureName, const std::string& baseName, int row, int column, int rows, int columns, bool horizontal, int end, double uStep, double vStep)
{
    unsigned width = 0;
    unsigned height = 0;
    // A sheet without cells has nothing to cut.
    if (rows < 1 || columns < 1 || !textureSize(textureName, &width, &height))
        return;
    const double cellWidth = static_cast<double>(width) / columns;
    const double cellHeight = static_cast<double>(height) / rows;
    const float quadWidth = static_cast<float>(cellWidth * screenScaleX);
    const float quadHeight = static_cast<float>(cellHeight * screenScaleY);
    const double du = uStep != 0.0 ? uStep : 1.0 / columns;
    const double dv = vStep != 0.0 ? vStep : 1.0 / rows;

    POSITION_TEXTURE_VERTEX quad[4];
    if (horizontal) {
        const double vMin = row * dv;
        const int last = end == -1 ? columns : end;
        for (int i = column; i < last; ++i) {
            const double uMin = i * du;
            buildQuad(quad, quadWidth, quadHeight, uMin, uMin + du, vMin, vMin + dv);
            createNamedVertexBuffer(numberedKey(baseName, i), quad, 4);
        }
    } else {
        const double uMin = column * du;
        const int last = end == -1 ? rows : end;
        for (int i = row; i < last; ++i) {
            const double vMin = i * dv;
            buildQuad(quad, quadWidth, quadHeight, uMin, uMin + du, vMin, vMin + dv);
            createNamedVertexBuffer(numberedKey(baseName, i), quad, 4);
        }
    }
}

namespace {

// Writes the texture behind a view as a JPEG file; false when nothing was
// written.
bool saveViewAsJpeg(ID3D11DeviceContext* context, ID3D11View* view, const std::string& path)
{
    if (!view || !context)
        return false;
    ID3D11Resource* resource = nullptr;
    view->GetResource(&resource);
    if (!resource)
        return false;
    const HRESULT result = D3DX11SaveTextureToFileA(context, resource, D3DX11_IFF_JPG, path.c_str());
    resource->Release();
    return SUCCEEDED(result);
}

} // namespace

bool Direct3D11Wrapper::saveTextureAsFile(const std::string& textureName, const std::string& path)
{
    return saveViewAsJpeg(deviceContext, getHashTableValue(textures, textureName), path);
}

bool Direct3D11Wrapper::saveRenderTargetAsFile(const std::string& viewName, const std::string& path)
{
    return saveViewAsJpeg(deviceContext, getHashTableValue(renderTargetViews, viewName), path);
}

void Direct3D11Wrapper::setVertexShader(const std::string& name)
{
    ID3D11VertexShader* shader = getHashTableValue(vertexShaders, name);
    if (deviceContext)
        bindVertexShader(shader);
}

void Direct3D11Wrapper::setPixelShader(const std::string& name)
{
    ID3D11PixelShader* shader = getHashTableValue(pixelShaders, name);
    if (deviceContext)
        bindPixelShader(shader);
}

void Direct3D11Wrapper::setGeometryShader(const std::string& name)
{
    ID3D11GeometryShader* shader = getHashTableValue(geometryShaders, name);
    if (deviceContext)
        bindGeometryShader(shader);
}

void Direct3D11Wrapper::setInputLayout(const std::string& name)
{
    ID3D11InputLayout* layout = getHashTableValue(inputLayouts, name);
    if (deviceContext)
        bindInputLayout(layout);
}

void Direct3D11Wrapper::constantBufferToVertexShader(const std::string& name, int slot)
{
    ID3D11Buffer* buffer = getHashTableValue(constantBuffers, name);
    if (deviceContext)
        bindConstantBuffer(ShaderKind::Vertex, slot, buffer);
}

void Direct3D11Wrapper::constantBufferToPixelShader(const std::string& name, int slot)
{
    ID3D11Buffer* buffer = getHashTableValue(constantBuffers, name);
    if (deviceContext)
        bindConstantBuffer(ShaderKind::Pixel, slot, buffer);
}

void Direct3D11Wrapper::constantBufferToGeometryShader(const std::string& name, int slot)
{
    ID3D11Buffer* buffer = getHashTableValue(constantBuffers, name);
    if (deviceContext)
        bindConstantBuffer(ShaderKind::Geometry, slot, buffer);
}

void Direct3D11Wrapper::constantBufferToAllShader(const std::string& name, int slot, bool withGeometry)
{
    constantBufferToVertexShader(name, slot);
    constantBufferToPixelShader(name, slot);
    if (withGeometry)
        constantBufferToGeometryShader(name, slot);
}

void Direct3D11Wrapper::textureToPixelShader(const std::string& name, int slot)
{
    ID3D11ShaderResourceView* view = getHashTableValue(textures, name);
    if (deviceContext)
        bindTexture(slot, view);
}

void Direct3D11Wrapper::setIndexBuffer(const std::string& name, int number)
{
    const std::string key = number == -1 ? name : numberedKey(name, number);
    ID3D11Buffer* buffer = getHashTableValue(indexBuffers, key);
    if (deviceContext)
        deviceContext->IASetIndexBuffer(buffer, DXGI_FORMAT_R32_UINT, 0);
}

template <class T>
void Direct3D11Wrapper::deleteObject(Registry<T*>& registry, const std::string& name)
{
    const auto found = registry.find(name);
    if (found == registry.end())
        return;
    platform::safeRelease(found->second);
    registry.erase(found);
}

void Direct3D11Wrapper::deleteVertexShader(const std::string& shaderName, const std::string& layoutName)
{
    deleteObject(vertexShaders, shaderName);
    deleteObject(inputLayouts, layoutName);
}

void Direct3D11Wrapper::deletePixelShader(const std::string& name)
{
    deleteObject(pixelShaders, name);
}

void Direct3D11Wrapper::deleteGeometryShader(const std::string& name)
{
    deleteObject(geometryShaders, name);
}

void Direct3D11Wrapper::deleteConstantBuffer(const std::string& name)
{
    deleteObject(constantBuffers, name);
}

void Direct3D11Wrapper::deleteVertexBuffer(const std::string& name)
{
    deleteObject(vertexBuffers, name);
}

void Direct3D11Wrapper::deleteTexture(const std::string& name)
{
    deleteObject(textures, name);
}

} // namespace Kestrix
