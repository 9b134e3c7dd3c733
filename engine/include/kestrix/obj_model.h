// Static meshes read from Wavefront OBJ text with their MTL materials. A
// model records its material subsets; its vertex buffer, index buffers and
// textures live in the graphics registries under keys made from its name.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <kestrix/constant_buffers.h>
#include <kestrix/export.h>
#include <platform/d3dx.h>

class MemoryMapManager;

namespace Kestrix {

class Direct3D11Wrapper;

// Registry lookup: a copy of the value stored under key, or the empty value
// for a key that is not there. The table is left as it was.
template <class Map>
typename Map::mapped_type getHashTableValue(const Map& table, const typename Map::key_type& key)
{
    const auto found = table.find(key);
    return found == table.end() ? typename Map::mapped_type{} : found->second;
}

struct KESTRIX_API OBJModel {
    // One MTL material. Colours the file did not give stay (-1, -1, -1, -1).
    struct MATERIAL_TYPE {
        std::string textureKey;
        std::string normalMapKey;
        D3DXVECTOR4 Ka{-1.0f, -1.0f, -1.0f, -1.0f};
        D3DXVECTOR4 Kd{-1.0f, -1.0f, -1.0f, -1.0f};
        D3DXVECTOR4 Ks{-1.0f, -1.0f, -1.0f, -1.0f};
    };

    OBJModel() { materials.reserve(5000); }
    ~OBJModel()
    {
        triangleCounts.clear();
        materials.clear();
        materialNames.clear();
    }
    OBJModel(const OBJModel&) = default;
    OBJModel& operator=(const OBJModel&) = default;

    // The material of a subset by its name; an unknown name yields an empty
    // pointer.
    std::shared_ptr<MATERIAL_TYPE> getMaterial(const std::string& name)
    {
        return getHashTableValue(materials, name);
    }

    std::vector<int> triangleCounts;
    std::unordered_map<std::string, std::shared_ptr<MATERIAL_TYPE>> materials;
    std::vector<std::string> materialNames;
    // The box around every position of the file (as stored, x turned);
    // empty (min above max) when it gave none.
    D3DXVECTOR3 boundsMin{1.0f, 1.0f, 1.0f};
    D3DXVECTOR3 boundsMax{-1.0f, -1.0f, -1.0f};
};

// The text of an OBJ or MTL file, read token by token: a token is a run of
// characters other than blanks (space, tab, line ends, vertical tab, form
// feed), wherever the lines break.
class KESTRIX_API OBJText {
public:
    OBJText() = default;
    explicit OBJText(std::string_view text)
        : text_(text)
    {
    }

    // The next token; false, with an empty token, at the end of the text.
    bool next(std::string_view& token);
    // True when only blanks are left.
    bool atEnd();

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// Two passes over the OBJ text: the first counts records and reads the MTL
// file, the second reads positions, normals, texture coordinates and faces,
// subset by subset. Reading touches no device: what the model needs of the
// graphics (material textures, index buffers, the vertex buffer) and the
// errors to show are kept in order and carried out by build(), so that the
// text can be read on another thread and the model built later on the
// thread that owns the device. A reader lives for one load.
class KESTRIX_API OBJReader {
public:
    OBJReader(Direct3D11Wrapper* graphics, const char* path, std::string name);
    OBJReader(const OBJReader&) = delete;
    OBJReader& operator=(const OBJReader&) = delete;
    virtual ~OBJReader() = default;

    // build(), reading the text first unless it was read already.
    std::shared_ptr<OBJModel> loadModel();
    // Reads the OBJ text and its MTL file from the archive or the folder
    // that was in use when the reader was made; false when the OBJ source
    // cannot be opened. Safe on any thread: nothing of the device is used.
    bool read();
    // read(), and the material pictures decoded too, so that build() only
    // makes their textures: for a model read ahead of the frame that builds
    // it. A picture that cannot be found or decoded is left to build(),
    // which loads it as read() would have it.
    bool readAhead();
    // Reads the text unless it was read already, then makes what it asked
    // for on `graphics` (nothing without one) and shows the errors met, in
    // the order they came; the finished model, or an empty pointer when the
    // OBJ source could not be opened.
    std::shared_ptr<OBJModel> build();
    // True when every file read (or found missing) still holds what it
    // held then, in the archive in use now or in the folder.
    bool sourcesUnchanged() const;

    // Reads the MTL file named by the next token; false when it cannot be
    // opened.
    bool loadMaterialFile(OBJText& text);

    // One token; false at the end of the text.
    static bool readToken(OBJText& text, std::string& out);
    // One token as a float; a token that is no number gives 0 and false.
    static bool readFloat(OBJText& text, float* out);
    // A token as a float, by the rules of readFloat.
    static bool parseFloat(std::string_view token, float* out);

