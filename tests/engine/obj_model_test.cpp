// The OBJ/MTL reader: resource keys, subsets and materials, coordinate
// conversion, slot sharing, and bad input that must never crash.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include <boost/lexical_cast.hpp>

#include "tests/engine/graphics_fixture.h"

namespace graphics_test {
namespace {

using Kestrix::OBJModel;
using Kestrix::OBJReader;
using Kestrix::OBJReader_Bump;
using Kestrix::OBJReader_Material;
using Kestrix::OBJReader_Texture;

// Overwrites, because an earlier test may have left a picture of the same name.
void copyImage(const std::string& from, const std::string& to)
{
    std::filesystem::copy_file(dataFile(from.c_str()), platform::loosePath(to), std::filesystem::copy_options::overwrite_existing);
}

// Two triangles that share corners 1 and 3; counted from zero they use slots 0, 1, 2 and 0, 2, 3.
// The material file is named from the game's folder, not relative to the model. The text ends with
// a line break, so a test can append more records.
const char* kQuad =
    "# a quad of two triangles\n"
    "mtllib model\\quad.mtl\n"
    "v 1 2 3\nv 0 1 0\nv 1 1 0\nv 1 0 0\n"
    "vt 0.25 0.25\nvt 0 1\nvt 1 1\nvt 1 0\n"
    "vn 1 0 0\n"
    "usemtl red\n"
    "f 1/1/1 2/2/1 3/3/1\n"
    "usemtl blue\n"
    "f 1/1/1 3/3/1 4/4/1\n";

class ObjModelTest : public GraphicsTest {
protected:
    // The base set-up and the device come first, since the models need a device for their buffers.
    // The two pictures differ in width, 64 and 256, so that they can be told apart.
    void SetUp() override
    {
        GraphicsTest::SetUp();
        initAt(640, 480);
        std::filesystem::create_directories("model");
        copyImage("gfx_64x64.png", "model\\red.png");
        copyImage("gfx_256x64.png", "model\\blue.png");
    }
};

// Two numberings meet here: textures are numbered from 1 in the order of the materials in the MTL
// file, index buffers from 0 in the order of the subsets in the OBJ file. QUAD1 is thus both the
// first texture and the second index buffer.
TEST_F(ObjModelTest, TexturedModelGetsItsKeysSubsetsAndMaterials)
{
    writeFile("model\\quad.obj", kQuad);
    writeFile("model\\quad.mtl",
        "newmtl red\nKa 0.1 0.2 0.3\nKd 1 0 0\nmap_Kd model\\red.png\n"
        "newmtl blue\nKd 0 0 1\nKs 0.5 0.5 0.5\nmap_Kd model\\blue.png\n"
        "newmtl green\nKd 0 1 0\nmap_Kd model\\red.png\n");
    gfx.createMeshFromOBJ_Texture("model\\quad.obj", "QUAD");
    EXPECT_TRUE(messages().empty());

    std::shared_ptr<OBJModel> model = gfx.getOBJModel("QUAD");
    ASSERT_TRUE(model);
    // Green is defined but no subset uses it, so it is missing from this list, though its material
    // and texture are still made below.
    EXPECT_EQ(model->materialNames, (std::vector<std::string>{"red", "blue"}));
    EXPECT_EQ(model->triangleCounts, (std::vector<int>{1, 1}));
    for (const char* key : {"QUAD1", "QUAD2", "QUAD3"})
        EXPECT_NE(gfx.textures[key], nullptr) << key;
    ASSERT_NE(gfx.vertexBuffers["QUAD"], nullptr);
    for (const char* key : {"QUAD0", "QUAD1"}) {
        ID3D11Buffer* buffer = gfx.indexBuffers[key];
        ASSERT_NE(buffer, nullptr) << key;
        D3D11_BUFFER_DESC desc{};
        buffer->GetDesc(&desc);
        // One triangle of three 4-byte indices.
        EXPECT_EQ(desc.ByteWidth, 12u);
        EXPECT_EQ(desc.BindFlags, static_cast<UINT>(D3D11_BIND_INDEX_BUFFER));
    }
    D3D11_BUFFER_DESC vertexDesc{};
    gfx.vertexBuffers["QUAD"]->GetDesc(&vertexDesc);
    // Four vertices of 32 bytes: position and normal take 12 bytes each and the texture coordinate
    // 8.
    EXPECT_EQ(vertexDesc.ByteWidth, 4u * 32u);

    const auto red = model->getMaterial("red");
    const auto blue = model->getMaterial("blue");
    const auto green = model->getMaterial("green");
    ASSERT_TRUE(red && blue && green);
    EXPECT_EQ(red->textureKey, "QUAD1");
    EXPECT_EQ(blue->textureKey, "QUAD2");
    EXPECT_EQ(green->textureKey, "QUAD3");
    EXPECT_FLOAT_EQ(red->Ka.y, 0.2f);
    // The w component tells whether the file gave the colour: it is 0 for one that was read and
    // stays at -1 for one that was not, as with blue's Ka below.
    EXPECT_FLOAT_EQ(red->Ka.w, 0.0f);
    EXPECT_FLOAT_EQ(red->Ks.x, -1.0f); // not given by the file
    EXPECT_FLOAT_EQ(blue->Kd.z, 1.0f);
    EXPECT_FLOAT_EQ(blue->Ks.x, 0.5f);
    EXPECT_FLOAT_EQ(blue->Ka.w, -1.0f);
}

TEST_F(ObjModelTest, CoordinatesAreMirroredAndFlipped)
{
    writeFile("model\\quad.obj", kQuad);
    writeFile("model\\quad.mtl", "newmtl red\n");
    // The reader is used directly, because the lists it fills while loading can then be looked at.
    OBJReader_Texture reader(&gfx, "model\\quad.obj", "QUAD");
    const auto model = reader.loadModel();
    ASSERT_TRUE(model);
    ASSERT_EQ(reader.positions.size(), 4u);
    // The box around the positions, x turned as they are.
    EXPECT_EQ(model->boundsMin, D3DXVECTOR3(-1.0f, 0.0f, 0.0f));
    // The x values 0 to 1 of the text become -1 to 0, so the smallest and largest change places. A
    // box taken before the turn would lie on the wrong side.
    EXPECT_EQ(model->boundsMax, D3DXVECTOR3(0.0f, 2.0f, 3.0f));
    // OBJ files are right-handed and Direct3D here is left-handed, so x is negated in positions
    // and normals alike.
    EXPECT_FLOAT_EQ(reader.positions[0].x, -1.0f);
    EXPECT_FLOAT_EQ(reader.positions[0].y, 2.0f);
    EXPECT_FLOAT_EQ(reader.positions[0].z, 3.0f);
    EXPECT_FLOAT_EQ(reader.normals[0].x, -1.0f);
    EXPECT_FLOAT_EQ(reader.texcoords[0].x, 0.25f);
    // The v axis is turned over: 0.25 in the file becomes 1 - 0.25 = 0.75, while u stays as it is.
    EXPECT_FLOAT_EQ(reader.texcoords[0].y, 0.75f);
    // Slot 0 carries what its corners named.
    EXPECT_FLOAT_EQ(reader.vertices[0].position.x, -1.0f);
    EXPECT_FLOAT_EQ(reader.vertices[0].texcoord.y, 0.75f);
    EXPECT_FLOAT_EQ(reader.vertices[0].normal.x, -1.0f);
}

// A vertex slot is taken from the texture coordinate's index while there are more of those than
// positions, otherwise from the position's index. The corner 5/7/2 goes to slot 6 with seven
// coordinates and to slot 4 with five.
TEST_F(ObjModelTest, SlotFollowsTexcoordsOnlyWhileTheyOutnumberPositions)
{
    struct Case {
        int texcoords;
        std::size_t slot;
    };
    for (const Case& c : {Case{7, 6}, Case{5, 4}}) {
        // Five positions, and two normals of which the corner names the second, so a z of 1 shows
        // that the right one was taken.
        std::string text = "v 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\nv 5 0 0\nvn 0 1 0\nvn 0 0 1\n";
        for (int i = 0; i < c.texcoords; ++i)
            text += "vt 0." + std::to_string(i) + " 0\n";
        // All three corners are the same, so only one slot is written. With five texture
        // coordinates the index 7 points past the list, and the triangle must still be read.
        text += "usemtl m\nf 5/7/2 5/7/2 5/7/2\n";
        writeFile("slot.obj", text);
        OBJReader_Texture reader(&gfx, "slot.obj", "SLOT" + std::to_string(c.texcoords));
        ASSERT_TRUE(reader.loadModel());
        ASSERT_LT(c.slot, reader.vertices.size());
        EXPECT_FLOAT_EQ(reader.vertices[c.slot].position.x, -5.0f) << c.texcoords;
        EXPECT_FLOAT_EQ(reader.vertices[c.slot].normal.z, 1.0f) << c.texcoords;
        // The seventh coordinate is written as 0.6. In the other case it does not exist, so there
        // is no value to compare.
        if (c.texcoords == 7) {
            EXPECT_FLOAT_EQ(reader.vertices[c.slot].texcoord.x, 0.6f);
        }
    }
}

TEST_F(ObjModelTest, ReaderGoesByTokensNotLines)
{
    // A comment made of "v" and three numbers is a position; a fourth
    // corner is skipped as a token of its own.
    writeFile("tokens.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n# v 7 8 9\nusemtl m\nf 1 2 3 4\n");
    OBJReader_Material reader(&gfx, "tokens.obj", "TOKENS");
    const auto model = reader.loadModel();
    ASSERT_TRUE(model);
    // Three real positions and the one inside the comment, whose 7 turns into -7 like any other x.
    EXPECT_EQ(reader.positions.size(), 4u);
    EXPECT_FLOAT_EQ(reader.positions[3].x, -7.0f);
    EXPECT_EQ(model->triangleCounts, std::vector<int>{1});
}

// The subset number starts at -1 and the first usemtl raises it to 0. Without a usemtl the index
// buffer therefore gets the key PLAIN-1, and code that draws such a model has to ask for that
// number.
TEST_F(ObjModelTest, ModelWithoutUsemtlHasOneUnnamedSubset)
{
    writeFile("plain.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    gfx.createMeshFromOBJ_Texture("plain.obj", "PLAIN");
    const auto model = gfx.getOBJModel("PLAIN");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->triangleCounts, std::vector<int>{1});
    EXPECT_TRUE(model->materialNames.empty());
    EXPECT_NE(gfx.indexBuffers["PLAIN-1"], nullptr);
}

TEST_F(ObjModelTest, EmptySubsetReportsItsIndexBufferAndCountsZero)
{
    // Two usemtl lines in a row leave the first subset without a triangle. Its index buffer would
    // have a size of zero, which cannot be created.
    writeFile("empty.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl a\nusemtl b\nf 1 2 3\n");
    gfx.createMeshFromOBJ_Texture("empty.obj", "EMPTY");
    EXPECT_EQ(messages(), std::vector<std::string>{"インデックスバッファの作成に失敗しました。"});
    const auto model = gfx.getOBJModel("EMPTY");
    ASSERT_TRUE(model);
    // The empty subset keeps its place with a count of 0, so the numbers of the later subsets
    // still match their index buffers.
    EXPECT_EQ(model->triangleCounts, (std::vector<int>{0, 1}));
    // Asked with count, since operator[] would add the very entry that must not be there.
    EXPECT_EQ(gfx.indexBuffers.count("EMPTY0"), 0u);
    EXPECT_NE(gfx.indexBuffers["EMPTY1"], nullptr);
}

TEST_F(ObjModelTest, MaterialsKeepTheFirstDefinitionAndEverySubsetHasOne)
{
    // The second subset names a material that the MTL file does not define.
    writeFile("twice.obj", "mtllib twice.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl a\nf 1 2 3\nusemtl missing\nf 1 2 3\n");
    writeFile("twice.mtl", "newmtl a\nKd 1 0 0\nnewmtl a\nKd 0 1 0\n");
    gfx.createMeshFromOBJ_Texture("twice.obj", "TWICE");
    const auto model = gfx.getOBJModel("TWICE");
    ASSERT_TRUE(model);
    ASSERT_TRUE(model->getMaterial("a"));
    // The first definition has a red of 1 and the second a red of 0, so this tells which one was
    // kept.
    EXPECT_FLOAT_EQ(model->getMaterial("a")->Kd.x, 1.0f);
    // A subset whose material the file lacks still gets one, without colours.
    const auto missing = model->getMaterial("missing");
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->textureKey.empty());
    EXPECT_FLOAT_EQ(missing->Ka.x, -1.0f);
    // A name no subset uses stays unknown and leaves no entry.
    EXPECT_FALSE(model->getMaterial("other"));
    // The lookup above must not have added an empty material under the unknown name.
    EXPECT_EQ(model->materials.count("other"), 0u);
}

TEST_F(ObjModelTest, MissingFilesAreReported)
{
    gfx.createMeshFromOBJ_Texture("nowhere.obj", "NONE");
    EXPECT_EQ(messages(), std::vector<std::string>{"OBJファイルの読み込みに失敗しました。"});
    // Without its OBJ file nothing is registered, neither a model nor a vertex buffer, so the same
    // key can be tried again.
    EXPECT_EQ(gfx.objModels.count("NONE"), 0u);
    EXPECT_EQ(gfx.vertexBuffers.count("NONE"), 0u);

    platform::clearRecordedMessageBoxes();
    writeFile("lonely.obj", "mtllib nowhere.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl a\nf 1 2 3\n");
    gfx.createMeshFromOBJ_Texture("lonely.obj", "LONELY");
    EXPECT_EQ(messages(), std::vector<std::string>{"MTLファイルの読み込みに失敗しました。"});
    // A missing material file is reported but does not stop the model, unlike a missing OBJ file.
    EXPECT_TRUE(gfx.getOBJModel("LONELY"));
}

// What a model or a material names is opened only inside the game's folder,
// even where the file it names exists.
TEST_F(ObjModelTest, PathsOutsideTheGameFolderCountAsMissing)
{
    const std::string here = std::filesystem::current_path().string();
    // Climbs out of the current folder and straight back in by name, so the target exists and only
    // the form of the path can be the reason for refusing it.
    const std::string back = "..\\" + std::filesystem::current_path().filename().string();
    const std::string mtlMissing = "MTLファイルの読み込みに失敗しました。";
    const std::string textureFailed = "テクスチャの作成に失敗しました。";
    writeFile("model\\ok.mtl", "newmtl red\nmap_Kd model\\red.png\n");
    // One picture is named through the parent folder and one by its absolute path. Each must fail
    // on its own, which gives two messages.
    writeFile("model\\escape.mtl",
        "newmtl red\nmap_Kd " + back + "\\model\\red.png\nnewmtl blue\nmap_Kd " + here + "/model/blue.png\n");
    // Each row pairs a material file with the messages its load must give. The last row is an
    // ordinary path, to show that the same files load when they are named from inside the folder.
    const struct {
        std::string mtllib;
        std::vector<std::string> messages;
    } cases[] = {
        {back + "\\model\\ok.mtl", {mtlMissing}},
        {here + "/model/ok.mtl", {mtlMissing}},
        {"model\\escape.mtl", {textureFailed, textureFailed}},
        {"model\\ok.mtl", {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new name for each row, because the registry would otherwise answer with the model of
        // the row before.
        const std::string name = "ESCAPE" + std::to_string(n++);
        writeFile("model\\m.obj", "mtllib " + c.mtllib + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nf 1 2 3\n");
        platform::clearRecordedMessageBoxes();
        gfx.createMeshFromOBJ_Texture("model\\m.obj", name);
        EXPECT_EQ(messages(), c.messages) << c.mtllib;
        // A refused material file or picture still leaves a usable model, only without the
        // texture.
        EXPECT_TRUE(gfx.getOBJModel(name)) << c.mtllib;
        EXPECT_EQ(gfx.textures[name + "1"] != nullptr, c.messages.empty()) << c.mtllib;
    }
}

TEST_F(ObjModelTest, VertexBufferFailureStillRegistersTheModel)
{
    writeFile("plain.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl a\nf 1 2 3\n");
    // The vertex buffer is the first one created, so this single fault hits it and the index
    // buffer after it succeeds.
    platform::fault::failNext("CreateBuffer");
    gfx.createMeshFromOBJ_Texture("plain.obj", "PLAIN");
    EXPECT_EQ(messages(), std::vector<std::string>{"頂点バッファの作成に失敗しました。"});
    EXPECT_TRUE(gfx.getOBJModel("PLAIN"));
    EXPECT_NE(gfx.indexBuffers["PLAIN0"], nullptr);
}

TEST_F(ObjModelTest, RegistryKeepsTheFirstModelUntilDeleteModels)
{
    writeFile("plain.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl a\nf 1 2 3\n");
    gfx.createMeshFromOBJ_Texture("plain.obj", "PLAIN");
    const auto first = gfx.getOBJModel("PLAIN");
    gfx.createMeshFromOBJ_Texture("plain.obj", "PLAIN");
    // The second call finds the key taken and keeps the model that is there.
    EXPECT_EQ(gfx.getOBJModel("PLAIN"), first);

    EXPECT_FALSE(gfx.getOBJModel("UNKNOWN"));
    // Looking up an unknown name must leave the registry as it was.
    EXPECT_EQ(gfx.objModels.count("UNKNOWN"), 0u);
    // Drops the models only; their buffers are registered apart and stay.
    gfx.deleteModels();
    EXPECT_TRUE(gfx.objModels.empty());
    EXPECT_NE(gfx.vertexBuffers["PLAIN"], nullptr); // buffers stay registered
    gfx.createMeshFromOBJ_Texture("plain.obj", "PLAIN");
    // The handle in first still holds the old model, so the new one cannot get the same address
    // and the comparison is sound.
    EXPECT_NE(gfx.getOBJModel("PLAIN"), first);
}

// A bad position index, be it zero, negative, past the list, too large or no number, drops the
// whole triangle. A bad texture or normal index does not: in the fifth text the face 1/9/9 2/x/
// 3// is the good one. There, too, a position with unreadable numbers keeps its place, so the
// later indices still fit.
TEST_F(ObjModelTest, BadInputIsSkippedWithoutLeavingTheLists)
{
    // Each text has exactly one good triangle among broken records.
    const char* cases[] = {
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m\nf 1 2 3\nf 1 2 99\n",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m\nf 1 2 3\nf -1 -2 -3\n",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m\nf 1 2 3\nf 0 1 2\n",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m\nf 1 2 3\nf a b c\n",
        "v x y z\nv 1 0 0\nv 0 1 0\nusemtl m\nf 1/9/9 2/x/ 3//\n",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m\nf 1 2 3\nf 99999999999 1 2\n",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 1e999 nan\nusemtl m\nf 1 2 3\nf 1 2\n",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 0 0\nvt 0 0\nvt 0 0\nusemtl m\nf 1/1/ 2/2/ 3/3/\nf 1/// 2/2/ /4/\n",
    };
    int n = 0;
    for (const char* text : cases) {
        const std::string key = "BAD" + std::to_string(n++);
        const std::string path = key + ".obj"; // the reader keeps the pointer
        writeFile(path, text);
        // The bump reader also works out tangents from the corners of each triangle, so a wrong
        // index would reach more lists here than in the plain reader.
        OBJReader_Bump reader(&gfx, path.c_str(), key);
        const auto model = reader.loadModel();
        ASSERT_TRUE(model) << text;
        // Exactly one: a broken record is neither counted nor allowed to take the good triangle
        // with it.
        EXPECT_EQ(model->triangleCounts, std::vector<int>{1}) << text;
        EXPECT_NE(gfx.indexBuffers[key + "0"], nullptr) << text;
    }
}

TEST_F(ObjModelTest, ModelAndMaterialsComeFromTheArchive)
{
    // Index: size, separator, name, quote; end mark; then the data.
    const std::string obj = "mtllib GAMEDATA\\m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl a\nf 1 2 3\n";
    const std::string mtl = "newmtl a\nKd 0.5 0 0\n";
    // The entries' data follow in the order of the index without gaps, so each start is the sum of
    // the sizes before it: the model begins at 0 and the materials at obj.size().
    const std::string archive = std::to_string(obj.size()) + "\"GAMEDATA\\m.obj\"" + std::to_string(mtl.size()) +
        "\"GAMEDATA\\m.mtl\"?" + obj + mtl;
    writeFile("GAMEDATA.dat", archive);
    MemoryMapManager::createMemoryMapManager("GAMEDATA.dat");
    ASSERT_TRUE(Kestrix::memoryMap()->isUseDat());

    gfx.createMeshFromOBJ_Texture("GAMEDATA\\m.obj", "ARCH");
    const auto model = gfx.getOBJModel("ARCH");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->triangleCounts, std::vector<int>{1});
    ASSERT_TRUE(model->getMaterial("a"));
    // A red of 0.5 can come only from the archive's material file, as no loose one is written
    // here.
    EXPECT_FLOAT_EQ(model->getMaterial("a")->Kd.x, 0.5f);

    // With the archive in use, a name it does not hold is not read from disk.
    writeFile("loose.obj", "v 0 0 0\n");
    gfx.createMeshFromOBJ_Texture("loose.obj", "LOOSE");
    EXPECT_FALSE(gfx.getOBJModel("LOOSE"));
}

TEST_F(ObjModelTest, BumpTangentFollowsTheTextureAxes)
{
    using Kestrix::Direct3D11Wrapper;
    const D3DXVECTOR3 p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    const D3DXVECTOR2 uv0(0, 0), uv1(1, 0), uv2(0, 1);
    // The texture's u axis runs along +x, which makes the tangent (1, 0, 0). The cross product of
    // normal and tangent is then +y, the direction of v, so w is 1.
    D3DXVECTOR4 t = Direct3D11Wrapper::calcTangent(p0, p1, p2, uv0, uv1, uv2, D3DXVECTOR3(0, 0, 1));
    EXPECT_FLOAT_EQ(t.x, 1.0f);
    EXPECT_FLOAT_EQ(t.y, 0.0f);
    EXPECT_FLOAT_EQ(t.w, 1.0f);
    // With the normal turned round the same cross product points to -y, against v, and w becomes
    // -1 so that a shader can restore the right direction.
    t = Direct3D11Wrapper::calcTangent(p0, p1, p2, uv0, uv1, uv2, D3DXVECTOR3(0, 0, -1));
    EXPECT_FLOAT_EQ(t.w, -1.0f);
    // Collinear texture coordinates give a usable unit tangent, not NaN.
    t = Direct3D11Wrapper::calcTangent(p0, p1, p2, uv0, uv1, D3DXVECTOR2(2, 0), D3DXVECTOR3(0, 0, 1));
    // Both texture edges, (1, 0) and (2, 0), lie on one line, so the determinant is 1 * 0 - 2 * 0
    // = 0 and gives nothing to divide by. The result falls back to the x axis.
    EXPECT_FLOAT_EQ(t.x, 1.0f);
    EXPECT_FLOAT_EQ(t.w, 1.0f);

    // Written so that after the conversion it equals the triangle above: x -1 turns into 1, and
    // the v values 1, 1, 0 turn into 0, 0, 1. The expected tangent is therefore the same.
    writeFile("bump.obj", "v 0 0 0\nv -1 0 0\nv 0 1 0\nvt 0 1\nvt 1 1\nvt 0 0\nvn 0 0 1\nusemtl m\nf 1/1/1 2/2/1 3/3/1\n");
    OBJReader_Bump reader(&gfx, "bump.obj", "BUMP");
    ASSERT_TRUE(reader.loadModel());
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_FLOAT_EQ(reader.vertices[slot].tangent.x, 1.0f) << slot;
        EXPECT_FLOAT_EQ(reader.vertices[slot].tangent.w, 1.0f) << slot;
    }
    D3D11_BUFFER_DESC desc{};
    gfx.vertexBuffers["BUMP"]->GetDesc(&desc);
    // The tangent's four floats add 16 bytes to the 32 of a plain vertex.
    EXPECT_EQ(desc.ByteWidth, 3u * 48u);
}


// Numbers are read by a quick path for plain decimals; every token must give
// what the general conversion gives, bit for bit, and fail where it fails.
TEST(ObjNumberTest, QuickNumbersMatchTheGeneralConversion)
{
    // The yardstick. It sets the result to 0 before it converts, so the quick path has to leave 0
    // behind as well when a token cannot be read.
    auto general = [](const std::string& token, float* out) {
        *out = 0.0f;
        try {
            *out = boost::lexical_cast<float>(token);
            return true;
        } catch (const boost::bad_lexical_cast&) {
            return false;
        }
    };
    // Edge cases by hand: signs or points without digits, exponents, values out of range and
    // numbers that sit at a rounding limit. 16777217 is 2^24 + 1, which a float cannot hold. In
    // 1.0000000596... only the last digit lifts the value above the middle between two floats, far
    // beyond the digits a double keeps.
    std::vector<std::string> tokens = {"0", "-0", "1.", ".5", "-.5", "-", ".", "1..2", "1e", "1e-", "+1.5", "1.5e3",
        "2E-3", "nan", "-inf", "1e999", "1e-999", "0x10", "1,5", "12a", "0.1", "3.4028235", "340282350000000000000000000000000000000",
        "0.100000001490116119384765625", "16777217", "16777216.5", "0.000000000000000000000000000000000000001",
        "0.30000001192092896", "1.00000005960464477539062500000000001", "00000000000000000000000000000000001"};
    // A fixed seed makes the same tokens on every run, so a failure can be repeated.
    std::mt19937 random(20261215u);
    for (int n = 0; n < 4000; ++n) {
        std::string token = random() % 2 ? "-" : "";
        // One to 24 digits, which goes past what a float or even a double can hold exactly.
        const int digits = 1 + static_cast<int>(random() % 24);
        // Gives -1 up to digits. With three digits that is -1 to 3: 0 puts the point in front, 1
        // and 2 put it between digits, and -1 and 3 match no digit, so the token is a whole
        // number.
        const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 2)) - 1;
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                token += '.';
            token += static_cast<char>('0' + random() % 10);
        }
        tokens.push_back(token);
    }
    for (const std::string& token : tokens) {
        float quick = -1.0f;
        float expected = -1.0f;
        const bool read = OBJReader::parseFloat(token, &quick);
        // This line also fills expected, so it has to run before the bits are compared.
        ASSERT_EQ(read, general(token, &expected)) << token;
        // Comparing bits instead of values tells -0 from 0 and allows no rounding difference.
        std::uint32_t quickBits = 0;
        std::uint32_t expectedBits = 0;
        std::memcpy(&quickBits, &quick, sizeof quick);
        std::memcpy(&expectedBits, &expected, sizeof expected);
        // NaN has many bit patterns, so for it only the success of the two conversions is
        // compared.
        if (!std::isnan(expected)) {
            ASSERT_EQ(quickBits, expectedBits) << token;
        }
    }
}

