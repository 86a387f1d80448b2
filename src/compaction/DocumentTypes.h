#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace kelvamor {

// One document type of a run: the language key of its caption and its file mask.
struct TMaskItem {
    std::string_view NameKey;
    std::u16string_view Mask;
};

// The nine document types, in the order of the type list (the index is what the settings keep).
inline constexpr std::array<TMaskItem, 9> DocumentTypes{{
    {"SDocumentAll", u"*.*"},
    {"SDocumentWord", u"*.doc"},
    {"SDocumentExcel", u"*.xls"},
    {"SDocumentPowerPoint", u"*.ppt"},
    {"SDocumentProject", u"*.mpp"},
    {"SDocumentPublisher", u"*.pub"},
    {"SDocumentVisio", u"*.vsd"},
    {"SDocumentWorks", u"*.wps"},
    {"SDocumentPageMaker", u"*.wpd"},
}};

// The mask of a type index; an index outside the table means all files.
inline std::u16string_view DocumentMask(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= DocumentTypes.size())
        index = 0;
    return DocumentTypes[static_cast<std::size_t>(index)].Mask;
}

} // namespace kelvamor
