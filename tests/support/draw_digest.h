// A fingerprint of what a frame draws, as the null backend records it: each
// draw's summary, the bytes of its bound vertex and constant buffers, its
// blend factor and viewports, and the frame's binds, hashed together. Two
// frames that draw the same have the same digest; the whole-game benchmark
// and the repeatability tests compare runs by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <platform/frame_log.h>

namespace testing_support {

// 64-bit FNV-1a, fed field by field.
class Digest {
public:
    void add(const void* data, std::size_t size);
    // A text and a separator, so that "ab" + "c" differs from "a" + "bc".
    void add(std::string_view text);
    template <class T>
    void addValue(const T& value)
    {
        add(&value, sizeof value);
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

// The digest of one draw, whatever its frame: two draws with the same
// digest draw the same, given the same textures and targets.
std::uint64_t drawDigest(const platform::DrawRecord& draw);

// The digest of the draws and binds the log holds for the frame that was
// presented last; draws, when given, receives how many draws it had.
std::uint64_t lastFrameDigest(const platform::FrameLog& log, std::size_t* draws = nullptr);

} // namespace testing_support
