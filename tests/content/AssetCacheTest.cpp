/*
 * Checks that generated assets survive being stored and read back, and that a stored entry which
 * is damaged or makes no sense is replaced rather than used. The cache tests point the
 * process-wide cache folder at a temporary one and ask for one small image through a counting
 * generator, so the count tells a stored answer from a fresh one. The mesh tests skip the disk:
 * Put fills a Writer's byte buffer, and Get or GetShape reads it back through a Reader, which must
 * end exactly at the last byte. The last test compares length-only sound clips with their
 * catalogue entries.
 */
#include "content/AssetCache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "content/EngineAssets.h"
#include "content/procedural/FruitMeshes.h"
#include "content/templates/ShellTemplates.h"

namespace content::cache {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, not an error, so callers that need content
// must check for it.
std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the next line reads it. Truncation matters for the shortened entries, which would
// otherwise keep an old tail.
void WriteAll(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                   static_cast<std::streamsize>(bytes.size()));
}

class AssetCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Joining the seed and the test name keeps tests of one run out of each other's folder.
        // The same name can come back in a later run, hence the removal before use.
        m_folder = fs::temp_directory_path() / ("pomvander-cache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        SetFolder(m_folder.string());
    }
    void TearDown() override {
        // The folder setting outlives the fixture, so it is cleared before the files go and later
        // tests do not store into a deleted folder.
        SetFolder({});
        fs::remove_all(m_folder);
    }

    // An image entry made by a counting generator, so a test sees whether it ran.
    procedural::ImageData Tile() {
        return Image("tile", [this] {
            ++m_made;
            // Two pixels by one, at four bytes each, make the eight bytes of rgba.
            procedural::ImageData image{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
            return image;
        });
    }
    // The entry's key is "image/tile"; in the file name the slash becomes an underscore, so
    // entries lie flat in the folder.
    fs::path EntryFile() const { return m_folder / "image_tile.bin"; }

    fs::path m_folder;
    int m_made = 0;
};

TEST_F(AssetCacheTest, ASecondRequestReadsTheStoredEntryWithoutGenerating) {
    const procedural::ImageData first = Tile();
    const procedural::ImageData second = Tile();
    // One run for two requests means that the second image came from the file.
    EXPECT_EQ(m_made, 1);
    EXPECT_EQ(second.width, 2);
    EXPECT_EQ(second.height, 1);
    EXPECT_EQ(second.rgba, first.rgba);
    // No temporary file is left beside the entry.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_folder)) ++files;
    EXPECT_EQ(files, 1);
}

// Each damage is detected, the entry rebuilt from the generator and stored good again.
TEST_F(AssetCacheTest, ADamagedEntryIsRebuiltNeverTrusted) {
    struct Damage {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    // Every case starts from the same good entry and spoils one property, so a failure names the
    // check that let it through.
    const Damage damages[] = {
        {"a payload byte flipped", [](std::vector<uint8_t>& b) { b.back() ^= 0x40; }},
        {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); }},
        {"longer than its header says", [](std::vector<uint8_t>& b) { b.push_back(0); }},
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"another generator version", [](std::vector<uint8_t>& b) { b[4] ^= 0x7f; }},
        {"another entry's key", [](std::vector<uint8_t>& b) { b[12] = 'x'; }},
        {"a huge claimed length", [](std::vector<uint8_t>& b) {
             // The payload length follows three four-byte fields and the ten-character key: 12 +
             // 10 puts it at byte 22. Eight bytes of 0xff claim the largest 64-bit length, which
             // must be refused before anything is allocated for it.
             const size_t at = 4 + 4 + 4 + std::string("image/tile").size();
             for (size_t i = 0; i < 8; ++i) b[at + i] = 0xff;
         }},
    };
    Tile();
    // The intact bytes serve both as the source of each damaged copy and as the result expected
    // after each rebuild.
    const std::vector<uint8_t> good = ReadAll(EntryFile());
    ASSERT_FALSE(good.empty());
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        std::vector<uint8_t> bad = good;
        damage.apply(bad);
        WriteAll(EntryFile(), bad);
        std::vector<uint8_t> payload;
        // Read is called directly first, to show that it refuses the entry, leaves no partial
        // payload behind and deletes the file.
        EXPECT_FALSE(Read("image/tile", payload));
        EXPECT_TRUE(payload.empty());
        EXPECT_FALSE(fs::exists(EntryFile())) << "a bad entry stays";

        // The read above removed the file, so the damage is put back to test the whole path
        // through Image as well.
        WriteAll(EntryFile(), bad);
        m_made = 0;
        const procedural::ImageData image = Tile();
        EXPECT_EQ(m_made, 1);
        EXPECT_EQ(image.rgba.size(), 8u);
        // Comparing whole files works only while the generator and the stored format give the same
        // bytes on each run.
        EXPECT_EQ(ReadAll(EntryFile()), good);
    }
}