// The text read on one thread and the model built later on another: the
// same vertices, indices, materials and errors as a load on the spot.
TEST_F(ObjModelTest, ModelReadAheadIsBuiltLikeOneReadOnTheSpot)
{
    // Adds a third subset whose material is not defined, with one good triangle and one that names
    // a vertex past the list, so the comparison also covers the less regular paths.
    writeFile("model\\quad.obj", std::string(kQuad) + "usemtl gone\nf 4 3 2\nf 1 2 99\n");
    // Blue's picture lies outside the game's folder and gives the one texture error that both ways
    // of loading must report. The 1e-3 brings in a number with an exponent.
    writeFile("model\\quad.mtl",
        "newmtl red\nKa 0.1 0.2 0.3\nmap_Kd model\\red.png\nnewmtl blue\nKs 0.5 0.25 1e-3\nmap_Kd ..\\blue.png\n");
    // What a load leaves behind, copied so that two loads can be compared after the logs and
    // messages have been cleared.
    struct Built {
        std::vector<std::string> messages;
        std::shared_ptr<OBJModel> model;
        std::vector<std::uint8_t> vertices;
        std::vector<std::vector<std::uint8_t>> indices;
    };
    // Gets the buffers' contents by drawing: every subset is drawn once, and the frame log keeps
    // the bytes that were bound. It takes the messages first and clears them at the end, so the
    // next load starts with none.
    auto built = [&](const std::string& name) {
        Built result;
        result.messages = messages();
        result.model = gfx.getOBJModel(name);
        // Drops earlier draws, so the log holds just one record for each subset.
        platform::resetFrameLog();
        gfx.setVertexBuffer<Kestrix::NORMAL_VERTEX>(name);
        for (std::size_t k = 0; result.model && k < result.model->triangleCounts.size(); ++k) {
            gfx.setIndexBuffer(name, static_cast<int>(k));
            gfx.drawIndexed(3 * result.model->triangleCounts[k]);
        }
        for (const platform::DrawRecord& draw : platform::frameLog().draws()) {
            // All draws use the same vertex buffer, so it does not matter that each one overwrites
            // the copy of the one before.
            result.vertices = draw.vertexBuffer(0) ? draw.vertexBuffer(0)->bytes : std::vector<std::uint8_t>();
            result.indices.push_back(draw.indexBuffer.bytes);
        }
        platform::clearRecordedMessageBoxes();
        return result;
    };

    gfx.createMeshFromOBJ_Texture("model\\quad.obj", "SPOT");
    const Built spot = built("SPOT");

    // No graphics object yet: reading the text must work without one, since it runs on another
    // thread.
    auto ahead = std::make_unique<OBJReader_Texture>(nullptr, "model\\quad.obj", "AHEAD");
    // Joined at once, so from here on the reader belongs to this thread alone.
    std::thread([&] { ahead->read(); }).join();
    EXPECT_TRUE(messages().empty()); // errors wait for the build
    EXPECT_TRUE(ahead->sourcesUnchanged());
    // Has to be set before the model is registered, because that step makes the buffers and
    // textures.
    ahead->graphics = &gfx;
    gfx.registerOBJModel(ahead.get(), "AHEAD");
    const Built later = built("AHEAD");

    ASSERT_TRUE(spot.model && later.model);
    EXPECT_EQ(spot.messages, (std::vector<std::string>{"テクスチャの作成に失敗しました。"}));
    EXPECT_EQ(later.messages, spot.messages);
    EXPECT_EQ(later.model->materialNames, spot.model->materialNames);
    EXPECT_EQ(later.model->triangleCounts, spot.model->triangleCounts);
    ASSERT_EQ(spot.indices.size(), 3u);
    // Two empty copies would also be equal, so the vertices must be known to be there.
    EXPECT_FALSE(spot.vertices.empty());
    EXPECT_EQ(later.vertices, spot.vertices);
    EXPECT_EQ(later.indices, spot.indices);
    ASSERT_EQ(later.model->materials.size(), spot.model->materials.size());
    for (const auto& [material, expected] : spot.model->materials) {
        const auto got = later.model->getMaterial(material);
        ASSERT_TRUE(got) << material;
        // The keys themselves start with the model's name and differ, so only whether there is one
        // can be compared.
        EXPECT_EQ(got->textureKey.empty(), expected->textureKey.empty()) << material;
        EXPECT_EQ(std::memcmp(&got->Ka, &expected->Ka, sizeof got->Ka), 0) << material;
        EXPECT_EQ(std::memcmp(&got->Kd, &expected->Kd, sizeof got->Kd), 0) << material;
        EXPECT_EQ(std::memcmp(&got->Ks, &expected->Ks, sizeof got->Ks), 0) << material;
    }
    EXPECT_NE(gfx.textures["AHEAD1"], nullptr);
}

