// Feeds arbitrary bytes to the three OBJ readers on the null video backend.
// The same bytes serve as the model and as its material file, so that one
// input can exercise both: "mtllib fuzz.mtl" inside it reads itself as MTL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>

#include <kestrix/direct3d11_wrapper.h>
#include <kestrix/memory_map_manager.h>
#include <platform/backend.h>
#include <platform/frame_log.h>
#include <platform/win32.h>

namespace {

bool prepare()
{
    setenv("ORVALE_NO_DIALOGS", "1", 1);
    platform::setBackendOverride(platform::Family::Video, "null");
    // Nothing is presented here, so a recording log would only grow.
    platform::frameLog().setEnabled(false);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("obj_model_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    MemoryMapManager::createMemoryMapManager("no-archive.dat");
    return true;
}

void writeAll(const char* path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = prepare();
    (void)ready;
    writeAll("fuzz.obj", data, size);
    writeAll("fuzz.mtl", data, size);

    Kestrix::Direct3D11Wrapper graphics;
    if (!graphics.init(640, 480, 60, nullptr, false, "5_0"))
        return 0;
    graphics.createMeshFromOBJ_Texture("fuzz.obj", "T");
    graphics.createMeshFromOBJ_Material("fuzz.obj", "M");
    graphics.createMeshFromOBJ_Bump("fuzz.obj", "B");

    // Walk the model the way the game draws it.
    for (const char* name : {"T", "M", "B"}) {
        std::shared_ptr<Kestrix::OBJModel> model = graphics.getOBJModel(name);
        if (!model)
            continue;
        for (std::size_t k = 0; k < model->materialNames.size() && k < model->triangleCounts.size(); ++k) {
            auto material = model->getMaterial(model->materialNames[k]);
            graphics.prepareCBPixelLambertMaterial("CB_PIXEL_LAMBERT_MATERIAL", material.get(), 1.0, 1.0, 1.0, false, D3DXVECTOR4(1, 1, 1, 1));
            graphics.setIndexBuffer(name, static_cast<int>(k));
            graphics.textureToPixelShader(material ? material->textureKey : std::string(), 0);
            graphics.drawIndexed(3 * model->triangleCounts[k]);
        }
    }
    platform::clearRecordedMessageBoxes();
    return 0;
}
