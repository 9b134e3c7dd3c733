// Feeds arbitrary bytes to the three OBJ readers on the null video backend.
// The same bytes serve as the model and as its material file, so that one
// input can exercise both: "mtllib fuzz.mtl" inside it reads itself as MTL.
// The readers open files relative to the working folder, so the target runs
// in a folder of its own; the paths on the command line are made absolute
// first, so that relative corpus folders and artifacts still work.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include <kestrix/direct3d11_wrapper.h>
#include <kestrix/memory_map_manager.h>
#include <platform/backend.h>
#include <platform/frame_log.h>
#include <platform/win32.h>

namespace {

// libFuzzer's options that name a file or folder.
constexpr const char* PATH_FLAGS[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-merge_control_file=",
                                      "-features_dir=", "-data_flow_trace=", "-seed_inputs=",
                                      "-mutation_graph_file="};

std::string absolute(const std::string& path)
{
    std::string made = std::filesystem::absolute(path).string();
    // A prefix ending in a slash names a folder; keep it so.
    if (!path.empty() && path.back() == '/' && made.back() != '/')
        made += '/';
    return made;
}

// Rewrites the command line with absolute paths, then moves into the
// target's own folder.
void leaveWorkingFolder(int* argc, char*** argv)
{
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    bool hasArtifactPrefix = false;
    for (int i = 0; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        if (i > 0 && !arg.empty() && arg[0] != '-') {
            arg = absolute(arg);
        } else {
            for (const char* flag : PATH_FLAGS) {
                const std::string prefix = flag;
                if (arg.rfind(prefix, 0) == 0 && arg.size() > prefix.size()) {
                    arg = prefix + absolute(arg.substr(prefix.size()));
                    hasArtifactPrefix = hasArtifactPrefix || prefix == "-artifact_prefix=";
                }
            }
        }
        arguments.push_back(arg);
    }
    // Crash files go where the fuzzer was started, as they would by default.
    if (!hasArtifactPrefix)
        arguments.push_back("-artifact_prefix=" + absolute("./"));
    for (std::string& arg : arguments)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(arguments.size());
    *argv = pointers.data();

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("obj_model_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
}

void prepare()
{
    setenv("ORVALE_NO_DIALOGS", "1", 1);
    platform::setBackendOverride(platform::Family::Video, "null");
    // Nothing is presented here, so a recording log would only grow.
    platform::frameLog().setEnabled(false);
    MemoryMapManager::createMemoryMapManager("no-archive.dat");
}

void writeAll(const char* path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    leaveWorkingFolder(argc, argv);
    prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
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