// The checks pass but the payload does not describe an image: it is dropped, not used.
TEST_F(AssetCacheTest, APayloadThatDoesNotParseIsDroppedAndMadeAgain) {
    // Follows the layout of an image payload: width, height, then the counted pixel bytes. Going
    // through Write gives the entry a valid header, so only the parsing of the payload can reject
    // it.
    Writer w;
    w.Value(int{4});
    w.Value(int{4});
    w.Array(std::vector<uint8_t>(3));  // 4 x 4 needs 64 bytes
    Write("image/tile", w.bytes);
    const procedural::ImageData image = Tile();
    EXPECT_EQ(m_made, 1);
    EXPECT_EQ(image.width, 2);
    // This request is answered from the replaced entry, so the count below stays at one.
    EXPECT_EQ(Tile().rgba, image.rgba);
    EXPECT_EQ(m_made, 1);
}

TEST_F(AssetCacheTest, AFifoInPlaceOfAnEntryIsNotWaitedOn) {
    fs::create_directories(m_folder);
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
    // plain open would hang the test. The folder is made by hand because SetUp only removes it.
    ASSERT_EQ(mkfifo(EntryFile().c_str(), 0600), 0);
    std::vector<uint8_t> payload;
    EXPECT_FALSE(Read("image/tile", payload));
    EXPECT_EQ(Tile().width, 2);
    EXPECT_EQ(m_made, 1);
}

TEST_F(AssetCacheTest, WithoutAFolderEveryRequestGeneratesAndNothingIsWritten) {
    SetFolder({});
    Tile();
    Tile();
    EXPECT_EQ(m_made, 2);
    // SetUp deleted the folder, so its absence shows that neither request created it.
    EXPECT_FALSE(fs::exists(m_folder));
}

TEST_F(AssetCacheTest, MeshesRoundTripAndAnIllFormedOneIsRefused) {
    procedural::MeshData mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    mesh.colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    mesh.uvs = {{0, 0}, {1, 0}, {0, 1}};
    mesh.indices = {0, 1, 2};
    Writer w;
    Put(w, mesh);
    Reader r(w.bytes);
    procedural::MeshData back;
    ASSERT_TRUE(Get(r, back));
    EXPECT_TRUE(r.Done());
    EXPECT_EQ(back.positions, mesh.positions);
    EXPECT_EQ(back.indices, mesh.indices);

    mesh.indices = {0, 1, 7};  // out of range: a renderer would read past the arrays
    Writer bad;
    Put(bad, mesh);
    Reader badReader(bad.bytes);
    EXPECT_FALSE(Get(badReader, back));
}

