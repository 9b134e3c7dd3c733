// The registries' memo of names found last: a lookup answers what the map
// holds now, whatever was erased, re-created, assigned or added since the
// name was last found.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <kestrix/name_registry.h>

#include "tests/engine/graphics_fixture.h"

namespace graphics_test {
namespace {

using Registry = Kestrix::NameRegistry<std::shared_ptr<int>>;

std::shared_ptr<int> value(int n)
{
    return std::make_shared<int>(n);
}

// The number the name holds, or -1 when the lookup finds nothing.
int held(const Registry& registry, const std::string& name)
{
    const std::shared_ptr<int>* found = registry.lookup(name);
    return found && *found ? **found : -1;
}

// Every way an entry can leave the map: afterwards the memoized names are
// not found, and a name made again answers with its new object.
TEST(NameRegistryTest, TakingEntriesAwayForgetsTheMemo)
{
    const struct {
        const char* how;
        std::function<void(Registry&)> removeAll;
    } cases[] = {
        {"erase by name", [](Registry& r) {
             r.erase("A");
             r.erase("BB");
         }},
        {"erase by position", [](Registry& r) {
             r.erase(r.find("A"));
             r.erase(r.find("BB"));
         }},
        {"erase a range", [](Registry& r) { r.erase(r.cbegin(), r.cend()); }},
        {"clear", [](Registry& r) { r.clear(); }},
        {"swap with an empty one", [](Registry& r) { Registry other; r.swap(other); }},
        {"assign an empty one", [](Registry& r) { r = Registry(); }},
        {"copy an empty one", [](Registry& r) { const Registry other; r = other; }},
    };
    for (const auto& c : cases) {
        Registry registry;
        registry.try_emplace("A", value(1));
        registry.try_emplace("BB", value(2));
        ASSERT_EQ(held(registry, "A"), 1) << c.how;
        ASSERT_EQ(held(registry, "BB"), 2) << c.how;

        c.removeAll(registry);
        EXPECT_EQ(held(registry, "A"), -1) << c.how;
        EXPECT_EQ(registry.count("A"), 0u) << "a lookup never inserts; " << c.how;

        registry.try_emplace("A", value(3));
        EXPECT_EQ(held(registry, "A"), 3) << c.how;
        EXPECT_EQ(held(registry, "BB"), -1) << c.how;
    }
}

// Assigning in place and adding enough names to rehash keep the memo right;
// a copy and a moved map answer from their own entries.
TEST(NameRegistryTest, MemoFollowsAssignmentsGrowthCopiesAndMoves)
{
    Registry registry;
    registry["A"] = value(1);
    ASSERT_EQ(held(registry, "A"), 1);
    registry["A"] = value(2);
    registry.insert_or_assign("A", value(3));
    for (int i = 0; i < 200; ++i)
        registry.try_emplace(std::string(1, 'N').append(std::to_string(i)), value(100 + i));
    EXPECT_EQ(held(registry, "A"), 3);
    EXPECT_EQ(held(registry, "N7"), 107);
    // Same length, different characters: only the contents tell them apart.
    EXPECT_EQ(held(registry, "N8"), 108);
    EXPECT_EQ(held(registry, "B"), -1);

    Registry copy(registry);
    registry["A"] = value(4);
    EXPECT_EQ(held(copy, "A"), 3);
    EXPECT_EQ(held(registry, "A"), 4);

    Registry moved(std::move(registry));
    EXPECT_EQ(held(moved, "A"), 4);
    moved.erase("A");
    EXPECT_EQ(held(moved, "A"), -1);
}

// A remembered lookup answers what the map holds now: absent names that
// are added later, entries taken away, values assigned in place, and a new
// registry made where a released one was.
TEST(NameRegistryTest, RememberedLookupFollowsEveryChange)
{
    using Remembered = Kestrix::RememberedName<std::shared_ptr<int>>;
    const auto remembered = [](const Registry& r, const std::string& name, Remembered& kept) {
        const std::shared_ptr<int>* found = r.lookup(name, kept);
        return found && *found ? **found : -1;
    };
    const struct {
        const char* how;
        std::function<void(Registry&)> add;
    } adds[] = {
        {"try_emplace", [](Registry& r) { r.try_emplace("A", value(5)); }},
        {"emplace", [](Registry& r) { r.emplace("A", value(5)); }},
        {"insert", [](Registry& r) { r.insert({"A", value(5)}); }},
        {"insert_or_assign", [](Registry& r) { r.insert_or_assign("A", value(5)); }},
        {"operator[]", [](Registry& r) { r["A"] = value(5); }},
    };
    for (const auto& c : adds) {
        Registry registry;
        Remembered kept;
        EXPECT_EQ(remembered(registry, "A", kept), -1) << c.how;
        c.add(registry);
        EXPECT_EQ(remembered(registry, "A", kept), 5) << c.how;
        registry.at("A") = value(6);
        EXPECT_EQ(remembered(registry, "A", kept), 6) << c.how;
        registry.erase("A");
        EXPECT_EQ(remembered(registry, "A", kept), -1) << c.how;
    }

    // The same storage holds a second registry: what the first one found
    // is not taken for the second one's answer.
    std::optional<Registry> storage;
    storage.emplace().try_emplace("A", value(1));
    Remembered kept;
    ASSERT_EQ(remembered(*storage, "A", kept), 1);
    storage.reset();
    storage.emplace().try_emplace("A", value(2));
    EXPECT_EQ(remembered(*storage, "A", kept), 2);
    storage.reset();
    storage.emplace();
    EXPECT_EQ(remembered(*storage, "A", kept), -1);
}

// The latest epoch of all registries moves with every change to any one of
// them, a registry made included, and with nothing else: a caller that
// remembers many names checks it once.
TEST(NameRegistryTest, TheLatestEpochMovesWithEveryChangeOfAnyRegistry)
{
    Registry other;
    other.try_emplace("B", value(2));
    const struct {
        const char* what;
        std::function<void(Registry&)> step;
        bool changes;
    } steps[] = {
        {"a lookup", [](Registry& r) { held(r, "A"); }, false},
        {"a remembered lookup", [](Registry& r) {
             Kestrix::RememberedName<std::shared_ptr<int>> kept;
             r.lookup("A", kept);
             r.lookup("A", kept);
         }, false},
        {"a value assigned in place", [](Registry& r) { r.at("A") = value(3); }, false},
        {"a name added", [](Registry& r) { r.try_emplace("C", value(4)); }, true},
        {"a name erased", [](Registry& r) { r.erase("C"); }, true},
        {"a name that is absent erased", [](Registry& r) { r.erase("Z"); }, true},
        {"cleared", [](Registry& r) { r.clear(); }, true},
        {"swapped", [&](Registry& r) { r.swap(other); }, true},
        {"assigned", [&](Registry& r) { r = other; }, true},
        {"another registry made", [](Registry&) { Registry made; }, true},
    };
    Registry registry;
    registry.try_emplace("A", value(1));
    for (const auto& s : steps) {
        registry.try_emplace("A", value(1));
        const std::uint64_t before = Kestrix::latestNameRegistryEpoch();
        const std::uint64_t ownBefore = registry.epoch();
        s.step(registry);
        EXPECT_EQ(Kestrix::latestNameRegistryEpoch() != before, s.changes) << s.what;
        EXPECT_EQ(registry.epoch() != ownBefore, s.changes && std::string(s.what) != "another registry made")
            << s.what;
    }
    // No two registries share an epoch.
    EXPECT_NE(Registry().epoch(), Registry().epoch());
}

// Through the graphics layer: a constant buffer bound by name, deleted and
// made again under the same name with another size, binds the new one;
// between the two the name binds nothing.
TEST_F(GraphicsTest, RebindingANameMadeAgainBindsTheNewObject)
{
    ASSERT_TRUE(gfx.init(640, 480, 60, nullptr, false, "5_0"));
    ASSERT_TRUE(gfx.createConstantBuffer<Kestrix::CB_PIXEL_ALPHA>("CB_X"));
    gfx.constantBufferToPixelShader("CB_X", 0);
    const platform::LoggedBuffer* first = drawOnce().ps.constantBuffer(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->desc.ByteWidth, sizeof(Kestrix::CB_PIXEL_ALPHA));

    gfx.deleteConstantBuffer("CB_X");
    gfx.constantBufferToPixelShader("CB_X", 0);
    EXPECT_EQ(drawOnce().ps.constantBuffer(0), nullptr);

    ASSERT_TRUE(gfx.createConstantBuffer<Kestrix::CB_VERTEX_2D>("CB_X"));
    gfx.constantBufferToPixelShader("CB_X", 0);
    const platform::LoggedBuffer* second = drawOnce().ps.constantBuffer(0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->desc.ByteWidth, sizeof(Kestrix::CB_VERTEX_2D));
    EXPECT_TRUE(second->is(gfx.constantBuffers.at("CB_X")));
}

// The same through a bind that remembers what the name found.
TEST_F(GraphicsTest, RememberedBindFollowsANameMadeAgain)
{
    ASSERT_TRUE(gfx.init(640, 480, 60, nullptr, false, "5_0"));
    Kestrix::RememberedName<ID3D11Buffer*> kept;
    const std::string name = "CB_X";
    gfx.constantBufferToPixelShader(name, 0, kept);
    EXPECT_EQ(drawOnce().ps.constantBuffer(0), nullptr);

    ASSERT_TRUE(gfx.createConstantBuffer<Kestrix::CB_PIXEL_ALPHA>(name));
    gfx.constantBufferToPixelShader(name, 0, kept);
    const platform::LoggedBuffer* first = drawOnce().ps.constantBuffer(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->desc.ByteWidth, sizeof(Kestrix::CB_PIXEL_ALPHA));

    gfx.deleteConstantBuffer(name);
    gfx.constantBufferToPixelShader(name, 0, kept);
    EXPECT_EQ(drawOnce().ps.constantBuffer(0), nullptr);

    ASSERT_TRUE(gfx.createConstantBuffer<Kestrix::CB_VERTEX_2D>(name));
    gfx.constantBufferToPixelShader(name, 0, kept);
    const platform::LoggedBuffer* second = drawOnce().ps.constantBuffer(0);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->is(gfx.constantBuffers.at(name)));
}

} // namespace
} // namespace graphics_test