    virtual void countElements(OBJText& text) = 0;
    virtual void reserveVertices() = 0;
    virtual bool parseLine(OBJText& text) = 0;
    virtual bool createVertexBuffer() = 0;
    virtual void readFace(OBJText& text) = 0;

protected:
    // One corner of a face: the zero-based position, texture-coordinate and
    // normal numbers, -1 where the token gave none or no number.
    struct Corner {
        int position = -1;
        int texcoord = -1;
        int normal = -1;
    };
    static Corner parseCorner(std::string_view token);
    // Reads the three corner tokens of a face; false when the text ends first.
    static bool readCorners(OBJText& text, Corner (&corners)[3]);
    // Handles the records every variant shares in the second pass.
    bool parseCommon(std::string_view token, OBJText& text);
    // Appends a checked triangle to the current subset.
    void addTriangle(const int (&slots)[3]);
    void beginSubset(OBJText& text);
    void closeSubset();

    // A file read: where its bytes came from, to tell later whether it
    // still holds them.
    struct Source {
        std::string path;
        bool found = false;
        // In the archive: the entry.
        const char* entry = nullptr;
        std::size_t size = 0;
        // In the folder: a copy of the file.
        std::shared_ptr<const std::string> looseText;
        std::string_view text() const;
    };
    // Finds the OBJ or MTL file of that path, in the archive when one was in
    // use, else in the folder; records it. Null when it cannot be opened.
    const Source* openSource(const std::string& sourcePath);
    // The file in the archive, or in the folder without one.
    static Source findSource(MemoryMapManager* archive, const std::string& sourcePath);

    // What build() does, in order.
    struct DeviceStep {
        enum class Kind { Texture, Message, IndexBuffer, VertexBuffer };
        Kind kind = Kind::Message;
        // Texture or index-buffer key.
        std::string key;
        // Image path, or the text of the message.
        std::string text;
        int triangles = 0;
        std::vector<int> indices;
        // A texture's picture decoded by readAhead().
        std::optional<platform::DecodedImage> picture;
    };
    // Decodes the pictures of the texture steps, recording their files.
    void decodePictures();
    bool readText();
    void showError(const char* message);

public:
    Direct3D11Wrapper* graphics;
    std::string path;
    std::shared_ptr<OBJModel> model;
    std::string name;
    int vertexCount;
    int faceCount;
    std::vector<D3DXVECTOR3> positions;
    std::vector<D3DXVECTOR3> normals;
    int facesRead;
    int subsetCount;
    int subsetTriangles;
    std::vector<int> subsetIndices;

protected:
    // Whether the face just read gave a triangle that lies inside the
    // vertex array.
    bool faceAccepted = false;

private:
    // The archive in use when the reader was made, held while reading; then
    // only known, so that a later archive is told apart from it.
    std::shared_ptr<MemoryMapManager> archive_;
    std::weak_ptr<MemoryMapManager> archiveRead_;
    bool fromArchive_ = false;
    std::vector<Source> sources_;
    std::vector<DeviceStep> steps_;
    bool hasPath_ = false;
    bool read_ = false;
    bool readable_ = false;
};

// An OBJ model of a stage: its name (the stem of its keys) and its file.
struct OBJModelFile {
    std::string name;
    std::string path;
};

// Has these models (the textured variant, as createMeshFromOBJ_Texture
// makes them) read ahead on a worker thread, one after the other, for the
// createMeshFromOBJ_Texture calls that follow; models of an earlier list
// that were not used are let go. A model is used only when its name matches
// and its files still hold what was read; otherwise it is read on the spot,
// as without a prefetch. Errors are shown when the model is made.
KESTRIX_API void prefetchOBJModels(const std::vector<OBJModelFile>& models);
// True when every model of the last prefetchOBJModels has been read.
KESTRIX_API bool prefetchedOBJModelsReady();

// Position and normal.
class KESTRIX_API OBJReader_Material final : public OBJReader {
public:
    OBJReader_Material(Direct3D11Wrapper* graphics, const char* path, std::string name);

    void countElements(OBJText& text) override;
    void reserveVertices() override;
    bool parseLine(OBJText& text) override;
    bool createVertexBuffer() override;
    void readFace(OBJText& text) override;

    std::vector<NORMAL_ONLY_VERTEX> vertices;
};

// Position, texture coordinate and normal: the variant the game uses.
class KESTRIX_API OBJReader_Texture final : public OBJReader {
public:
    OBJReader_Texture(Direct3D11Wrapper* graphics, const char* path, std::string name);

    void countElements(OBJText& text) override;
    void reserveVertices() override;
    bool parseLine(OBJText& text) override;
    bool createVertexBuffer() override;
    void readFace(OBJText& text) override;

    int texcoordCount;
    std::vector<D3DXVECTOR2> texcoords;
    std::vector<NORMAL_VERTEX> vertices;
};

// The textured vertex plus a tangent per face.
class KESTRIX_API OBJReader_Bump final : public OBJReader {
public:
    OBJReader_Bump(Direct3D11Wrapper* graphics, const char* path, std::string name);

    void countElements(OBJText& text) override;
    void reserveVertices() override;
    bool parseLine(OBJText& text) override;
    bool createVertexBuffer() override;
    void readFace(OBJText& text) override;

    int texcoordCount;
    std::vector<D3DXVECTOR2> texcoords;
    std::vector<BUMP_VERTEX> vertices;
};

} // namespace Kestrix
