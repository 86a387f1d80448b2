/*
 * Little-endian serialization over plain byte buffers. TByteReader walks a borrowed span with a
 * position that moves only after a bounds check succeeds. TByteWriter appends to a vector it owns
 * and hands it over with Take. The two are symmetric, so what WriteU16, WriteI32 or WriteWideText
 * produce reads back with the matching Read call.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kelvamor {

// A read cursor over bytes in memory. Every read checks that the bytes are there and answers false
// when they are not (the cursor then stays where it was), so a truncated record is never read past
// the end. Integers are little-endian whatever the host is.
class TByteReader {
public:
    // Only a view is kept, so the bytes must outlive the reader.
    explicit TByteReader(std::span<const std::uint8_t> bytes) : Bytes(bytes) {}

    bool AtEnd() const { return Position >= Bytes.size(); }
    // Cannot underflow, since Position grows only by counts already checked against the remaining
    // size.
    std::size_t Remaining() const { return Bytes.size() - Position; }

    bool ReadU8(std::uint8_t& value) {
        if (Remaining() < 1)
            return false;
        value = Bytes[Position++];
        return true;
    }
    bool ReadU16(std::uint16_t& value) {
        if (Remaining() < 2)
            return false;
        // Bytes 0x34 0x12 give 0x1234; the high byte is shifted as an int, so nothing is lost
        // before the cast.
        value = static_cast<std::uint16_t>(Bytes[Position] | (Bytes[Position + 1] << 8));
        Position += 2;
        return true;
    }
    bool ReadI32(std::int32_t& value) {
        if (Remaining() < 4)
            return false;
        std::uint32_t bits = 0;
        // Built from the last byte down: 01 02 03 04 gives 0x04030201.
        for (int i = 3; i >= 0; --i)
            bits = (bits << 8) | Bytes[Position + static_cast<std::size_t>(i)];
        // Wraps modulo 2^32, so FF FF FF FF reads as -1.
        value = static_cast<std::int32_t>(bits);
        Position += 4;
        return true;
    }
    bool ReadBytes(std::uint8_t* out, std::size_t count) {
        if (Remaining() < count)
            return false;
        for (std::size_t i = 0; i < count; ++i)
            out[i] = Bytes[Position + i];
        Position += count;
        return true;
    }
    bool ReadText(std::string& out, std::size_t count) {
        if (Remaining() < count)
            return false;
        out.assign(reinterpret_cast<const char*>(Bytes.data() + Position), count);
        Position += count;
        return true;
    }
    // count UTF-16 units, little-endian.
    bool ReadWideText(std::u16string& out, std::size_t count) {
        // Halving the remaining count, rather than doubling count, keeps a huge count from
        // overflowing; an odd trailing byte cannot start a unit.
        if (Remaining() / 2 < count)
            return false;
        out.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            out[i] = static_cast<char16_t>(Bytes[Position + 2 * i] | (Bytes[Position + 2 * i + 1] << 8));
        Position += 2 * count;
        return true;
    }

private:
    std::span<const std::uint8_t> Bytes;
    std::size_t Position = 0;
};

// Appends little-endian values to a growing byte buffer.
class TByteWriter {
public:
    void WriteU8(std::uint8_t value) { Bytes.push_back(value); }
    void WriteU16(std::uint16_t value) {
        Bytes.push_back(static_cast<std::uint8_t>(value));
        Bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    void WriteI32(std::int32_t value) {
        const auto bits = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            Bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    void WriteBytes(const std::uint8_t* data, std::size_t count) { Bytes.insert(Bytes.end(), data, data + count); }
    // count must not exceed text.size(); the encoder cuts strings to the record's limit before
    // passing both.
    void WriteText(const std::string& text, std::size_t count) {
        Bytes.insert(Bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count));
    }
    void WriteWideText(const std::u16string& text, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            WriteU16(static_cast<std::uint16_t>(text[i]));
    }

    const std::vector<std::uint8_t>& Data() const { return Bytes; }
    std::vector<std::uint8_t> Take() { return std::move(Bytes); }

private:
    std::vector<std::uint8_t> Bytes;
};

} // namespace kelvamor