// A model read ahead is used only while its files hold what was read: a
// file changed or made since, or another archive, has it read again.
TEST_F(ObjModelTest, ModelReadAheadIsReadAgainWhenItsFilesChanged)
{
    // Names a material file that does not exist at first, so that its later appearance can be
    // noticed.
    const std::string triangle = "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl a\nf 1 2 3\n";
    // Reads on this thread; only the comparison of the sources matters here, not where the reading
    // took place.
    auto readAhead = [](const char* path) {
        auto reader = std::make_unique<OBJReader_Texture>(nullptr, path, "M");
        reader->read();
        return reader;
    };
    writeFile("m.obj", triangle);
    EXPECT_TRUE(readAhead("m.obj")->sourcesUnchanged()); // the material file is missing both times
    auto reader = readAhead("m.obj");
    // A file that was missing when the model was read counts as changed once it exists.
    writeFile("m.mtl", "newmtl a\n");
    EXPECT_FALSE(reader->sourcesUnchanged());
    // Read again with the material file in place, so that only the change to the OBJ file can make
    // the next check fail.
    reader = readAhead("m.obj");
    writeFile("m.obj", triangle + "f 3 2 1\n");
    EXPECT_FALSE(reader->sourcesUnchanged());

    // Archives: the same archive holds the same entries; a new one, even
    // with the same bytes, is another.
    const std::string archive = std::to_string(triangle.size()) + "\"GAMEDATA\\m.obj\"?" + triangle;
    // Two files with the same bytes: the check must tell which archive was read, not just compare
    // what is in it.
    writeFile("GAMEDATA.dat", archive);
    writeFile("copy.dat", archive);
    MemoryMapManager::createMemoryMapManager("GAMEDATA.dat");
    reader = readAhead("GAMEDATA\\m.obj");
    EXPECT_TRUE(reader->sourcesUnchanged());
    MemoryMapManager::createMemoryMapManager("copy.dat");
    ASSERT_TRUE(Kestrix::memoryMap()->isUseDat());
    EXPECT_FALSE(reader->sourcesUnchanged());
    reader = readAhead("GAMEDATA\\m.obj");
    // Going back to loose files also makes what was read from the archive out of date.
    MemoryMapManager::createMemoryMapManager("no-archive-here.dat");
    EXPECT_FALSE(reader->sourcesUnchanged());
}

