// The OBJ/MTL reader: two passes over whitespace-separated tokens, one
// vertex buffer per model, one index buffer per material subset, one
// texture per material image. Files come from outside: every number and
// index is checked before it is used.
#include <kestrix/direct3d11_wrapper.h>
#include <kestrix/memory_map_manager.h>
#include <kestrix/obj_model.h>

#include <platform/data_path.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <exception>
#include <fstream>
#include <future>
#include <iterator>
#include <limits>
#include <optional>
#include <unordered_map>

#include <boost/lexical_cast.hpp>

#include "ahead_workers.h"

namespace Kestrix {

namespace {

// Makes the numeric tail of the resource keys: index buffer keys count from 0 in closeSubset,
// texture keys from 1 in loadMaterialFile.
std::string decimal(int number)
{
    return boost::lexical_cast<std::string>(number);
}

// A newline is a blank like the others, so the readers see one stream of tokens and no lines: a
// record with too few values goes on into the tokens of the next line.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Compares characters directly, so neither the locale nor a negative char, as in Japanese text,
// can affect the answer.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A one-based OBJ number as a zero-based index; -1 for anything else
// (empty, not a number, zero, relative).
int parseIndex(std::string_view part)
{
    // An empty part is ordinary input: the middle of "3//7" arrives here as one.
    if (part.empty())
        return -1;
    // Plain digits, few enough to fit, are read here; any other form (a
    // sign, an overflow, junk) goes to the general conversion.
    if (part.size() <= 9 && std::all_of(part.begin(), part.end(), isDigit)) {
        // Nine digits reach at most 999999999, below the int limit of 2147483647, so the sum
        // cannot overflow.
        int value = 0;
        for (const char c : part)
            value = value * 10 + (c - '0');
        // "7" gives 6. "0" gives -1, since OBJ numbers start at 1.
        return value >= 1 ? value - 1 : -1;
    }
    // "+12" gives 11 and a ten-digit "0000000012" also gives 11, while "-4" converts but falls
    // below 1 and gives -1. A value too large for int throws and ends as -1 too.
    try {
        const int value = boost::lexical_cast<int>(std::string(part));
        return value >= 1 ? value - 1 : -1;
    } catch (const boost::bad_lexical_cast&) {
        return -1;
    }
}

// A plain decimal: an optional minus, digits with at most one point and at
// least one digit, short enough that it can neither overflow nor underflow
// a float.
bool isPlainDecimal(std::string_view token)
{
    // 32 characters keep the value below 1e32 and, unless it is zero, at 1e-31 or more in size.
    // Both lie well inside the range of a normal float, so a longer limit would need these bounds
    // worked out again.
    if (token.empty() || token.size() > 32)
        return false;
    // Only a minus is taken here, because std::from_chars accepts no leading plus; "+1.5" goes to
    // the general conversion.
    std::size_t at = token[0] == '-' ? 1 : 0;
    bool digit = false;
    bool point = false;
    for (; at < token.size(); ++at) {
        const char c = token[at];
        if (isDigit(c)) {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // "5." and ".5" pass; "-", "." and "-." have no digit and do not.
    return digit;
}

// The -1 that parseIndex gives for a missing or bad number fails here like an index past the end,
// so callers need no separate test for it.
template <class List>
bool inRange(const List& list, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

// Takes three tokens from the text. One that is missing or not a number leaves its channel at 0,
// because readFloat clears its output first; the fourth component is set to 0.
void readColor(OBJText& text, D3DXVECTOR4& color)
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    OBJReader::readFloat(text, &r);
    OBJReader::readFloat(text, &g);
    OBJReader::readFloat(text, &b);
    color = D3DXVECTOR4(r, g, b, 0.0f);
}

// The unnamed argument only selects the overload for sizeVertices. The D3DX vector constructors
// without arguments leave their members unset, so zeros are written out: a slot that no face fills
// still goes into the vertex buffer.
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

// The tangent stays zero until OBJReader_Bump::parseLine has accepted a face that uses the slot.
BUMP_VERTEX emptyVertex(BUMP_VERTEX)
{
    BUMP_VERTEX v;
    v.position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    v.texcoord = D3DXVECTOR2(0.0f, 0.0f);
    v.normal = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    v.tangent = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
    return v;
}

// Replaces the whole content with zeroed slots; a count of zero or less gives an empty list,
// against which every face index then fails.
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
    // A part whose index is out of range keeps what the slot held, either zero or the value of an
    // earlier face. Faces share slots, so the last one to write a part decides it.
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

// A model being read ahead of its stage.
struct AheadModel {
    // Kept because the reader has already built this name into its buffer and texture keys; its
    // result is of no use under another name.
    std::string name;
    // Hands over ownership of the finished reader, or rethrows what went wrong on the worker.
    std::future<std::unique_ptr<OBJReader_Texture>> reader;
};

// The models read ahead, by path, and the workers reading them. Used from
// the thread that makes the models; only the reading runs elsewhere.
AheadTable<AheadModel>& aheadModels()
{
    // Built on the first call and kept until the program ends.
    static AheadTable<AheadModel> ahead;
    return ahead;
}

// The reader of the model at path read ahead under that name, when its
// files still hold what was read; the entry is used up either way.
std::unique_ptr<OBJReader_Texture> takeAheadModel(const char* path, const std::string& name)
{
    // A null path cannot become a table key, so it counts as not read ahead.
    std::optional<AheadModel> ahead = path ? aheadModels().take(path) : std::nullopt;
    if (!ahead)
        return nullptr;
    // By now the entry has left the table, so a mismatch costs a fresh read but leaves no stale
    // reader behind.
    if (ahead->name != name)
        return nullptr;
    std::unique_ptr<OBJReader_Texture> reader;
    try {
        // Blocks while the worker is still busy with this model. A promise destroyed without a
        // result throws std::future_error, which the handler below also catches.
        reader = ahead->reader.get();
    } catch (const std::exception&) {
        // Out of memory on the worker, or the model was dropped: it is read
        // as usual.
        return nullptr;
    }
    if (!reader || !reader->sourcesUnchanged())
        return nullptr;
    return reader;
}

} // namespace

// ---------------------------------------------------------------------------
// Direct3D11Wrapper: models

void Direct3D11Wrapper::createMeshFromOBJ_Texture(const char* path, const std::string& name)
{
    // A reader that was read ahead was made without a device. It must get one before
    // registerOBJModel, because the queued steps run against graphics in build.
    if (std::unique_ptr<OBJReader_Texture> ahead = takeAheadModel(path, name)) {
        ahead->graphics = this;
        registerOBJModel(ahead.get(), name);
        return;
    }
    // Nothing usable was read ahead: this reader does its reading inside build, on the calling
    // thread.
    OBJReader_Texture reader(this, path, name);
    registerOBJModel(&reader, name);
}

// Models of this kind are not read ahead; prefetchOBJModels makes OBJReader_Texture readers only.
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

// Runs the reader's queued device work through loadModel and files the result. When the OBJ text
// could not be opened loadModel gives null, and nothing is registered under the name.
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

// Gives up the table's shares only: a model that a caller still holds through a shared_ptr lives
// until that share goes.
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
    // Edges and texture steps are reduced to directions, so the size of the triangle and the scale
    // of its mapping drop out. Corners (0,0,0), (2,0,0), (0,3,0) with coordinates (0,0), (1,0),
    // (0,1) give e1 = (1,0,0), e2 = (0,1,0), a determinant of 1 and the tangent (1,0,0).
    const D3DXVECTOR3 e1 = normalized3(p1 - p0);
    const D3DXVECTOR3 e2 = normalized3(p2 - p0);
    const D3DXVECTOR2 d1 = normalized2(uv1 - uv0);
    const D3DXVECTOR2 d2 = normalized2(uv2 - uv0);
    const double determinant = static_cast<double>(d1.x * d2.y - d2.x * d1.y);
    const D3DXVECTOR4 fallback(1.0f, 0.0f, 0.0f, 1.0f);
    // NaN compares unequal to zero, so the finite test is needed beside the zero test.
    if (determinant == 0.0 || !std::isfinite(determinant))
        return fallback;
    const float r = static_cast<float>(1.0 / determinant);
    const D3DXVECTOR3 tangent = normalized3((e1 * d2.y - e2 * d1.y) * r);
    const D3DXVECTOR3 binormal = normalized3((e2 * d1.x - e1 * d2.x) * r);
    D3DXVECTOR3 cross;
    D3DXVec3Cross(&cross, &normal, &tangent);
    // w records the handedness, so that the binormal can be rebuilt as cross(normal, tangent) * w.
    // With the normal (0,0,1) the example above gives 1; turning the second coordinate into (-1,0)
    // flips the tangent to (-1,0,0) but not the binormal, and w becomes -1.
    const float w = D3DXVec3Dot(&cross, &binormal) >= 0.0f ? 1.0f : -1.0f;
    // A finite determinant does not vouch for the positions: an infinite or NaN coordinate in the
    // file would still come through in the tangent.
    if (!std::isfinite(tangent.x) || !std::isfinite(tangent.y) || !std::isfinite(tangent.z))
        return fallback;
    return D3DXVECTOR4(tangent.x, tangent.y, tangent.z, w);
}

// ---------------------------------------------------------------------------
// OBJReader

bool OBJText::next(std::string_view& token)
{
    // The token is a view into the text and allocates nothing; it stays valid as long as the text
    // behind it does, also after further calls.
    while (at_ < text_.size() && isBlank(text_[at_]))
        ++at_;
    const std::size_t begin = at_;
    while (at_ < text_.size() && !isBlank(text_[at_]))
        ++at_;
    // Blanks were skipped first, so an empty token can only mean that the text has run out.
    token = text_.substr(begin, at_ - begin);
    return !token.empty();
}

// Skips trailing blanks before answering. After a false answer the following next is sure to find
// a token, which is why countElements may ignore its result.
bool OBJText::atEnd()
{
    while (at_ < text_.size() && isBlank(text_[at_]))
        ++at_;
    return at_ == text_.size();
}

// Only prepares the reader: files are first opened in readText. A null path is stored as an empty
// one, and hasPath_ keeps the difference.
OBJReader::OBJReader(Direct3D11Wrapper* graphicsObject, const char* sourcePath, std::string modelName)
    : graphics(graphicsObject)
    , path(sourcePath ? sourcePath : "")
    , model(std::make_shared<OBJModel>())
    , name(std::move(modelName))
    , vertexCount(0)
    , faceCount(0)
    , facesRead(0)
    , subsetCount(0)
    , subsetTriangles(0)
    , hasPath_(sourcePath != nullptr)
{
    // The archive is fetched here, on the thread that makes the reader, and the share keeps its
    // view mapped while a worker reads, even if createMemoryMapManager replaces it meanwhile.
    std::shared_ptr<MemoryMapManager> archive = sharedMemoryMap();
    if (archive && archive->isUseDat()) {
        // Copied before the move below empties the local share. archiveRead_ outlasts archive_ and
        // lets sourcesUnchanged recognise the archive later without keeping it open.
        archiveRead_ = archive;
        archive_ = std::move(archive);
        fromArchive_ = true;
    }
}

// Copies the token out; at the end of the text it leaves an empty string and returns false.
bool OBJReader::readToken(OBJText& text, std::string& out)
{
    std::string_view token;
    const bool found = text.next(token);
    out.assign(token);
    return found;
}

bool OBJReader::parseFloat(std::string_view token, float* out)
{
    *out = 0.0f;
    if (token.empty())
        return false;
    // Both ways round correctly, so a plain decimal gives the same float
    // either way; the general conversion settles every other form.
    if (isPlainDecimal(token)) {
        // Parsed into a local so that the output changes only when the whole token was taken;
        // otherwise the general conversion gets its turn with the output still 0.
        float value = 0.0f;
        const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        if (error == std::errc() && end == token.data() + token.size()) {
            *out = value;
            return true;
        }
    }
    // Takes exponents and a leading plus, such as "1e-3" or "+2". lexical_cast also accepts "inf"
    // and "nan", so a successful result need not be finite.
    try {
        *out = boost::lexical_cast<float>(std::string(token));
        return true;
    } catch (const boost::bad_lexical_cast&) {
        return false;
    }
}

// The token is used up even when it is not a number, so "v 1 x 3" yields 1, 0 and 3 and the values
// after a bad one keep their places.
bool OBJReader::readFloat(OBJText& text, float* out)
{
    std::string_view token;
    *out = 0.0f;
    if (!text.next(token))
        return false;
    return parseFloat(token, out);
}

std::string_view OBJReader::Source::text() const
{
    // For an archive entry the view points straight into the mapped file, so it may be read only
    // while that archive is open.
    if (looseText)
        return *looseText;
    return entry ? std::string_view(entry, size) : std::string_view();
}

// With an archive the search ends there: a name it lacks is reported as not found and no loose
// file is tried. The path is filled in even then, so that the same search can be repeated later.
OBJReader::Source OBJReader::findSource(MemoryMapManager* archive, const std::string& sourcePath)
{
    Source source;
    source.path = sourcePath;
    if (archive) {
        const char* bytes = archive->getFilePointer(sourcePath);
        const int size = archive->getFileSize(sourcePath);
        // An entry of size 0 is found and has empty text; a null pointer alone marks a missing
        // one.
        if (bytes && size >= 0) {
            source.found = true;
            source.entry = bytes;
            source.size = static_cast<std::size_t>(size);
        }
        return source;
    }
    // Binary mode keeps the bytes as they are on disk, as an archive entry would hold them; "\r"
    // is a blank to the tokenizer anyway.
    std::ifstream file(platform::loosePath(sourcePath), std::ios::binary);
    if (!file.is_open())
        return source;
    source.found = true;
    source.looseText = std::make_shared<const std::string>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return source;
}

const OBJReader::Source* OBJReader::openSource(const std::string& sourcePath)
{
    // A material file named by the model stays inside the game's folder.
    if (!platform::isGameFolderPath(sourcePath))
        return nullptr;
    // Recorded before the test for success, so that a file missing now and present later also
    // counts as a change.
    sources_.push_back(findSource(archive_.get(), sourcePath));
    // Callers use the pointer before the next openSource and keep just the view from text(): its
    // bytes lie in the archive or in a shared string, and do not move when sources_ grows.
    return sources_.back().found ? &sources_.back() : nullptr;
}

bool OBJReader::sourcesUnchanged() const
{
    // An archive's entries stay where they are while it is open, so the
    // same entry of the same archive holds the same bytes; a loose file is
    // compared with what was read.
    MemoryMapManager* now = memoryMap();
    // An archive whose index was refused counts as none, by the same test as in the constructor.
    if (now && !now->isUseDat())
        now = nullptr;
    if (fromArchive_) {
        // The weak share tells a closed archive from a new one that happens to be mapped at the
        // same address, which a stored raw pointer could not.
        const std::shared_ptr<MemoryMapManager> read = archiveRead_.lock();
        if (!read || read.get() != now)
            return false;
    } else if (now) {
        // The model was read from loose files, but an archive is in use now and would be the place
        // to look.
        return false;
    }
    for (const Source& then : sources_) {
        const Source source = findSource(now, then.path);
        if (source.found != then.found || source.entry != then.entry || source.size != then.size)
            return false;
        // Loose files are compared byte for byte, so the check reads each recorded file again but
        // does no parsing.
        if (then.looseText && (!source.looseText || *source.looseText != *then.looseText))
            return false;
    }
    return true;
}

// Queues the message instead of showing it, because reading may run on a worker; build shows it in
// its turn.
void OBJReader::showError(const char* message)
{
    DeviceStep step;
    step.text = message;
    steps_.push_back(std::move(step));
}

bool OBJReader::read()
{
    const bool readable = readText();
    // The archive is needed for reading only. Keeping the share would hold a replaced archive open
    // as long as the reader lives; the entry pointers in sources_ serve only for comparison from
    // here on.
    archive_.reset();
    return readable;
}

bool OBJReader::readAhead()
{
    const bool readable = readText();
    // Must come before the archive is released, since the image bytes are decoded straight from
    // its view.
    decodePictures();
    archive_.reset();
    return readable;
}

void OBJReader::decodePictures()
{
    // openSource adds to sources_, not to steps_, so this loop's iterators stay valid.
    for (DeviceStep& step : steps_) {
        if (step.kind != DeviceStep::Kind::Texture)
            continue;
        // The picture is recorded with the model's other files, so that a
        // change to it has the whole model read again.
        const Source* source = openSource(step.text);
        // A picture that cannot be opened or decoded leaves the step without one, and build then
        // hands createTexture the path instead.
        if (!source)
            continue;
        const std::string_view bytes = source->text();
        platform::DecodedImage picture = platform::decodeImage(bytes.data(), bytes.size());
        if (picture.decoded)
            step.picture = std::move(picture);
    }
}

bool OBJReader::readText()
{
    // Set before anything can fail, so that build does not read a second time and queue the same
    // error twice.
    read_ = true;
    const Source* source = hasPath_ ? openSource(path) : nullptr;
    if (!source) {
        showError("OBJファイルの読み込みに失敗しました。");
        return false;
    }
    // The text stays where it lies (in the archive, or in the copy of the
    // loose file) for both passes.
    const std::string_view whole = source->text();
    // The first pass counts elements and loads the material files. Texture steps are therefore
    // queued ahead of the buffers, and the materials are known before the check at the end.
    OBJText text(whole);
    while (!text.atEnd())
        countElements(text);

    // Must lie between the passes: faces are checked against the sized slot list, and without it
    // they would all be refused.
    reserveVertices();

    // The second pass starts over from the first byte and stops early once parseLine has seen the
    // last counted face.
    text = OBJText(whole);
    while (!text.atEnd() && parseLine(text)) {
    }

    DeviceStep vertexBuffer;
    vertexBuffer.kind = DeviceStep::Kind::VertexBuffer;
    steps_.push_back(std::move(vertexBuffer));
    // A subset is closed by the next usemtl, so the last one has to be closed here.
    closeSubset();

    // Every subset the game draws expects a material: a name the MTL file
    // does not define gets one without colours or texture.
    for (const std::string& material : model->materialNames)
        if (model->materials.find(material) == model->materials.end())
            model->materials.emplace(material, std::make_shared<OBJModel::MATERIAL_TYPE>());
    readable_ = true;
    return true;
}

// Carries out on the device what reading has queued, in the order it was queued. Reading happens
// here only if it has not been done already; without a device the messages are still shown and the
// resources skipped.
std::shared_ptr<OBJModel> OBJReader::build()
{
    platform::LoadingFile loading(path);
    if (!read_)
        read();
    for (DeviceStep& step : steps_) {
        switch (step.kind) {
        case DeviceStep::Kind::Message:
            showGraphicsError(step.text.c_str());
            break;
        case DeviceStep::Kind::Texture:
            // The decoded picture is moved out of the step, which is possible because steps_ is
            // cleared after the loop.
            if (graphics && step.picture)
                graphics->createTexture(step.key, std::move(*step.picture), step.text);
            else if (graphics)
                graphics->createTexture(step.key, step.text);
            break;
        case DeviceStep::Kind::IndexBuffer:
            if (graphics)
                graphics->createIndexBuffer(step.key, step.triangles, step.indices.data(), -1);
            break;
        case DeviceStep::Kind::VertexBuffer:
            createVertexBuffer();
            break;
        }
    }
    // A further call would create nothing again and just return the same model.
    steps_.clear();
    return readable_ ? model : nullptr;
}

std::shared_ptr<OBJModel> OBJReader::loadModel()
{
    return build();
}

// Reads one MTL file into the model's materials and queues its textures. The caller ignores a
// failure: the message is queued and the geometry is still read, with plain materials filled in at
// the end of readText.
bool OBJReader::loadMaterialFile(OBJText& text)
{
    std::string fileName;
    readToken(text, fileName);
    const Source* source = fileName.empty() ? nullptr : openSource(fileName);
    if (!source) {
        showError("MTLファイルの読み込みに失敗しました。");
        return false;
    }

    OBJText mtl(source->text());
    // The material being filled. It goes into the model when the next newmtl arrives or the file
    // ends, so its name has to be kept beside it.
    auto current = std::make_shared<OBJModel::MATERIAL_TYPE>();
    std::string currentName;
    int number = 0;
    std::string_view token;
    while (mtl.next(token)) {
        if (token == "newmtl") {
            // At the first newmtl there is no finished material to file; values read before it
            // stay in current and become part of that first material.
            if (number > 0) {
                // emplace keeps an existing entry, so the first definition of a name wins.
                model->materials.emplace(currentName, current);
                current = std::make_shared<OBJModel::MATERIAL_TYPE>();
            }
            readToken(mtl, currentName);
            ++number;
        } else if (token == "Ka") {
            readColor(mtl, current->Ka);
        } else if (token == "Kd") {
            readColor(mtl, current->Kd);
        } else if (token == "Ks") {
            readColor(mtl, current->Ks);
        } else if (token == "map_Kd" || token == "map_n") {
            const bool diffuse = token == "map_Kd";
            std::string image;
            if (!readToken(mtl, image))
                break;
            // For a model named "car" the second material's images get the keys "car2" and
            // "car2_NORMAL". The number follows the order of newmtl in the file, not the order in
            // which subsets use the materials.
            std::string key = name + decimal(number);
            if (diffuse) {
                current->textureKey = key;
            } else {
                key += "_NORMAL";
                current->normalMapKey = key;
            }
            // A refused image costs a message and no texture step; the material keeps its key and
            // reading goes on.
            if (!platform::isGameFolderPath(image)) {
                showError("テクスチャの作成に失敗しました。");
            } else {
                DeviceStep texture;
                texture.kind = DeviceStep::Kind::Texture;
                texture.key = std::move(key);
                texture.text = std::move(image);
                steps_.push_back(std::move(texture));
            }
        }
    }
    // No newmtl follows the last material, so it is filed here, also when the loop ended on a map
    // without a file name.
    model->materials.emplace(currentName, current);
    return true;
}

// Takes exactly three tokens. A fourth corner stays in the stream, where both passes step over it
// as an unknown word.
bool OBJReader::readCorners(OBJText& text, Corner (&corners)[3])
{
    std::string_view token;
    for (Corner& corner : corners) {
        if (!text.next(token))
            return false;
        corner = parseCorner(token);
    }
    return true;
}

// "3/5/7" gives position 2, texture coordinate 4 and normal 6. A bare "3" sets the position alone
// and leaves the rest as Corner starts them.
OBJReader::Corner OBJReader::parseCorner(std::string_view token)
{
    Corner corner;
    const std::size_t first = token.find('/');
    if (first == std::string_view::npos) {
        corner.position = parseIndex(token);
        return corner;
    }
    const std::size_t last = token.rfind('/');
    corner.position = parseIndex(token.substr(0, first));
    // In "3//7" the part between the slashes is empty, so the texture coordinate becomes -1.
    if (last > first)
        corner.texcoord = parseIndex(token.substr(first + 1, last - first - 1));
    corner.normal = parseIndex(token.substr(last + 1));
    return corner;
}

// Handles the records that the three readers share; true means the record's values have been taken
// from the text, and the caller must not look at the token again.
bool OBJReader::parseCommon(std::string_view token, OBJText& text)
{
    // Positions and normals are mirrored alike, so that normals keep facing the right way: "v 1 2
    // 3" is stored as (-1, 2, 3).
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

// Called as the last step of readFace, once the three slots have been checked. The flag tells
// parseLine to count the triangle, which keeps subsetTriangles at a third of the indices.
void OBJReader::addTriangle(const int (&slots)[3])
{
    subsetIndices.insert(subsetIndices.end(), std::begin(slots), std::end(slots));
    faceAccepted = true;
}

void OBJReader::beginSubset(OBJText& text)
{
    std::string material;
    readToken(text, material);
    // One entry per usemtl, repeats included, so that place i here matches triangle count i and
    // the index buffer key ending in i.
    model->materialNames.push_back(material);
    // Nothing is closed at the first usemtl: faces that came before it stay in the lists and join
    // the first subset.
    if (subsetCount > 0)
        closeSubset();
    ++subsetCount;
}

void OBJReader::closeSubset()
{
    DeviceStep indexBuffer;
    indexBuffer.kind = DeviceStep::Kind::IndexBuffer;
    // subsetCount still counts the subset being closed, so the first one of "car" gets the key
    // "car0".
    indexBuffer.key = name + decimal(subsetCount - 1);
    indexBuffer.triangles = subsetTriangles;
    indexBuffer.indices = std::move(subsetIndices);
    steps_.push_back(std::move(indexBuffer));
    // A moved-from vector has no promised content, so it is emptied before the next subset fills
    // it.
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

// Takes one token, and for mtllib the file name too. The values of other records come round as
// tokens of their own and match no keyword.
void OBJReader_Material::countElements(OBJText& text)
{
    std::string_view token;
    text.next(token);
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
    // Kept equal to the list's real size, because createVertexBuffer passes the count and the data
    // separately.
    vertexCount = static_cast<int>(vertices.size());
}

// False ends the second pass, either at the end of the text or after the last face.
bool OBJReader_Material::parseLine(OBJText& text)
{
    std::string_view token;
    if (!text.next(token))
        return false;
    if (parseCommon(token, text))
        return true;
    if (token == "f") {
        readFace(text);
        if (faceAccepted)
            ++subsetTriangles;
        // Refused faces count too, because faceCount from the first pass includes them.
        ++facesRead;
        return facesRead < faceCount;
    }
    return true;
}

bool OBJReader_Material::createVertexBuffer()
{
    return graphics && graphics->createNamedVertexBuffer(name, vertices.data(), vertexCount);
}

void OBJReader_Material::readFace(OBJText& text)
{
    // Cleared first, so that each early return below leaves the face marked as refused.
    faceAccepted = false;
    Corner corners[3];
    if (!readCorners(text, corners))
        return;
    int slots[3];
    // The three slots are checked before anything is written, so a refused face leaves the
    // vertices untouched.
    for (int i = 0; i < 3; ++i) {
        slots[i] = corners[i].position;
        if (!inRange(vertices, slots[i]))
            return;
    }
    for (int i = 0; i < 3; ++i) {
        NORMAL_ONLY_VERTEX& vertex = vertices[static_cast<std::size_t>(slots[i])];
        // The slot list has its full size from the first pass, while positions grows during the
        // second: a face ahead of the position it names has a slot but nothing to copy yet.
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
void countTextured(Reader& reader, OBJText& text)
{
    std::string_view token;
    text.next(token);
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
    // Corners are slotted by whichever list is longer: 8 positions with 14 texture coordinates
    // need 14 slots.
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
    // Slotting by texture coordinate lets a position on a seam take several slots, one for each
    // coordinate. The sizes are those read so far, so faces choose alike when the v and vt lines
    // stand before them.
    const bool byTexcoord = reader.texcoords.size() > reader.positions.size();
    for (int i = 0; i < 3; ++i) {
        slots[i] = byTexcoord ? texcoordSlots[i] : positionSlots[i];
        if (!inRange(reader.vertices, slots[i]))
            return false;
    }
    return true;
}

// A "vt" line: the texture coordinate with v turned to the top-down origin.
void readTexcoord(OBJText& text, std::vector<D3DXVECTOR2>& texcoords)
{
    float u = 0.0f;
    float v = 0.0f;
    // A third value on the line is left in the stream and passed over as an unknown word.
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

void OBJReader_Texture::countElements(OBJText& text)
{
    countTextured(*this, text);
}

void OBJReader_Texture::reserveVertices()
{
    reserveTextured(*this);
}

bool OBJReader_Texture::parseLine(OBJText& text)
{
    std::string_view token;
    if (!text.next(token))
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

void OBJReader_Texture::readFace(OBJText& text)
{
    faceAccepted = false;
    Corner corners[3];
    if (!readCorners(text, corners))
        return;
    const int texcoordSlots[3] = {corners[0].texcoord, corners[1].texcoord, corners[2].texcoord};
    const int positionSlots[3] = {corners[0].position, corners[1].position, corners[2].position};
    int slots[3];
    // Only the index that picks the slot has to be valid: while slots go by position, a corner
    // without a texture coordinate is accepted and that part is left unwritten.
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

void OBJReader_Bump::countElements(OBJText& text)
{
    countTextured(*this, text);
}

void OBJReader_Bump::reserveVertices()
{
    reserveTextured(*this);
}

bool OBJReader_Bump::parseLine(OBJText& text)
{
    std::string_view token;
    if (!text.next(token))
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
            // addTriangle has just appended this face's slots, so they are the last three, and
            // readFace has already written their positions and texture coordinates.
            BUMP_VERTEX& a = vertices[static_cast<std::size_t>(subsetIndices[count - 3])];
            BUMP_VERTEX& b = vertices[static_cast<std::size_t>(subsetIndices[count - 2])];
            BUMP_VERTEX& c = vertices[static_cast<std::size_t>(subsetIndices[count - 1])];
            // Not normalised again: calcTangent uses it only for the sign of w, which its length
            // does not change.
            const D3DXVECTOR3 meanNormal = (a.normal + b.normal + c.normal) * 0.33333334f;
            const D3DXVECTOR4 tangent = Direct3D11Wrapper::calcTangent(a.position, b.position, c.position,
                a.texcoord, b.texcoord, c.texcoord, meanNormal);
            // A slot shared by several faces keeps the tangent of the last one; tangents are not
            // averaged.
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

void OBJReader_Bump::readFace(OBJText& text)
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

// ---------------------------------------------------------------------------
// Models read ahead

void prefetchOBJModels(const std::vector<OBJModelFile>& models)
{
    AheadTable<AheadModel>& ahead = aheadModels();
    // Starts a new batch: models left over from an earlier call are given up and would be read as
    // usual.
    ahead.items.clear();
    ahead.workers.stopLast();

    // The readers are made here, with the archive in use now; the worker
    // only reads.
    struct Job {
        std::unique_ptr<OBJReader_Texture> reader;
        std::promise<std::unique_ptr<OBJReader_Texture>> done;
    };
    std::vector<Job> jobs;
    for (const OBJModelFile& file : models) {
        // A path listed twice is read once, under the first name; a request under the other name
        // is then read as usual.
        if (ahead.items.count(file.path))
            continue;
        Job job;
        // No device is given, as the worker only queues device steps; createMeshFromOBJ_Texture
        // supplies one later.
        job.reader = std::make_unique<OBJReader_Texture>(nullptr, file.path.c_str(), file.name);
        AheadModel model;
        model.name = file.name;
        // Taken before the job moves into the list; the future stays tied to the promise when that
        // is moved.
        model.reader = job.done.get_future();
        ahead.items.emplace(file.path, std::move(model));
        jobs.push_back(std::move(job));
    }
    if (jobs.empty())
        return;
    // The lambda owns the jobs and must be mutable, because it moves the readers out of them.
    const bool started = ahead.workers.start([jobs = std::move(jobs)](const std::atomic<bool>& dropped) mutable {
        // The flag is looked at between models, so one already begun is read to its end.
        for (std::size_t i = 0; i < jobs.size() && !dropped; ++i) {
            Job& job = jobs[i];
            try {
                // The result is not needed: a reader whose file failed to open is delivered too,
                // and its queued message is shown when build runs.
                job.reader->readAhead();
                job.done.set_value(std::move(job.reader));
            } catch (...) {
                job.done.set_exception(std::current_exception());
            }
        }
        // The promises left break theirs: those models are read as usual.
    });
    // No thread to be had: the models are read as usual.
    if (!started)
        ahead.items.clear();
}

// Polls without waiting. A broken promise or a stored exception also counts as ready, and so does
// an empty table, so a caller that waits for true is not held up by failed reads.
bool prefetchedOBJModelsReady()
{
    for (const auto& [path, model] : aheadModels().items)
        if (model.reader.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
    return true;
}

} // namespace Kestrix
