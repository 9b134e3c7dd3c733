// The OBJ/MTL reader: two passes over whitespace-separated tokens, one
// vertex buffer per model, one index buffer per material subset, one
// texture per material image. Files come from outside: every number and
// index is checked before it is used.
#include <kestrix/direct3d11_wrapper.h>
#include <kestrix/memory_map_manager.h>
#include <kestrix/obj_model.h>

#include <platform/data_path.h>

#include <cmath>
#include <limits>

#include <boost/lexical_cast.hpp>

namespace Kestrix {

namespace {

std::string decimal(int number)
{
    return boost::lexical_cast<std::string>(number);
}

// True when only whitespace is left of the text.
bool atEnd(std::istream& text)
{
    text >> std::ws;
    return text.peek() == std::char_traits<char>::eof();
}

// A one-based OBJ number as a zero-based index; -1 for anything else
// (empty, not a number, zero, relative).
int parseIndex(const std::string& part)
{
    if (part.empty())
        return -1;
    try {
        const int value = boost::lexical_cast<int>(part);
        return value >= 1 ? value - 1 : -1;
    } catch (const boost::bad_lexical_cast&) {
        return -1;
    }
}

template <class List>
bool inRange(const List& list, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

void readColor(std::istream& text, D3DXVECTOR4& color)
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    OBJReader::readFloat(text, &r);
    OBJReader::readFloat(text, &g);
    OBJReader::readFloat(text, &b);
    color = D3DXVECTOR4(r, g, b, 0.0f);
}

NORMAL_ONLY_VERTEX emptyVertex(NORMAL_ONLY_VERTEX)
{
    NORMAL_ONLY_VERTEX v;
    v.position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    v.normal = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return v;
}

NORMAL_VERTEX emptyVertex(NORMAL_VERTEX)
{
    NORMAL_VERTEX v;
    v.position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    v.texcoord = D3DXVECTOR2(0.0f, 0.0f);
    v.normal = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return v;
}

BUMP_VERTEX emptyVertex(BUMP_VERTEX)
{
    BUMP_VERTEX v;
    v.position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    v.texcoord = D3DXVECTOR2(0.0f, 0.0f);
    v.normal = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    v.tangent = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
    return v;
}

template <class Vertex>
void sizeVertices(std::vector<Vertex>& vertices, int count)
{
    vertices.assign(count > 0 ? static_cast<std::size_t>(count) : 0u, emptyVertex(Vertex()));
}

// Writes one textured corner into its slot: each part only when its index
// lies inside its list.
template <class Vertex>
void writeTexturedCorner(Vertex& vertex, const std::vector<D3DXVECTOR3>& positions, const std::vector<D3DXVECTOR2>& texcoords,
    const std::vector<D3DXVECTOR3>& normals, int position, int texcoord, int normal)
{
    if (inRange(positions, position))
        vertex.position = positions[static_cast<std::size_t>(position)];
    if (inRange(texcoords, texcoord))
        vertex.texcoord = texcoords[static_cast<std::size_t>(texcoord)];
    if (inRange(normals, normal))
        vertex.normal = normals[static_cast<std::size_t>(normal)];
}

D3DXVECTOR3 normalized3(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 out;
    D3DXVec3Normalize(&out, &v);
    return out;
}

D3DXVECTOR2 normalized2(const D3DXVECTOR2& v)
{
    D3DXVECTOR2 out;
    D3DXVec2Normalize(&out, &v);
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Direct3D11Wrapper: models

void Direct3D11Wrapper::createMeshFromOBJ_Texture(const char* path, const std::string& name)
{
    OBJReader_Texture reader(this, path, name);
    registerOBJModel(&reader, name);
}

void Direct3D11Wrapper::createMeshFromOBJ_Material(const char* path, const std::string& name)
{
    OBJReader_Material reader(this, path, name);
    registerOBJModel(&reader, name);
}

void Direct3D11Wrapper::createMeshFromOBJ_Bump(const char* path, const std::string& name)
{
    OBJReader_Bump reader(this, path, name);
    registerOBJModel(&reader, name);
}

void Direct3D11Wrapper::registerOBJModel(OBJReader* reader, const std::string& name)
{
    if (!reader)
        return;
    std::shared_ptr<OBJModel> loaded = reader->loadModel();
    if (loaded)
        registerObject(objModels, name, std::move(loaded));
}

std::shared_ptr<OBJModel> Direct3D11Wrapper::getOBJModel(const std::string& name)
{
    return getHashTableValue(objModels, name);
}

void Direct3D11Wrapper::deleteModels()
{
    for (auto& entry : objModels)
        entry.second.reset();
    objModels.clear();
}

// Collinear texture coordinates give no tangent; such a face gets the unit
// x axis so that shaders never normalise a zero or undefined vector.
D3DXVECTOR4 Direct3D11Wrapper::calcTangent(D3DXVECTOR3 p0, D3DXVECTOR3 p1, D3DXVECTOR3 p2, D3DXVECTOR2 uv0, D3DXVECTOR2 uv1, D3DXVECTOR2 uv2, D3DXVECTOR3 normal)
{
    const D3DXVECTOR3 e1 = normalized3(p1 - p0);
    const D3DXVECTOR3 e2 = normalized3(p2 - p0);
    const D3DXVECTOR2 d1 = normalized2(uv1 - uv0);
    const D3DXVECTOR2 d2 = normalized2(uv2 - uv0);
    const double determinant = static_cast<double>(d1.x * d2.y - d2.x * d1.y);
    const D3DXVECTOR4 fallback(1.0f, 0.0f, 0.0f, 1.0f);
    if (determinant == 0.0 || !std::isfinite(determinant))
        return fallback;
    const float r = static_cast<float>(1.0 / determinant);
    const D3DXVECTOR3 tangent = normalized3((e1 * d2.y - e2 * d1.y) * r);
    const D3DXVECTOR3 binormal = normalized3((e2 * d1.x - e1 * d2.x) * r);
    D3DXVECTOR3 cross;
    D3DXVec3Cross(&cross, &normal, &tangent);
    const float w = D3DXVec3Dot(&cross, &binormal) >= 0.0f ? 1.0f : -1.0f;
    if (!std::isfinite(tangent.x) || !std::isfinite(tangent.y) || !std::isfinite(tangent.z))
        return fallback;
    return D3DXVECTOR4(tangent.x, tangent.y, tangent.z, w);
}

// ---------------------------------------------------------------------------
// OBJReader

OBJReader::OBJReader(Direct3D11Wrapper* graphicsObject, const char* sourcePath, std::string modelName)
    : graphics(graphicsObject)
    , useArchive(false)
    , path(sourcePath)
    , model(std::make_shared<OBJModel>())
    , name(std::move(modelName))
    , vertexCount(0)
    , faceCount(0)
    , facesRead(0)
    , subsetCount(0)
    , subsetTriangles(0)
{
    MemoryMapManager* archive = memoryMap();
    useArchive = archive && archive->isUseDat();
}

bool OBJReader::readToken(std::istream& text, std::string& out)
{
    out.clear();
    return static_cast<bool>(text >> out);
}

bool OBJReader::readFloat(std::istream& text, float* out)
{
    std::string token;
    *out = 0.0f;
    if (!readToken(text, token))
        return false;
    try {
        *out = boost::lexical_cast<float>(token);
        return true;
    } catch (const boost::bad_lexical_cast&) {
        return false;
    }
}

std::istream* OBJReader::openSource(const std::string& sourcePath, std::ifstream& looseFile, std::istringstream& entry)
{
    // A material file named by the model stays inside the game's folder.
    if (!platform::isGameFolderPath(sourcePath))
        return nullptr;
    if (useArchive) {
        MemoryMapManager* archive = memoryMap();
        const char* bytes = archive ? archive->getFilePointer(sourcePath) : nullptr;
        const int size = archive ? archive->getFileSize(sourcePath) : 0;
        if (!bytes || size < 0)
            return nullptr;
        entry.str(std::string(bytes, static_cast<std::size_t>(size)));
        entry.clear();
        return &entry;
    }
    looseFile.close();
    looseFile.clear();
    looseFile.open(platform::loosePath(sourcePath));
    if (!looseFile.is_open())
        return nullptr;
    return &looseFile;
}

std::shared_ptr<OBJModel> OBJReader::loadModel()
{
    const std::string source = path ? path : "";
    std::istream* text = path ? openSource(source, file, entryText) : nullptr;
    if (!text) {
        showGraphicsError("OBJファイルの読み込みに失敗しました。");
        return nullptr;
    }
    while (!atEnd(*text))
        countElements(*text);
    file.close();

    reserveVertices();

    text = openSource(source, file, entryText);
    if (!text) {
        showGraphicsError("OBJファイルの読み込みに失敗しました。");
        return nullptr;
    }
    while (!atEnd(*text) && parseLine(*text)) {
    }
    file.close();

    createVertexBuffer();
    closeSubset();

    // Every subset the game draws expects a material: a name the MTL file
    // does not define gets one without colours or texture.
    for (const std::string& material : model->materialNames)
        if (model->materials.find(material) == model->materials.end())
            model->materials.emplace(material, std::make_shared<OBJModel::MATERIAL_TYPE>());
    return model;
}

bool OBJReader::loadMaterialFile(std::istream& text)
{
    std::string fileName;
    readToken(text, fileName);
    std::ifstream looseFile;
    std::istringstream entry;
    std::istream* mtl = fileName.empty() ? nullptr : openSource(fileName, looseFile, entry);
    if (!mtl) {
        showGraphicsError("MTLファイルの読み込みに失敗しました。");
        return false;
    }

    auto current = std::make_shared<OBJModel::MATERIAL_TYPE>();
    std::string currentName;
    int number = 0;
    std::string token;
    while (readToken(*mtl, token)) {
        if (token == "newmtl") {
            if (number > 0) {
                model->materials.emplace(currentName, current);
                current = std::make_shared<OBJModel::MATERIAL_TYPE>();
            }
            readToken(*mtl, currentName);
            ++number;
        } else if (token == "Ka") {
            readColor(*mtl, current->Ka);
        } else if (token == "Kd") {
            readColor(*mtl, current->Kd);
        } else if (token == "Ks") {
            readColor(*mtl, current->Ks);
        } else if (token == "map_Kd" || token == "map_n") {
            std::string image;
            if (!readToken(*mtl, image))
                break;
            std::string key = name + decimal(number);
            if (token == "map_Kd") {
                current->textureKey = key;
            } else {
                key += "_NORMAL";
                current->normalMapKey = key;
            }
            if (!platform::isGameFolderPath(image))
                showGraphicsError("テクスチャの作成に失敗しました。");
            else if (graphics)
                graphics->createTexture(key, image);
        }
    }
    model->materials.emplace(currentName, current);
    return true;
}

bool OBJReader::readCorners(std::istream& text, Corner (&corners)[3])
{
    std::string token;
    for (Corner& corner : corners) {
        if (!readToken(text, token))
            return false;
        corner = parseCorner(token);
    }
    return true;
}

OBJReader::Corner OBJReader::parseCorner(const std::string& token)
{
    Corner corner;
    const std::size_t first = token.find('/');
    if (first == std::string::npos) {
        corner.position = parseIndex(token);
        return corner;
    }
    const std::size_t last = token.rfind('/');
    corner.position = parseIndex(token.substr(0, first));
    if (last > first)
        corner.texcoord = parseIndex(token.substr(first + 1, last - first - 1));
    corner.normal = parseIndex(token.substr(last + 1));
    return corner;
}

bool OBJReader::parseCommon(const std::string& token, std::istream& text)
{
    if (token == "v" || token == "vn") {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        readFloat(text, &x);
        readFloat(text, &y);
        readFloat(text, &z);
        (token == "v" ? positions : normals).push_back(D3DXVECTOR3(-x, y, z));
        return true;
    }
    if (token == "usemtl") {
        beginSubset(text);
        return true;
    }
    return false;
}

void OBJReader::addTriangle(const int (&slots)[3])
{
    subsetIndices.insert(subsetIndices.end(), std::begin(slots), std::end(slots));
    faceAccepted = true;
}

void OBJReader::beginSubset(std::istream& text)
{
    std::string material;
    readToken(text, material);
    model->materialNames.push_back(material);
    if (subsetCount > 0)
        closeSubset();
    ++subsetCount;
}

void OBJReader::closeSubset()
{
    if (graphics)
        graphics->createIndexBuffer(name + decimal(subsetCount - 1), subsetTriangles, subsetIndices.data(), -1);
    subsetIndices.clear();
    model->triangleCounts.push_back(subsetTriangles);
    subsetTriangles = 0;
}

// ---------------------------------------------------------------------------
// OBJReader_Material

OBJReader_Material::OBJReader_Material(Direct3D11Wrapper* graphicsObject, const char* sourcePath, std::string modelName)
    : OBJReader(graphicsObject, sourcePath, std::move(modelName))
{
}

void OBJReader_Material::countElements(std::istream& text)
{
    std::string token;
    readToken(text, token);
    if (token == "mtllib")
        loadMaterialFile(text);
    else if (token == "v")
        ++vertexCount;
    else if (token == "f")
        ++faceCount;
}

void OBJReader_Material::reserveVertices()
{
    sizeVertices(vertices, vertexCount);
    vertexCount = static_cast<int>(vertices.size());
}

bool OBJReader_Material::parseLine(std::istream& text)
{
    std::string token;
    if (!readToken(text, token))
        return false;
    if (parseCommon(token, text))
        return true;
    if (token == "f") {
        readFace(text);
        if (faceAccepted)
            ++subsetTriangles;
        ++facesRead;
        return facesRead < faceCount;
    }
    return true;
}

bool OBJReader_Material::createVertexBuffer()
{
    return graphics && graphics->createNamedVertexBuffer(name, vertices.data(), vertexCount);
}

void OBJReader_Material::readFace(std::istream& text)
{
    faceAccepted = false;
    Corner corners[3];
    if (!readCorners(text, corners))
        return;
    int slots[3];
    for (int i = 0; i < 3; ++i) {
        slots[i] = corners[i].position;
        if (!inRange(vertices, slots[i]))
            return;
    }
    for (int i = 0; i < 3; ++i) {
        NORMAL_ONLY_VERTEX& vertex = vertices[static_cast<std::size_t>(slots[i])];
        if (inRange(positions, corners[i].position))
            vertex.position = positions[static_cast<std::size_t>(corners[i].position)];
        if (inRange(normals, corners[i].normal))
            vertex.normal = normals[static_cast<std::size_t>(corners[i].normal)];
    }
    addTriangle(slots);
}

// ---------------------------------------------------------------------------
// OBJReader_Texture and OBJReader_Bump

namespace {

// The first pass both textured variants share.
template <class Reader>
void countTextured(Reader& reader, std::istream& text)
{
    std::string token;
    OBJReader::readToken(text, token);
    if (token == "mtllib")
        reader.loadMaterialFile(text);
    else if (token == "v")
        ++reader.vertexCount;
    else if (token == "vt")
        ++reader.texcoordCount;
    else if (token == "f")
        ++reader.faceCount;
}

template <class Reader>
void reserveTextured(Reader& reader)
{
    if (reader.texcoordCount > reader.vertexCount)
        reader.vertexCount = reader.texcoordCount;
    sizeVertices(reader.vertices, reader.vertexCount);
    reader.vertexCount = static_cast<int>(reader.vertices.size());
}

// The slot of a textured corner: by texture coordinate while those
// outnumber the positions, else by position.
template <class Reader>
bool texturedSlots(Reader& reader, const int (&texcoordSlots)[3], const int (&positionSlots)[3], int (&slots)[3])
{
    const bool byTexcoord = reader.texcoords.size() > reader.positions.size();
    for (int i = 0; i < 3; ++i) {
        slots[i] = byTexcoord ? texcoordSlots[i] : positionSlots[i];
        if (!inRange(reader.vertices, slots[i]))
            return false;
    }
    return true;
}

// A "vt" line: the texture coordinate with v turned to the top-down origin.
void readTexcoord(std::istream& text, std::vector<D3DXVECTOR2>& texcoords)
{
    float u = 0.0f;
    float v = 0.0f;
    OBJReader::readFloat(text, &u);
    OBJReader::readFloat(text, &v);
    texcoords.push_back(D3DXVECTOR2(u, 1.0f - v));
}

} // namespace

OBJReader_Texture::OBJReader_Texture(Direct3D11Wrapper* graphicsObject, const char* sourcePath, std::string modelName)
    : OBJReader(graphicsObject, sourcePath, std::move(modelName))
    , texcoordCount(0)
{
}

void OBJReader_Texture::countElements(std::istream& text)
{
    countTextured(*this, text);
}

void OBJReader_Texture::reserveVertices()
{
    reserveTextured(*this);
}

bool OBJReader_Texture::parseLine(std::istream& text)
{
    std::string token;
    if (!readToken(text, token))
        return false;
    if (parseCommon(token, text))
        return true;
    if (token == "vt") {
        readTexcoord(text, texcoords);
        return true;
    }
    if (token == "f") {
        readFace(text);
        if (faceAccepted)
            ++subsetTriangles;
        ++facesRead;
        return facesRead < faceCount;
    }
    return true;
}

bool OBJReader_Texture::createVertexBuffer()
{
    return graphics && graphics->createNamedVertexBuffer(name, vertices.data(), vertexCount);
}

void OBJReader_Texture::readFace(std::istream& text)
{
    faceAccepted = false;
    Corner corners[3];
    if (!readCorners(text, corners))
        return;
    const int texcoordSlots[3] = {corners[0].texcoord, corners[1].texcoord, corners[2].texcoord};
    const int positionSlots[3] = {corners[0].position, corners[1].position, corners[2].position};
    int slots[3];
    if (!texturedSlots(*this, texcoordSlots, positionSlots, slots))
        return;
    for (int i = 0; i < 3; ++i)
        writeTexturedCorner(vertices[static_cast<std::size_t>(slots[i])], positions, texcoords, normals,
            corners[i].position, corners[i].texcoord, corners[i].normal);
    addTriangle(slots);
}

OBJReader_Bump::OBJReader_Bump(Direct3D11Wrapper* graphicsObject, const char* sourcePath, std::string modelName)
    : OBJReader(graphicsObject, sourcePath, std::move(modelName))
    , texcoordCount(0)
{
}

void OBJReader_Bump::countElements(std::istream& text)
{
    countTextured(*this, text);
}

void OBJReader_Bump::reserveVertices()
{
    reserveTextured(*this);
}

bool OBJReader_Bump::parseLine(std::istream& text)
{
    std::string token;
    if (!readToken(text, token))
        return false;
    if (parseCommon(token, text))
        return true;
    if (token == "vt") {
        readTexcoord(text, texcoords);
        return true;
    }
    if (token == "f") {
        readFace(text);
        if (faceAccepted) {
            // The face's tangent goes to all three of its slots.
            const std::size_t count = subsetIndices.size();
            BUMP_VERTEX& a = vertices[static_cast<std::size_t>(subsetIndices[count - 3])];
            BUMP_VERTEX& b = vertices[static_cast<std::size_t>(subsetIndices[count - 2])];
            BUMP_VERTEX& c = vertices[static_cast<std::size_t>(subsetIndices[count - 1])];
            const D3DXVECTOR3 meanNormal = (a.normal + b.normal + c.normal) * 0.33333334f;
            const D3DXVECTOR4 tangent = Direct3D11Wrapper::calcTangent(a.position, b.position, c.position,
                a.texcoord, b.texcoord, c.texcoord, meanNormal);
            a.tangent = tangent;
            b.tangent = tangent;
            c.tangent = tangent;
            ++subsetTriangles;
        }
        ++facesRead;
        return facesRead < faceCount;
    }
    return true;
}

bool OBJReader_Bump::createVertexBuffer()
{
    return graphics && graphics->createNamedVertexBuffer(name, vertices.data(), vertexCount);
}

void OBJReader_Bump::readFace(std::istream& text)
{
    faceAccepted = false;
    Corner corners[3];
    if (!readCorners(text, corners))
        return;
    const int texcoordSlots[3] = {corners[0].texcoord, corners[1].texcoord, corners[2].texcoord};
    const int positionSlots[3] = {corners[0].position, corners[1].position, corners[2].position};
    int slots[3];
    if (!texturedSlots(*this, texcoordSlots, positionSlots, slots))
        return;
    for (int i = 0; i < 3; ++i)
        writeTexturedCorner(vertices[static_cast<std::size_t>(slots[i])], positions, texcoords, normals,
            corners[i].position, corners[i].texcoord, corners[i].normal);
    addTriangle(slots);
}

} // namespace Kestrix
