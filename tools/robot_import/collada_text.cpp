// A Collada file with its repeated vertex records written once (collada_text.h). Three parts:
// the meshes, read where and as the library reads them, which give each array the sets of
// indices that point into it (a primitive's inputs at one offset); the groups of arrays that the
// same sets of indices, and nothing else, point into, whose records are shared together; and the
// rewrite of those arrays and of the indices.
#include "collada_text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include <assimp/ParsingUtils.h> // the library's own skipping of spaces in arrays
#include <meshoptimizer.h>
#include <pugixml.hpp>

#include "model/library_numbers.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// The most values in a record that is shared (meshoptimizer compares at most 256 bytes a
// stream), the most arrays shared together (its most streams), and the most indices a corner
// has (the largest offset of a primitive's inputs, plus one).
constexpr unsigned largestRecord = 64;
constexpr size_t mostArraysTogether = 16;
constexpr unsigned mostOffsets = 64;

// The library's parsing of the file: all of XML's kinds of nodes, the text taken as UTF-8.
constexpr unsigned parseOptions = pugi::parse_full;

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

// One set of indices: those at one offset of a primitive's <p> elements (a <triangles>,
// <polylist>, ...).
using Indices = std::pair<pugi::xml_node, unsigned>;

// The new number of each record of a group of arrays (see meshopt_generateVertexRemap), by the
// sets of indices that point into them.
using Renumbering = std::map<Indices, std::shared_ptr<const std::vector<unsigned>>>;

// An array of records that indices point into: a <source> element with a <float_array> and an
// accessor of records of `stride` values (`count` of them), and the sets of indices that point
// into it.
struct Source {
    pugi::xml_node array;
    pugi::xml_node accessor;
    unsigned stride = 1;
    size_t count = 0;
    // (Read through the groups' pointers to their sources, which cppcheck does not follow.)
    // cppcheck-suppress unusedStructMember
    std::set<Indices> pointers;
    std::vector<ai_real> values; // as the library reads them, once the group is shared
};

// Appends what pugixml writes to a block of bytes, or only counts it (with no block).
class Bytes : public pugi::xml_writer {
  public:
    explicit Bytes(std::vector<char> *out) : out_(out) {}
    void write(const void *data, size_t size) override {
        const char *bytes = static_cast<const char *>(data);
        if (out_ != nullptr) {
            out_->insert(out_->end(), bytes, bytes + size);
        }
        count_ += size;
    }
    size_t count() const { return count_; }

  private:
    std::vector<char> *out_;
    size_t count_ = 0;
};

// Counts every id in a document and every reference to one ("#id", in an attribute or as an
// element's text), node by node (a document may nest deeper than a recursion could go).
class Names : public pugi::xml_tree_walker {
  public:
    bool for_each(pugi::xml_node &node) override {
        for (const pugi::xml_attribute attribute : node.attributes()) {
            const char *value = attribute.value();
            if (std::strcmp(attribute.name(), "id") == 0) {
                ++ids[value];
            }
            if (value[0] == '#') {
                ++references[value + 1];
            }
        }
        const char *text = node.value();
        while (std::isspace(static_cast<unsigned char>(*text)) != 0) {
            ++text;
        }
        if (text[0] == '#') {
            const char *end = text;
            while (*end != '\0' && std::isspace(static_cast<unsigned char>(*end)) == 0) {
                ++end;
            }
            ++references[std::string(text + 1, end)];
        }
        return true;
    }

    std::map<std::string, unsigned> ids;
    std::map<std::string, unsigned> references;
};

// ---------------------------------------------------------------------------------------------
// Functions: the library's reading of numbers
// ---------------------------------------------------------------------------------------------

bool isElement(pugi::xml_node node) {
    return node.type() == pugi::node_element;
}

bool oneOf(const char *name, std::initializer_list<const char *> names) {
    return std::any_of(names.begin(), names.end(),
                       [name](const char *one) { return std::strcmp(name, one) == 0; });
}

// Whether the library takes the semantic of an input: the others it drops, and their offsets
// do not count.
bool knownSemantic(const char *semantic) {
    return oneOf(semantic, {"POSITION", "TEXCOORD", "NORMAL", "COLOR", "VERTEX", "BINORMAL",
                            "TEXBINORMAL", "TANGENT", "TEXTANGENT"});
}

// Whether a number the library has read ends where the rewrite can write it back by itself: at
// the end of the text or at a space that the library skips.
bool endsCleanly(const char *at, const char *end) {
    return at == end || *at == '\0' || *at == ' ' || *at == '\t' || *at == '\r' || *at == '\n';
}

