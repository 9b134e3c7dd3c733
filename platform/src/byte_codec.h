// Little-endian records of 32-bit numbers and length-prefixed strings: the
// shader binary blob and the messages to and from the shader compiler
// process are written and read with these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class ByteWriter {
public:
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void str(const std::string& s) { str(s.data(), s.size()); }
    void str(const void* data, std::size_t size)
    {
        u32(static_cast<std::uint32_t>(size));
        // Byte by byte: GCC 12 at -O3 takes a range insert of an empty text
        // for an overread.
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < size; ++i)
            bytes.push_back(p[i]);
    }
    std::vector<std::uint8_t> bytes;
};

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool u32(std::uint32_t& v)
    {
        if (size_ - pos_ < 4)
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(data_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return true;
    }
    bool str(std::string& s)
    {
        std::uint32_t n = 0;
        if (!u32(n) || size_ - pos_ < n)
            return false;
        s.assign(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return true;
    }
    // A count of records that each take at least `minBytes`: refuses counts
    // that cannot fit in what is left.
    bool count(std::uint32_t& n, std::size_t minBytes)
    {
        return u32(n) && n <= (size_ - pos_) / minBytes;
    }
    bool atEnd() const { return pos_ == size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

} // namespace platform