// The material pictures decoded with a model read ahead: the textures come
// out pixel for pixel as those of a load on the spot, and a picture that is
// missing or broken fails as it always did, from loose files and from an
// archive alike. A picture changed since has the model read again.
TEST_F(ObjModelTest, PicturesDecodedAheadMakeTheSameTexturesAndFailures)
{
    // Four subsets, one for each outcome: a has a good picture, b a broken one, c a missing one
    // and d only a normal map.
    const std::string obj = "mtllib GAMEDATA\\m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                            "usemtl a\nf 1 2 3\nusemtl b\nf 1 2 3\nusemtl c\nf 1 2 3\nusemtl d\nf 1 2 3\n";
    const std::string mtl = "newmtl a\nmap_Kd GAMEDATA\\a.png\nnewmtl b\nmap_Kd GAMEDATA\\broken.png\n"
                            "newmtl c\nmap_Kd GAMEDATA\\missing.png\nnewmtl d\nmap_n GAMEDATA\\b.png\n";
    // Starts with the proper PNG signature, so it passes for a PNG at first and fails only when it
    // is decoded.
    const std::string broken = std::string("\x89PNG\r\n\x1a\n", 8) + "no chunks at all";
    auto bytesOf = [](const char* fixture) {
        std::ifstream file(dataFile(fixture), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    // One list serves both rounds, as loose files and as archive entries, so the two cannot drift
    // apart. The missing picture is left out on purpose.
    const std::vector<std::pair<std::string, std::string>> files = {{"GAMEDATA\\m.obj", obj},
        {"GAMEDATA\\m.mtl", mtl}, {"GAMEDATA\\a.png", bytesOf("gfx_64x64.png")},
        {"GAMEDATA\\broken.png", broken}, {"GAMEDATA\\b.png", bytesOf("gfx_256x64.png")}};
    // The texture keys after the model's name, material by material.
    const std::vector<std::string> keys = {"1", "2", "3", "4_NORMAL"};

    // The values stay at their defaults when the texture was not made, so failed textures compare
    // as equal.
    struct Texture {
        bool made = false;
        UINT width = 0, height = 0;
        std::vector<std::uint8_t> pixels;
    };
    auto texturesOf = [&](const std::string& name) {
        std::vector<Texture> made;
        for (const std::string& key : keys) {
            Texture texture;
            // Uses find, because operator[] would add an entry for a texture that failed.
            const auto found = gfx.textures.find(name + key);
            texture.made = found != gfx.textures.end() && found->second;
            if (texture.made) {
                ID3D11Resource* resource = nullptr;
                found->second->GetResource(&resource);
                EXPECT_EQ(platform::readTexturePixels(resource, texture.pixels, texture.width, texture.height), S_OK);
                // GetResource has added a reference, which must be given back.
                resource->Release();
            }
            made.push_back(std::move(texture));
        }
        return made;
    };
    auto readAhead = [](const std::string& name) {
        auto reader = std::make_unique<OBJReader_Texture>(nullptr, "GAMEDATA\\m.obj", name);
        // Reads and decodes on another thread and waits for it, so the caller gets a finished
        // reader.
        std::thread([&] { reader->readAhead(); }).join();
        return reader;
    };

    std::filesystem::create_directories(platform::loosePath("GAMEDATA"));
    // Loose files come first, because making the archive's manager turns all later reads to the
    // archive.
    for (const bool archived : {false, true}) {
        SCOPED_TRACE(archived ? "archive" : "loose files");
        if (archived) {
            std::string index;
            std::string data;
            // Index and data grow in the same loop, so the order of the sizes matches the order of
            // the bytes.
            for (const auto& [path, bytes] : files) {
                index += std::to_string(bytes.size()) + "\"" + path + "\"";
                data += bytes;
            }
            writeFile("GAMEDATA.dat", index + "?" + data);
            MemoryMapManager::createMemoryMapManager("GAMEDATA.dat");
            ASSERT_TRUE(Kestrix::memoryMap()->isUseDat());
        } else {
            for (const auto& [path, bytes] : files)
                writeFile(path, bytes);
        }
        // Every load gets a name of its own, since the registry keeps the first model under a key.
        const std::string spotName = archived ? "SPOTA" : "SPOTL";
        const std::string aheadName = archived ? "AHEADA" : "AHEADL";
        platform::clearRecordedMessageBoxes();
        gfx.createMeshFromOBJ_Texture("GAMEDATA\\m.obj", spotName);
        const std::vector<std::string> spotMessages = messages();
        // One message for the broken picture and one for the missing picture; the normal map and
        // the good picture give none.
        EXPECT_EQ(spotMessages, std::vector<std::string>(2, "テクスチャの作成に失敗しました。"));
        const std::vector<Texture> spot = texturesOf(spotName);
        platform::clearRecordedMessageBoxes();

        auto ahead = readAhead(aheadName);
        EXPECT_TRUE(messages().empty()) << "errors wait for the build";
        // Checked before the build: if a source looked changed, the model would not be one that
        // may be used.
        ASSERT_TRUE(ahead->sourcesUnchanged());
        ahead->graphics = &gfx;
        // Sets the call counts back to zero, so the count below covers only the build and not the
        // load on the spot.
        platform::fault::reset();
        gfx.registerOBJModel(ahead.get(), aheadName);
        EXPECT_EQ(messages(), spotMessages);
        // Only the missing and the broken picture are still read on the
        // frame (a loose file is read by name; a decoded one is not).
        if (!archived) {
            EXPECT_EQ(platform::fault::callCount("D3DX11CreateShaderResourceViewFromFileA"), 2);
        }
        const std::vector<Texture> later = texturesOf(aheadName);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            SCOPED_TRACE(keys[i]);
            EXPECT_EQ(later[i].made, spot[i].made);
            EXPECT_EQ(later[i].width, spot[i].width);
            EXPECT_EQ(later[i].height, spot[i].height);
            EXPECT_EQ(later[i].pixels, spot[i].pixels);
        }
        // Makes sure that the comparison above was not between textures that had all failed.
        EXPECT_TRUE(spot[0].made && spot[3].made);
        EXPECT_FALSE(spot[1].made || spot[2].made);
        // The width of the 256x64 picture, which shows that the normal map got its own file.
        EXPECT_EQ(spot[3].width, 256u);
    }

    // Loose pictures changed or made since the read ahead.
    MemoryMapManager::createMemoryMapManager("no-archive-here.dat");
    // The first picture exists and gets other contents; the second was missing and appears.
    for (const char* picture : {"GAMEDATA\\a.png", "GAMEDATA\\missing.png"}) {
        SCOPED_TRACE(picture);
        auto reader = readAhead("CHANGED");
        ASSERT_TRUE(reader->sourcesUnchanged());
        writeFile(picture, bytesOf("gfx_256x64.png"));
        EXPECT_FALSE(reader->sourcesUnchanged());
        // Puts the files back as they were for the next round. In the first round there is nothing
        // to remove, which is no error.
        std::filesystem::remove(platform::loosePath("GAMEDATA\\missing.png"));
        writeFile("GAMEDATA\\a.png", bytesOf("gfx_64x64.png"));
    }
}

// Through the prefetch: errors show when the stage makes the model, and a
// model changed since it was read ahead comes out as it is now.
TEST_F(ObjModelTest, PrefetchedModelsAreMadeWhenTheirLoadComes)
{
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl a\nf 1 2 3\n";
    writeFile("m.obj", triangle);
    // The second path does not exist, to see when its error comes out.
    Kestrix::prefetchOBJModels({{"M", "m.obj"}, {"NONE", "nowhere.obj"}});
    while (!Kestrix::prefetchedOBJModelsReady())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The failed read is already done but stays silent until the model is asked for.
    EXPECT_TRUE(messages().empty());
    // Changed after the worker has read it. The count of 2 below shows that the file as it is now
    // was used, not the text read ahead.
    writeFile("m.obj", triangle + "f 3 2 1\n");
    gfx.createMeshFromOBJ_Texture("m.obj", "M");
    ASSERT_TRUE(gfx.getOBJModel("M"));
    EXPECT_EQ(gfx.getOBJModel("M")->triangleCounts, std::vector<int>{2});
    EXPECT_TRUE(messages().empty());
    gfx.createMeshFromOBJ_Texture("nowhere.obj", "NONE");
    EXPECT_EQ(messages(), std::vector<std::string>{"OBJファイルの読み込みに失敗しました。"});
    // Replaces the list with an empty one at the end, so the two names are not carried into later
    // tests.
    Kestrix::prefetchOBJModels({});
}
} // namespace
} // namespace graphics_test