// Skips the spaces after a number as the library does, no further than the text's end.
const char *skipSpaces(const char *at, const char *end) {
    Assimp::SkipSpacesAndLineEnd(&at);
    return end != nullptr && at > end ? end : at;
}

// The text of an array as the library takes it, without the spaces at either end (as
// std::isspace has them): [begin, end).
std::pair<const char *, const char *> trimmed(pugi::xml_node node) {
    const char *begin = node.text().get();
    const char *end = begin + std::strlen(begin);
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin)) != 0) {
        ++begin;
    }
    while (end > begin && std::isspace(static_cast<unsigned char>(end[-1])) != 0) {
        --end;
    }
    return {begin, end};
}

// The values of a float array as the library reads them (as many as its count says), into
// `values`; false if the library would refuse them (too few, or not numbers), or one of them does
// not end cleanly.
bool readValues(pugi::xml_node array, std::vector<ai_real> &values) {
    auto [at, end] = trimmed(array);
    const unsigned count = array.attribute("count").as_uint();
    // Each value takes a character at least.
    if (count > static_cast<size_t>(end - at)) {
        return false;
    }
    values.resize(count);
    for (ai_real &value : values) {
        if (at == end) {
            return false;
        }
        at = Assimp::fast_atoreal_move<ai_real, NumberRefused>(at, value);
        if (!endsCleanly(at, end)) {
            return false;
        }
        at = skipSpaces(at, end);
    }
    return true;
}

// The indices of a <p> element as the library reads them (a negative one as 0), into `out`;
// false if the library would not read them to the end (something that is not a number).
bool readIndices(pugi::xml_node p, std::vector<unsigned> &out) {
    out.clear();
    const char *at = p.text().get();
    Assimp::SkipSpacesAndLineEnd(&at);
    while (*at != '\0') {
        const char *start = at;
        const int value = Assimp::strtol10(at, &at);
        if (at == start || !(at[-1] >= '0' && at[-1] <= '9') || !endsCleanly(at, nullptr)) {
            return false;
        }
        out.push_back(value < 0 ? 0U : static_cast<unsigned>(value));
        at = skipSpaces(at, nullptr);
    }
    return true;
}

// The <p> elements whose indices the library reads: those of a primitive that has any.
std::vector<pugi::xml_node> indexLists(pugi::xml_node primitive) {
    std::vector<pugi::xml_node> lists;
    if (primitive.attribute("count").as_uint() > 0) {
        for (const pugi::xml_node p : primitive.children("p")) {
            lists.push_back(p);
        }
    }
    return lists;
}

// The number of indices a corner has in a primitive: its known inputs' largest offset, plus 1.
unsigned offsetsOf(pugi::xml_node primitive) {
    unsigned offsets = 1;
    for (const pugi::xml_node input : primitive.children("input")) {
        if (knownSemantic(input.attribute("semantic").value())) {
            offsets = std::max(offsets, input.attribute("offset").as_uint() + 1);
        }
    }
    return offsets;
}

// ---------------------------------------------------------------------------------------------
// Functions: the meshes
// ---------------------------------------------------------------------------------------------

// What the file's meshes point at: the arrays that may be shared, and for each id the number of
// references to it that the rewrite knows (an input that it follows), to compare with all of
// them in the file.
class Meshes {
  public:
    explicit Meshes(pugi::xml_document &document) {
        document.traverse(names_);
        const pugi::xml_node collada = document.child("COLLADA");
        std::set<std::string> geometries;
        for (const pugi::xml_node library : collada.children("library_geometries")) {
            for (const pugi::xml_node geometry : library.children("geometry")) {
                // The library reads the first geometry of an id alone; the rewrite knows those
                // of one mesh.
                const bool first = geometries.insert(geometry.attribute("id").value()).second;
                const pugi::xml_node mesh = geometry.child("mesh");
                if (first && !mesh.empty() && mesh.next_sibling("mesh").empty()) {
                    readMesh(mesh);
                }
            }
        }
    }

    // The arrays that may be shared, by their <source>'s id: every reference to them is an
    // input that the rewrite follows.
    std::map<std::string, Source> sharable() {
        for (const auto &[indices, ids] : pointedAt_) {
            for (const std::string &id : ids) {
                const auto found = sources_.find(id);
                if (found != sources_.end()) {
                    found->second.pointers.insert(indices);
                }
            }
        }
        std::map<std::string, Source> out;
        for (auto &[id, source] : sources_) {
            const std::string arrayId = source.array.attribute("id").value();
            if (names_.ids[id] == 1 && names_.ids[arrayId] == 1 &&
                names_.references[arrayId] == 1 && names_.references[id] == known_[id] &&
                !source.pointers.empty()) {
                out.emplace(id, std::move(source));
            }
        }
        return out;
    }

