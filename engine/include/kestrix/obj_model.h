// Static meshes read from Wavefront OBJ text with their MTL materials. A
// model records its material subsets; its vertex buffer, index buffers and
// textures live in the graphics registries under keys made from its name.
#pragma once

#include <fstream>
#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <kestrix/constant_buffers.h>
#include <kestrix/export.h>
#include <platform/d3dx.h>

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
};

// Two passes over the OBJ text: the first counts records and reads the MTL
// file, the second reads positions, normals, texture coordinates and faces,
// subset by subset. A reader lives for one load.
class KESTRIX_API OBJReader {
public:
    OBJReader(Direct3D11Wrapper* graphics, const char* path, std::string name);
    OBJReader(const OBJReader&) = delete;
    OBJReader& operator=(const OBJReader&) = delete;

    // The finished model, or an empty pointer when the OBJ source cannot be
    // opened.
    std::shared_ptr<OBJModel> loadModel();
    // Reads the MTL file named by the next token; false when it cannot be
    // opened.
    bool loadMaterialFile(std::istream& text);

    // One whitespace-separated token; false at the end of the text.
    static bool readToken(std::istream& text, std::string& out);
    // One token as a float; a token that is no number gives 0 and false.
    static bool readFloat(std::istream& text, float* out);

    virtual void countElements(std::istream& text) = 0;
    virtual void reserveVertices() = 0;
    virtual bool parseLine(std::istream& text) = 0;
    virtual bool createVertexBuffer() = 0;
    virtual void readFace(std::istream& text) = 0;

protected:
    ~OBJReader() = default;

    // One corner of a face: the zero-based position, texture-coordinate and
    // normal numbers, -1 where the token gave none or no number.
    struct Corner {
        int position = -1;
        int texcoord = -1;
        int normal = -1;
    };
    static Corner parseCorner(const std::string& token);
    // Reads the three corner tokens of a face; false when the text ends first.
    static bool readCorners(std::istream& text, Corner (&corners)[3]);
    // Handles the records every variant shares in the second pass.
    bool parseCommon(const std::string& token, std::istream& text);
    // Appends a checked triangle to the current subset.
    void addTriangle(const int (&slots)[3]);
    void beginSubset(std::istream& text);
    void closeSubset();
    // Opens the OBJ or MTL source named by path; null when it cannot be.
    std::istream* openSource(const std::string& sourcePath, std::ifstream& looseFile, std::istringstream& entry);

public:
    Direct3D11Wrapper* graphics;
    std::ifstream file;
    std::istringstream entryText;
    bool useArchive;
    const char* path;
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
};

// Position and normal.
class KESTRIX_API OBJReader_Material final : public OBJReader {
public:
    OBJReader_Material(Direct3D11Wrapper* graphics, const char* path, std::string name);
    ~OBJReader_Material() = default;

    void countElements(std::istream& text) override;
    void reserveVertices() override;
    bool parseLine(std::istream& text) override;
    bool createVertexBuffer() override;
    void readFace(std::istream& text) override;

    std::vector<NORMAL_ONLY_VERTEX> vertices;
};

// Position, texture coordinate and normal: the variant the game uses.
class KESTRIX_API OBJReader_Texture final : public OBJReader {
public:
    OBJReader_Texture(Direct3D11Wrapper* graphics, const char* path, std::string name);
    ~OBJReader_Texture() = default;

    void countElements(std::istream& text) override;
    void reserveVertices() override;
    bool parseLine(std::istream& text) override;
    bool createVertexBuffer() override;
    void readFace(std::istream& text) override;

    int texcoordCount;
    std::vector<D3DXVECTOR2> texcoords;
    std::vector<NORMAL_VERTEX> vertices;
};

// The textured vertex plus a tangent per face.
class KESTRIX_API OBJReader_Bump final : public OBJReader {
public:
    OBJReader_Bump(Direct3D11Wrapper* graphics, const char* path, std::string name);
    ~OBJReader_Bump() = default;

    void countElements(std::istream& text) override;
    void reserveVertices() override;
    bool parseLine(std::istream& text) override;
    bool createVertexBuffer() override;
    void readFace(std::istream& text) override;

    int texcoordCount;
    std::vector<D3DXVECTOR2> texcoords;
    std::vector<BUMP_VERTEX> vertices;
};

} // namespace Kestrix