namespace graphics_test {
namespace {

// The game's way of drawing a model: one indexed draw per subset, with the
// subset's material, index buffer and texture.
TEST_F(ObjModelTest, ModelIsDrawnSubsetBySubset)
{
    writeFile("model\\quad.obj", kQuad);
    writeFile("model\\quad.mtl", "newmtl red\nKa 0.5 0 0\nmap_Kd model\\red.png\nnewmtl blue\nKa 0 0 0.5\nmap_Kd model\\blue.png\n");
    gfx.createMeshFromOBJ_Texture("model\\quad.obj", "QUAD");
    gfx.createConstantBuffer<Kestrix::CB_PIXEL_LAMBERT_MATERIAL>("CB_PIXEL_LAMBERT_MATERIAL");
    // Clears the log after the set-up, so it holds only the draws of the loop below.
    platform::resetFrameLog();

    const auto model = gfx.getOBJModel("QUAD");
    ASSERT_TRUE(model);
    gfx.setVertexBuffer<Kestrix::NORMAL_VERTEX>("QUAD");
    gfx.setPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    // The subset's number picks the index buffer and the count, and its material's name leads to
    // the colours and the texture key. The two must not be mixed up, as their numbers start at 0
    // and 1.
    for (std::size_t k = 0; k < model->materialNames.size(); ++k) {
        const auto material = model->getMaterial(model->materialNames[k]);
        // Filled again for every subset before it is bound, so each draw sees the colours of its
        // own material.
        gfx.prepareCBPixelLambertMaterial("CB_PIXEL_LAMBERT_MATERIAL", material.get(), 0.75, 0.75, 1.0, false, D3DXVECTOR4(1, 1, 1, 1));
        gfx.constantBufferToAllShader("CB_PIXEL_LAMBERT_MATERIAL", 1, false);
        gfx.setIndexBuffer("QUAD", static_cast<int>(k));
        gfx.textureToPixelShader(material->textureKey, 0);
        gfx.drawIndexed(3 * model->triangleCounts[k]);
    }

    const auto& draws = platform::frameLog().draws();
    ASSERT_EQ(draws.size(), 2u);
    const char* textures[] = {"QUAD1", "QUAD2"};
    const char* indexBuffers[] = {"QUAD0", "QUAD1"};
    // Red's Ka has 0.5 in its first component and blue's has 0, so a constant buffer left over
    // from the first draw would show in the second.
    const float ambientRed[] = {0.5f, 0.0f};
    for (std::size_t k = 0; k < 2; ++k) {
        const platform::DrawRecord& draw = draws[k];
        EXPECT_TRUE(draw.indexed);
        EXPECT_EQ(draw.count, 3u);
        EXPECT_EQ(draw.texture(0), textures[k]);
        EXPECT_EQ(draw.indexBuffer.name, indexBuffers[k]);
        ASSERT_NE(draw.vertexBuffer(0), nullptr);
        EXPECT_EQ(draw.vertexBuffer(0)->name, "QUAD");
        EXPECT_EQ(draw.vertexBuffer(0)->stride, 32u);
        // The second triangle names slots 0, 2 and 3.
        if (k == 1) {
            // Byte offsets 4 and 8 are the second and third of the 32-bit indices.
            EXPECT_EQ(draw.indexBuffer.as<std::int32_t>(4), 2);
            EXPECT_EQ(draw.indexBuffer.as<std::int32_t>(8), 3);
        }
        ASSERT_NE(draw.ps.constantBuffer(1), nullptr);
        // The ambient colour's red is the first float of the buffer.
        EXPECT_FLOAT_EQ(draw.ps.constantBuffer(1)->as<float>(0), ambientRed[k]);
    }
}

TEST_F(ObjModelTest, TexturesAndShadersLoadFromTheArchive)
{
    std::ifstream image(dataFile("gfx_64x64.png"), std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(image)), std::istreambuf_iterator<char>());
    std::ifstream source(dataFile("gfx_sprite.hlsl"), std::ios::binary);
    const std::string hlsl((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    // The picture's data come first and the shader's text follows at once, so binary bytes precede
    // it and only the sizes in the index separate the two.
    writeFile("GAMEDATA.dat", std::to_string(png.size()) + "\"GAMEDATA\\img\\a.png\"" + std::to_string(hlsl.size()) +
        "\"GAMEDATA\\hlsl\\s.hlsl\"?" + png + hlsl);
    MemoryMapManager::createMemoryMapManager("GAMEDATA.dat");
    ASSERT_TRUE(Kestrix::memoryMap()->isUseDat());

    EXPECT_TRUE(gfx.createTexture("A", "GAMEDATA\\img\\a.png"));
    EXPECT_TRUE(gfx.createPixelShader("GAMEDATA\\hlsl\\s.hlsl", "PS"));
    EXPECT_TRUE(messages().empty());
    EXPECT_NE(gfx.textures["A"], nullptr);
    EXPECT_NE(gfx.pixelShaders["PS"], nullptr);

    // Names the archive does not hold fail like missing files.
    EXPECT_FALSE(gfx.createTexture("B", "GAMEDATA\\img\\b.png"));
    EXPECT_FALSE(gfx.createPixelShader("GAMEDATA\\hlsl\\t.hlsl", "PS2"));
    // Both failures must be reported, but only the wording for the texture is fixed here.
    EXPECT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0], "テクスチャの作成に失敗しました。");
}

TEST_F(ObjModelTest, ScreenshotWritesTheRenderTargetAsJpeg)
{
    gfx.saveTextureAsFile("SECOND", "shot.jpg");
    std::ifstream shot("shot.jpg", std::ios::binary);
    ASSERT_TRUE(shot.good());
    unsigned char magic[2] = {0, 0};
    shot.read(reinterpret_cast<char*>(magic), 2);
    // A JPEG file starts with the bytes FF D8, so this tells that the picture was really encoded
    // in that format.
    EXPECT_EQ(magic[0], 0xFF);
    EXPECT_EQ(magic[1], 0xD8);

    // An unknown texture name must not leave a file behind, not even an empty one.
    gfx.saveTextureAsFile("NO_SUCH_TEXTURE", "none.jpg");
    EXPECT_FALSE(std::filesystem::exists("none.jpg"));
}

} // namespace
} // namespace graphics_test