    // The ids of the arrays that a set of indices points into.
    const std::set<std::string> &pointedAt(const Indices &indices) { return pointedAt_[indices]; }

  private:
    // A mesh whose elements are laid out as the rewrite knows: its sources, one <vertices>,
    // its primitives, each holding nothing else. (The library reads elements of these names at
    // any depth below the mesh.) Anything else leaves the mesh as it is.
    void readMesh(pugi::xml_node mesh) {
        std::map<std::string, Source> sources;
        pugi::xml_node vertices;
        std::vector<pugi::xml_node> primitives;
        std::vector<std::string> perVertex;
        if (!layOut(mesh, sources, vertices, primitives) || !readVertices(vertices, perVertex)) {
            return;
        }
        std::map<Indices, std::set<std::string>> pointing;
        std::map<std::string, unsigned> known;
        for (const std::string &id : perVertex) {
            ++known[id];
        }
        for (const pugi::xml_node primitive : primitives) {
            if (!readInputs(primitive, vertices, perVertex, pointing, known)) {
                return;
            }
        }
        sources_.merge(sources);
        pointedAt_.merge(pointing);
        for (const auto &[id, count] : known) {
            known_[id] += count;
        }
    }

    // The elements of a mesh, if laid out as the rewrite knows.
    static bool layOut(pugi::xml_node mesh, std::map<std::string, Source> &sources,
                       pugi::xml_node &vertices, std::vector<pugi::xml_node> &primitives) {
        for (const pugi::xml_node child : mesh.children()) {
            const char *name = child.name();
            if (!isElement(child)) {
                continue;
            }
            if (std::strcmp(name, "source") == 0) {
                if (!readSource(child, sources)) {
                    return false;
                }
            } else if (std::strcmp(name, "vertices") == 0 && vertices.empty() &&
                       holdsOnly(child, {"input"}, true)) {
                vertices = child;
            } else if (oneOf(name, {"triangles", "lines", "linestrips", "polygons", "polylist",
                                    "trifans", "tristrips"}) &&
                       holdsOnly(child, {"input", "vcount", "p"}, true)) {
                primitives.push_back(child);
            } else {
                return false;
            }
        }
        return true;
    }

    // The arrays of the vertices' inputs, which the primitives' VERTEX input points through.
    static bool readVertices(pugi::xml_node vertices, std::vector<std::string> &perVertex) {
        for (const pugi::xml_node input : vertices.children("input")) {
            if (knownSemantic(input.attribute("semantic").value())) {
                const char *source = input.attribute("source").value();
                if (source[0] != '#') {
                    return false;
                }
                perVertex.emplace_back(source + 1);
            }
        }
        return true;
    }

    // A primitive's inputs: which arrays each offset's indices point into (the VERTEX input's,
    // the vertices' arrays). False if the library would not read them as the rewrite knows.
    static bool readInputs(pugi::xml_node primitive, pugi::xml_node vertices,
                           const std::vector<std::string> &perVertex,
                           std::map<Indices, std::set<std::string>> &pointedAt,
                           std::map<std::string, unsigned> &known) {
        unsigned vertexInputs = 0;
        for (const pugi::xml_node input : primitive.children("input")) {
            if (!knownSemantic(input.attribute("semantic").value())) {
                continue;
            }
            const unsigned offset = input.attribute("offset").as_uint();
            const char *source = input.attribute("source").value();
            if (offset >= mostOffsets || source[0] != '#') {
                return false;
            }
            const Indices indices{primitive, offset};
            if (std::strcmp(input.attribute("semantic").value(), "VERTEX") == 0) {
                // The library refuses any other vertices than the mesh's own.
                if (!vertices || std::strcmp(source + 1, vertices.attribute("id").value()) != 0) {
                    return false;
                }
                ++vertexInputs;
                pointedAt[indices].insert(perVertex.begin(), perVertex.end());
            } else {
                pointedAt[indices].insert(source + 1);
                ++known[source + 1];
            }
        }
        // Without one VERTEX input, the library's reading of the corners is not the rewrite's.
        return vertexInputs == 1;
    }

