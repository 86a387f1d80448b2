/*
 * Converts the settings list to and from the file's byte format. DecodeConfigFile checks the
 * header, then reads records one at a time into a reused scratch entry. Only after a whole record
 * is read does it copy the name, kind and value into the list; the first failed read ends
 * decoding. EncodeConfigFile writes the header and then one record per entry in the list's key
 * order, clamping key and string lengths to their fields, so its output decodes back through the
 * same record layout.
 */
#include "support/ConfigFormat.h"

#include "support/ByteStream.h"

#include <algorithm>
#include <memory>

namespace kelvamor {

namespace {

// The value of one record, read into a scratch entry so that a record cut off half-way changes
// nothing.
bool ReadValue(TByteReader& reader, TConfigKind kind, TConfigParam& value) {
    // Each kind has its own layout: one byte, four bytes, a fixed-size byte array, or a 16-bit
    // length followed by that many 8-bit or UTF-16 units.
    switch (kind) {
    case TConfigKind::Bool:
        return reader.ReadU8(value.BoolValue);
    case TConfigKind::Integer:
        return reader.ReadI32(value.IntValue);
    case TConfigKind::Extended:
        return reader.ReadBytes(value.ExtendedValue.data(), value.ExtendedValue.size());
    case TConfigKind::Ansi: {
        std::uint16_t length = 0;
        return reader.ReadU16(length) && reader.ReadText(value.AnsiValue, length);
    }
    case TConfigKind::Quad:
        return reader.ReadBytes(value.QuadValue.data(), value.QuadValue.size());
    case TConfigKind::Wide: {
        std::uint16_t length = 0;
        return reader.ReadU16(length) && reader.ReadWideText(value.WideValue, length);
    }
    }
    // Reached only for a kind outside the enumerators; DecodeConfigFile rejects such type codes
    // before it gets here.
    return false;
}

// Copies only the field that belongs to from's kind; the other fields of to stay as they were.
void StoreValue(const TConfigParam& from, TConfigParam& to) {
    switch (from.Kind) {
    case TConfigKind::Bool:
        to.BoolValue = from.BoolValue;
        break;
    case TConfigKind::Integer:
        to.IntValue = from.IntValue;
        break;
    case TConfigKind::Extended:
        to.ExtendedValue = from.ExtendedValue;
        break;
    case TConfigKind::Ansi:
        to.AnsiValue = from.AnsiValue;
        break;
    case TConfigKind::Quad:
        to.QuadValue = from.QuadValue;
        break;
    case TConfigKind::Wide:
        to.WideValue = from.WideValue;
        break;
    }
}

} // namespace

std::size_t DecodeConfigFile(std::span<const std::uint8_t> bytes, TConfigKeyList& params) {
    TByteReader reader(bytes);
    std::string header;
    // A header that differs, or data shorter than the header, yields no entries at all.
    if (!reader.ReadText(header, ConfigFileHeader.size()) || header != ConfigFileHeader)
        return 0;

    std::size_t stored = 0;
    TConfigParam record;
    while (!reader.AtEnd()) {
        std::uint8_t keyLength = 0;
        std::uint8_t typeCode = 0;
        // A key length of 0 is accepted and gives an empty name.
        if (!reader.ReadU8(keyLength) || !reader.ReadText(record.Name, keyLength) || !reader.ReadU8(typeCode))
            break;
        if (typeCode < 1 || typeCode > ConfigKindCount)
            break;
        // The inverse of the encoder's kind + 1: type code 1 becomes the enumerator whose value is
        // 0.
        record.Kind = static_cast<TConfigKind>(typeCode - 1);
        if (!ReadValue(reader, record.Kind, record))
            break;

        // The first spelling of a key names the entry; later records of the same key overwrite it.
        TConfigParam* entry = params.Find(record.Name);
        // Find ignores case, so the records "Foo" and then "FOO" share one entry named "Foo".
        if (entry == nullptr) {
            auto added = std::make_unique<TConfigParam>();
            added->Name = record.Name;
            added->Kind = record.Kind;
            entry = &params.Put(std::move(added));
        } else if (entry->Kind != record.Kind) {
            // The kind changes before StoreValue runs, and StoreValue writes only the field of the
            // record's kind.
            entry->ChangeKind(record.Kind);
        }
        StoreValue(record, *entry);
        // Counts records, not keys: two records for one key count 2.
        ++stored;
    }
    return stored;
}

std::vector<std::uint8_t> EncodeConfigFile(const TConfigKeyList& params) {
    TByteWriter writer;
    writer.WriteText(std::string(ConfigFileHeader), ConfigFileHeader.size());
    for (const auto& entry : params) {
        const TConfigParam& param = *entry;
        // Clamped to 255 so the length fits in its byte.
        const std::size_t keyLength = std::min(param.Name.size(), MaxConfigKeyLength);
        // A Bool record for key "AB" with value 1 is the byte 02, then 'A' 'B', then the type
        // code, then 01.
        writer.WriteU8(static_cast<std::uint8_t>(keyLength));
        writer.WriteText(param.Name, keyLength);
        writer.WriteU8(static_cast<std::uint8_t>(static_cast<std::uint8_t>(param.Kind) + 1));
        switch (param.Kind) {
        case TConfigKind::Bool:
            writer.WriteU8(param.BoolValue);
            break;
        case TConfigKind::Integer:
            writer.WriteI32(param.IntValue);
            break;
        case TConfigKind::Extended:
            writer.WriteBytes(param.ExtendedValue.data(), param.ExtendedValue.size());
            break;
        case TConfigKind::Ansi: {
            const std::size_t length = std::min(param.AnsiValue.size(), MaxConfigStringLength);
            writer.WriteU16(static_cast<std::uint16_t>(length));
            writer.WriteText(param.AnsiValue, length);
            break;
        }
        case TConfigKind::Quad:
            writer.WriteBytes(param.QuadValue.data(), param.QuadValue.size());
            break;
        case TConfigKind::Wide: {
            // The length counts UTF-16 units, and each unit is written as two bytes.
            const std::size_t length = std::min(param.WideValue.size(), MaxConfigStringLength);
            writer.WriteU16(static_cast<std::uint16_t>(length));
            writer.WriteWideText(param.WideValue, length);
            break;
        }
        }
    }
    return writer.Take();
}

} // namespace kelvamor
