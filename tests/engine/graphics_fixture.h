// A graphics object on the recording null backend, a temporary working
// folder for loose files, and the message boxes shown meanwhile.
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include <kestrix/direct3d11_wrapper.h>
#include <kestrix/memory_map_manager.h>
#include <platform/backend.h>
#include <platform/fault.h>
#include <platform/frame_log.h>
#include <platform/win32.h>

#include "tests/support/rgba_texture.h"

namespace graphics_test {

// A fixture file of tests/data: TEST_DATA_DIR when set, else the folder
// beside this header's.
inline std::string dataFile(const char* name)
{
    if (const char* dir = std::getenv("TEST_DATA_DIR"))
        return std::string(dir) + "/" + name;
    return (std::filesystem::path(ORVALE_SOURCE_DIR) / "tests" / "data" / name).string();
}

class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setBackendOverride(platform::Family::Video, "null");
        platform::fault::reset();
        previousFolder_ = std::filesystem::current_path();
        folder_ = std::filesystem::temp_directory_path() /
            ("kestrix_gfx_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
        // No archive: every load reads loose files.
        MemoryMapManager::createMemoryMapManager("no-archive-here.dat");
        platform::clearRecordedMessageBoxes();
        platform::resetFrameLog();
    }

    void TearDown() override
    {
        gfx.release();
        MemoryMapManager::createMemoryMapManager("no-archive-here.dat");
        std::filesystem::current_path(previousFolder_);
        std::filesystem::remove_all(folder_);
        platform::fault::reset();
        platform::setBackendOverride(platform::Family::Video, "");
    }

    void initAt(double width, double height)
    {
        ASSERT_TRUE(gfx.init(width, height, 60, nullptr, false, "5_0"));
        platform::clearRecordedMessageBoxes();
    }

    static void writeFile(const std::string& path, const std::string& text)
    {
        const std::filesystem::path target(platform::loosePath(path));
        if (target.has_parent_path())
            std::filesystem::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary);
        out << text;
    }

    static std::vector<std::string> messages()
    {
        std::vector<std::string> texts;
        for (const auto& record : platform::recordedMessageBoxes())
            texts.push_back(record.text);
        return texts;
    }

    // A blank texture of the given size registered under name, as a loaded
    // image would be.
    void addTexture(const std::string& name, UINT width, UINT height)
    {
        ASSERT_TRUE(testing_support::addRgbaTexture(gfx, name, width, height));
    }

    // Draws once and returns what the draw saw.
    const platform::DrawRecord& drawOnce(int vertices = 3)
    {
        gfx.draw(vertices);
        const platform::DrawRecord* record = platform::frameLog().lastDraw();
        EXPECT_NE(record, nullptr);
        static const platform::DrawRecord none;
        return record ? *record : none;
    }

    // The bytes of a constant buffer as a draw reads them from pixel slot 0.
    std::vector<std::uint8_t> constantBytes(const std::string& name)
    {
        gfx.constantBufferToPixelShader(name, 0);
        const platform::LoggedBuffer* buffer = drawOnce().ps.constantBuffer(0);
        return buffer ? buffer->bytes : std::vector<std::uint8_t>();
    }

public:
    template <class T>
    static T valueAt(const std::vector<std::uint8_t>& bytes, std::size_t offset)
    {
        T value{};
        if (offset + sizeof(T) <= bytes.size())
            std::memcpy(&value, bytes.data() + offset, sizeof(T));
        return value;
    }

protected:
    Kestrix::Direct3D11Wrapper gfx;

private:
    std::filesystem::path previousFolder_;
    std::filesystem::path folder_;
};

} // namespace graphics_test