// Meshes are stored in a smaller form (colours by index, 16-bit corners) and must come back to
// the bit, whichever form each array took.
TEST(MeshEntryTest, EveryStoredFormComesBackExactly) {
    // Builds a mesh with a chosen number of distinct colours, because that number and the vertex
    // count decide which stored form is taken. Colours repeat in turn: with 700 of them, vertex
    // 700 has the colour of vertex 0.
    const auto grid = [](size_t vertices, size_t colours) {
        procedural::MeshData mesh;
        for (size_t i = 0; i < vertices; ++i) {
            const float f = static_cast<float>(i);
            mesh.positions.push_back({f, -f, 0.5f * f});
            mesh.normals.push_back({0, 0, -1});
            // Negative zero equals zero under ==, so only the bytewise comparison below notices a
            // lost sign.
            mesh.colors.push_back({static_cast<float>(i % colours) / 7.0f, -0.0f, 1, 1});
            mesh.uvs.push_back({f, 1});
        }
        for (uint32_t i = 0; i + 2 < vertices; i += 3) mesh.indices.insert(mesh.indices.end(), {i, i + 1, i + 2});
        // With 70000 vertices this index is 69999, above the 65535 that 16 bits hold, and the
        // triangles before it stop at 69998.
        mesh.indices.push_back(static_cast<uint32_t>(vertices - 1));  // the last corner, widest index
        mesh.indices.insert(mesh.indices.end(), {0, 1});
        return mesh;
    };
    const struct {
        const char* name;
        procedural::MeshData mesh;
    } cases[] = {
        {"a generated fruit", procedural::MakeFruitMesh(procedural::FruitKind::Watermelon)},
        {"one colour", grid(9, 1)},
        {"more colours than a byte counts", grid(3000, 700)},
        {"a colour per vertex beyond 16 bits", grid(70000, 70000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Writer w;
        Put(w, c.mesh);
        Reader r(w.bytes);
        procedural::MeshData back;
        ASSERT_TRUE(Get(r, back));
        EXPECT_TRUE(r.Done());
        // Compares bits, not values, so that a changed sign of zero counts as a difference.
        EXPECT_EQ(0, std::memcmp(back.positions.data(), c.mesh.positions.data(), c.mesh.positions.size() * sizeof(engine::Vector3)));
        ASSERT_EQ(back.colors.size(), c.mesh.colors.size());
        EXPECT_EQ(0, std::memcmp(back.colors.data(), c.mesh.colors.data(), c.mesh.colors.size() * sizeof(engine::Color)));
        EXPECT_EQ(back.normals, c.mesh.normals);
        EXPECT_EQ(back.uvs, c.mesh.uvs);
        EXPECT_EQ(back.indices, c.mesh.indices);

        // A run that draws nothing reads the positions alone and steps over the rest exactly.
        for (const bool positions : {true, false}) {
            // Each pass needs a new Reader, since reading moves it forward. Done shows that the
            // skipped arrays were stepped over by their exact stored size, even when positions are
            // skipped too.
            Reader shape(w.bytes);
            procedural::MeshData outline;
            ASSERT_TRUE(GetShape(shape, outline, positions));
            EXPECT_TRUE(shape.Done());
            EXPECT_EQ(outline.positions, positions ? c.mesh.positions : std::vector<engine::Vector3>{});
            EXPECT_TRUE(outline.normals.empty() && outline.colors.empty() && outline.uvs.empty() && outline.indices.empty());
        }
    }
}

TEST(MeshEntryTest, AColourIndexPastTheStoredColoursIsRefused) {
    procedural::MeshData mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    mesh.colors = {{1, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}};
    mesh.uvs = {{0, 0}, {1, 0}, {0, 1}};
    mesh.indices = {0, 1, 2};
    Writer w;
    Put(w, mesh);
    // Positions and normals (a count and three vectors each), the form byte, the two distinct
    // colours, then the three one-byte colour indices.
    const size_t lastColourIndex = 2 * (8 + 3 * sizeof(engine::Vector3)) + 1 + 8 + 2 * sizeof(engine::Color) + 8 + 2;
    // Guards the offset: if the stored layout changes, the test stops here instead of spoiling
    // some other byte.
    ASSERT_EQ(w.bytes[lastColourIndex], 1);
    // Two colours are stored, so 1 is the last valid index and 2 the first one past the end.
    w.bytes[lastColourIndex] = 2;
    Reader r(w.bytes);
    procedural::MeshData back;
    EXPECT_FALSE(Get(r, back));
}

TEST(LengthOnlySoundTest, ALengthOnlyClipLastsAsLongAsTheSynthesisedOne) {
    for (const procedural::SoundEntry& entry : procedural::SoundCatalog()) {
        SCOPED_TRACE(entry.name);
        // The switch is global, so it is turned off right after the clip is made and before the
        // ASSERT, which could leave the test early.
        SetLengthOnlySounds(true);
        const engine::AudioClipPtr silent = MakeCatalogClip(entry);
        SetLengthOnlySounds(false);
        ASSERT_TRUE(silent);
        EXPECT_TRUE(silent->samples.empty());
        EXPECT_EQ(silent->name, entry.name);
        EXPECT_EQ(silent->SampleCount(), entry.sampleCount);
        // The length comes from the sample count at 44100 samples a second, so 22050 samples last
        // half a second although none are held.
        EXPECT_FLOAT_EQ(silent->length(), static_cast<float>(entry.sampleCount) / 44100.0f);
    }
}

}  // namespace
}  // namespace content::cache
