#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The bytes of a raster: its own, or a view of memory someone else keeps
// (a page drawn by a page helper into memory both processes map), so that
// the writers read the page where it was drawn instead of a copy. Resizing
// or assigning a view lets go of it without reading it (the memory may be
// gone by then); writing to a byte, or own(), copies it first.
class RasterBytes
{
public:
    RasterBytes() = default;
    RasterBytes(const RasterBytes& other) : m_own(other.begin(), other.end()) {}
    RasterBytes(RasterBytes&& other) noexcept { *this = std::move(other); }
    RasterBytes& operator=(const RasterBytes& other)
    {
        if (this != &other) {
            std::vector<std::uint8_t> copy(other.begin(), other.end());
            m_own = std::move(copy);
            m_view = nullptr;
            m_viewSize = 0;
        }
        return *this;
    }
    RasterBytes& operator=(RasterBytes&& other) noexcept
    {
        m_own = std::move(other.m_own);
        m_view = other.m_view;
        m_viewSize = other.m_viewSize;
        other.m_view = nullptr;
        other.m_viewSize = 0;
        return *this;
    }
    // Drops a view, and the own bytes with their memory.
    RasterBytes& operator=(std::vector<std::uint8_t>&& bytes)
    {
        m_own = std::move(bytes);
        m_view = nullptr;
        m_viewSize = 0;
        return *this;
    }

    // Shows `size` bytes at `data`, which must stay valid while shown.
    void view(const std::uint8_t* data, std::size_t size)
    {
        m_view = data;
        m_viewSize = size;
    }
    bool isView() const { return m_view != nullptr; }

    const std::uint8_t* data() const { return m_view ? m_view : m_own.data(); }
    // Writable only while the bytes are its own.
    std::uint8_t* data() { return ownBytes().data(); }
    std::size_t size() const { return m_view ? m_viewSize : m_own.size(); }
    bool empty() const { return size() == 0; }
    std::size_t capacity() const { return m_view ? 0 : m_own.capacity(); }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + size(); }
    std::uint8_t operator[](std::size_t i) const { return data()[i]; }
    std::uint8_t& operator[](std::size_t i) { return ownBytes()[i]; }

    void resize(std::size_t size) { dropView().resize(size); }
    void assign(std::size_t size, std::uint8_t value) { dropView().assign(size, value); }
    void clear() { dropView().clear(); }
    void pop_back() { ownBytes().pop_back(); }
    // Makes the bytes shown its own: they stay when what they viewed goes.
    void own() { ownBytes(); }

    friend bool operator==(const RasterBytes& a, const RasterBytes& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    std::vector<std::uint8_t>& dropView()
    {
        m_view = nullptr;
        m_viewSize = 0;
        return m_own;
    }

    std::vector<std::uint8_t>& ownBytes()
    {
        if (m_view) {
            m_own.assign(m_view, m_view + m_viewSize);
            m_view = nullptr;
            m_viewSize = 0;
        }
        return m_own;
    }

    std::vector<std::uint8_t> m_own;
    const std::uint8_t* m_view = nullptr;
    std::size_t m_viewSize = 0;
};

struct RasterImage {
    int width = 0;
    int height = 0;
    int dpiX = 96;
    int dpiY = 96;
    RasterBytes rgb; // 8-bit RGB, rows packed, width*3 bytes per row, top row first
};