    // A <source> of a float array and an accessor of it, laid out as the rewrite knows, into
    // `sources`. False for another <source> that the library might read otherwise.
    static bool readSource(pugi::xml_node node, std::map<std::string, Source> &sources) {
        const pugi::xml_node array = node.child("float_array");
        const pugi::xml_node technique = node.child("technique_common");
        const pugi::xml_node accessor = technique.child("accessor");
        const std::string id = node.attribute("id").value();
        if (id.empty() || !holdsOnly(node, {"float_array", "technique_common"}, false) ||
            array.empty() || !array.next_sibling("float_array").empty() ||
            !holdsOnly(array, {}, true) || !technique.next_sibling("technique_common").empty() ||
            !holdsOnly(technique, {"accessor"}, false) ||
            !accessor.next_sibling("accessor").empty() || !holdsOnly(accessor, {"param"}, true)) {
            return false;
        }
        unsigned params = 0;
        for (const pugi::xml_node param : accessor.children("param")) {
            if (std::strcmp(param.attribute("type").value(), "float4x4") == 0) {
                return false;
            }
            ++params;
        }
        const std::string arrayId = array.attribute("id").value();
        const unsigned stride =
            accessor.attribute("stride").empty() ? 1 : accessor.attribute("stride").as_uint();
        const int count = accessor.attribute("count").as_int();
        // Each record's values, as the library takes them, lie within its stride.
        if (arrayId.empty() || accessor.attribute("source").value() != "#" + arrayId ||
            accessor.attribute("offset").as_uint() != 0 || stride == 0 || stride > largestRecord ||
            params > stride || count <= 0 ||
            array.attribute("count").as_uint() / stride < static_cast<unsigned>(count)) {
            return false;
        }
        Source &source = sources[id];
        source.array = array;
        source.accessor = accessor;
        source.stride = stride;
        source.count = static_cast<size_t>(count);
        return true;
    }

    // Whether `node` holds no elements but ones named in `names` (and, with `leaves`, each of
    // them holding no elements).
    static bool holdsOnly(pugi::xml_node node, std::initializer_list<const char *> names,
                          bool leaves) {
        for (const pugi::xml_node child : node.children()) {
            if (!isElement(child)) {
                continue;
            }
            bool named = false;
            for (const char *name : names) {
                named = named || std::strcmp(child.name(), name) == 0;
            }
            if (!named || (leaves && !child.find_child(isElement).empty())) {
                return false;
            }
        }
        return true;
    }

    Names names_;
    std::map<std::string, unsigned> known_;
    std::map<std::string, Source> sources_;
    std::map<Indices, std::set<std::string>> pointedAt_;
};

// ---------------------------------------------------------------------------------------------
// Functions: sharing
// ---------------------------------------------------------------------------------------------

// Whether every index in the sets `pointers` is one of `count` records, as the library reads
// them.
bool indicesWithin(const std::set<Indices> &pointers, size_t count) {
    std::vector<unsigned> indices;
    for (const auto &[primitive, offset] : pointers) {
        const unsigned offsets = offsetsOf(primitive);
        for (const pugi::xml_node p : indexLists(primitive)) {
            if (!readIndices(p, indices)) {
                return false;
            }
            for (size_t i = offset; i < indices.size(); i += offsets) {
                if (indices[i] >= count) {
                    return false;
                }
            }
        }
    }
    return true;
}

// Writes the array of `source` anew with the records that `remap` numbers first, in its order
// (`unique` of them), each value as the text wrote it.
void writeArray(Source &source, const std::vector<unsigned> &remap, size_t unique) {
    const std::pair<const char *, const char *> values = trimmed(source.array);
    const char *at = values.first;
    std::string text;
    // About the share of the text that the records kept take.
    text.reserve(static_cast<size_t>(values.second - at) / source.count * unique +
                 unique * source.stride);
    unsigned written = 0;
    for (size_t record = 0; record < source.count; record++) {
        const bool first = remap[record] == written;
        for (unsigned v = 0; v < source.stride; v++) {
            const char *start = at;
            ai_real ignored = 0;
            at = Assimp::fast_atoreal_move<ai_real, NumberRefused>(at, ignored);
            if (first) {
                text.append(text.empty() ? "" : " ").append(start, at);
            }
            Assimp::SkipSpacesAndLineEnd(&at);
        }
        written += first ? 1 : 0;
    }
    source.array.text().set(text.c_str());
    source.array.attribute("count").set_value(static_cast<unsigned long long>(unique) *
                                              source.stride);
    source.accessor.attribute("count").set_value(static_cast<unsigned long long>(unique));
}

