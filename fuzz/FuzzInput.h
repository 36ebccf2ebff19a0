// The fuzzer's input bytes read as values: small, view-sized, 16-bit, full
// 32-bit and the boundary values a host can pass. Reading past the end gives
// zeros, so every input decodes to some sequence of calls.
#pragma once

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_pos >= m_size; }
    std::size_t Remaining() const { return Empty() ? 0 : m_size - m_pos; }

    std::uint8_t U8() { return Empty() ? 0 : m_data[m_pos++]; }
    std::uint16_t U16() {
        const unsigned lo = U8();
        return static_cast<std::uint16_t>(lo | (static_cast<unsigned>(U8()) << 8));
    }
    std::uint32_t U32() {
        const std::uint32_t lo = U16();
        return lo | (static_cast<std::uint32_t>(U16()) << 16);
    }
    bool Bool() { return (U8() & 1) != 0; }
    // 0 .. n - 1 (n > 0).
    unsigned Below(unsigned n) { return n <= 256 ? U8() % n : U16() % n; }

    // An int the way hosts pass them: mostly coordinates near the view
    // (within -16 .. span + 16), sometimes anything.
    int Int(int span = 64) {
        const std::uint8_t kind = U8();
        switch (kind % 8) {
            case 0: return static_cast<std::int8_t>(U8());
            case 1: return static_cast<std::int16_t>(U16());
            case 2: return static_cast<int>(U32());
            case 3: return Special();
            default: {
                const unsigned range = static_cast<unsigned>(span) + 33;
                return static_cast<int>(Below(range)) - 16;
            }
        }
    }
    short Short() {
        const std::uint8_t kind = U8();
        switch (kind % 4) {
            case 0: return static_cast<short>(static_cast<std::int8_t>(U8()));
            case 1: return static_cast<short>(U16());
            case 2: {
                static const short kEdges[] = {0, 1, -1, 2, 32767, -32768, 10000, -10000};
                return kEdges[U8() % 8];
            }
            default: return static_cast<short>(U8() % 64);
        }
    }
    int Special() {
        static const int kValues[] = {
            0,         1,          -1,       2,          INT_MAX,      INT_MIN,      INT_MAX - 1,
            INT_MIN + 1, 32767,    -32768,   32768,      -32769,       65535,        65536,
            -65536,    1 << 29,    -(1 << 29), (1 << 29) + 1, 1 << 30, -(1 << 30), 100,
            30,        10000,      -10000,   0x7FFF0000, 6,            5,            -6,
        };
        return kValues[U8() % (sizeof(kValues) / sizeof(kValues[0]))];
    }
    // A zoom: the ones a host uses, the edges of the accepted range and the
    // ones it must survive being stored (beyond 4, negative, NaN, infinite,
    // denormal).
    float Zoom() {
        static const float kZooms[] = {
            1.0f, 2.0f, 0.5f, 1.5f, 0.25f, 4.0f, 0.0f, 3.0f, 0.33f, 0.1f,
            -0.0f, 5.0f, -1.0f, 1e-30f, 1e-40f, 4.0000005f, 1e30f,
            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
            std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max(),
            std::numeric_limits<float>::min(), 0.75f, 1.25f,
        };
        const std::uint8_t kind = U8();
        if (kind < 240) return kZooms[kind % (sizeof(kZooms) / sizeof(kZooms[0]))];
        const std::uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};
