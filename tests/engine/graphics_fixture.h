// A graphics object on the recording null backend, a temporary working
// folder for loose files, and the message boxes shown meanwhile.
#pragma once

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
#include <platform/win32.h>

namespace graphics_test {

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

    Kestrix::Direct3D11Wrapper gfx;

private:
    std::filesystem::path previousFolder_;
    std::filesystem::path folder_;
};

} // namespace graphics_test