// Numbers the `count` records of the arrays `streams` by all their values, in order of first
// use, into `remap`; returns the number of different records.
size_t numberRecords(const std::vector<meshopt_Stream> &streams, size_t count,
                     std::vector<unsigned> &remap) {
    // Each record once, in order (meshoptimizer takes whole triangles: the last is filled out
    // with the first record).
    std::vector<unsigned> order((count + 2) / 3 * 3, 0);
    for (size_t i = 0; i < count; i++) {
        order[i] = static_cast<unsigned>(i);
    }
    return meshopt_generateVertexRemapMulti(remap.data(), order.data(), order.size(), count,
                                            streams.data(), streams.size());
}

// Shares the records of a group of arrays that the same sets of indices point into, and notes
// each set's new numbering in `renumbered`. False if nothing is shared.
bool shareGroup(const std::vector<Source *> &group, Renumbering &renumbered) {
    const size_t count = group.front()->count;
    std::vector<meshopt_Stream> streams;
    for (Source *source : group) {
        if (source->count != count || !readValues(source->array, source->values)) {
            return false;
        }
        const size_t bytes = source->stride * sizeof(ai_real);
        streams.push_back({source->values.data(), bytes, bytes});
    }
    if (!indicesWithin(group.front()->pointers, count)) {
        return false;
    }
    auto remap = std::make_shared<std::vector<unsigned>>(count);
    const size_t unique = numberRecords(streams, count, *remap);
    for (Source *source : group) {
        source->values = {};
    }
    if (unique == count) {
        return false;
    }
    for (Source *source : group) {
        writeArray(*source, *remap, unique);
    }
    for (const Indices &indices : group.front()->pointers) {
        renumbered[indices] = remap;
    }
    return true;
}

// Writes the indices of every <p> anew, each set of them that `renumbered` holds renumbered.
void renumber(const Renumbering &renumbered) {
    std::map<pugi::xml_node, std::map<unsigned, const std::vector<unsigned> *>> byPrimitive;
    for (const auto &[indices, remap] : renumbered) {
        byPrimitive[indices.first][indices.second] = remap.get();
    }
    std::vector<unsigned> indices;
    for (const auto &[primitive, remaps] : byPrimitive) {
        const unsigned offsets = offsetsOf(primitive);
        for (pugi::xml_node p : indexLists(primitive)) {
            readIndices(p, indices); // read before, by indicesWithin
            // No index is renumbered to a longer one (a record's number is at most its first
            // index's).
            std::string text;
            text.reserve(std::strlen(p.text().get()) + 1);
            for (size_t i = 0; i < indices.size(); i++) {
                const auto remap = remaps.find(static_cast<unsigned>(i % offsets));
                const unsigned index =
                    remap != remaps.end() ? (*remap->second)[indices[i]] : indices[i];
                text.append(i == 0 ? "" : " ").append(std::to_string(index));
            }
            p.text().set(text.c_str());
        }
    }
}

} // namespace

std::vector<char> colladaShared(std::vector<char> text) {
    pugi::xml_document document;
    if (text.empty() || !document.load_buffer_inplace(text.data(), std::strlen(text.data()),
                                                      parseOptions, pugi::encoding_utf8)) {
        return {};
    }
    const pugi::xml_node collada = document.child("COLLADA");
    if (collada.empty()) {
        return {};
    }
    // Skins and morphs (controllers) read the positions by their order.
    for (const pugi::xml_node library : collada.children("library_controllers")) {
        if (!library.find_child(isElement).empty()) {
            return {};
        }
    }
    Meshes meshes(document);
    std::map<std::string, Source> sources = meshes.sharable();

    // The groups: arrays pointed into by the same sets of indices, and by no others.
    std::map<std::set<Indices>, std::vector<Source *>> groups;
    for (auto &[id, source] : sources) {
        groups[source.pointers].push_back(&source);
    }
    Renumbering renumbered;
    bool shared = false;
    for (auto &[pointers, group] : groups) {
        bool alone = group.size() <= mostArraysTogether;
        for (const Indices &indices : pointers) {
            alone = alone && meshes.pointedAt(indices).size() == group.size();
        }
        try {
            shared = (alone && shareGroup(group, renumbered)) || shared;
        } catch (const NumberRefused &) {
            // the library says why when it reads the text
        }
    }
    if (!shared) {
        return {};
    }
    renumber(renumbered);

    // Written once to count its bytes, then into a block of that size.
    const unsigned format = pugi::format_raw | pugi::format_no_declaration;
    Bytes counted(nullptr);
    document.save(counted, "", format, pugi::encoding_utf8);
    std::vector<char> out;
    out.reserve(counted.count());
    Bytes bytes(&out);
    document.save(bytes, "", format, pugi::encoding_utf8);
    return out;
}
