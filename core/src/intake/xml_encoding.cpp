// The byte map of a single-byte encoding, built by converting each byte with ICU.
#include "xml_encoding.h"

#include <memory>

#include <unicode/ucnv.h>
#include <unicode/utf16.h>

namespace tessholm {
namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

std::string quoted(std::string_view name) { return "„" + std::string(name) + "“"; }

}  // namespace

std::string fill_single_byte_map(std::string_view encoding_name, SingleByteMap& map) {
    UErrorCode status = U_ZERO_ERROR;
    const std::string name(encoding_name);
    Converter converter(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status) || !converter) {
        return "unbekannte Zeichenkodierung " + quoted(encoding_name);
    }
    // The map has one entry per byte, so an encoding that needs several bytes for a character
    // cannot be expressed in it. Both refusals come before the first write, so map is unchanged
    // when a reason is returned.
    if (ucnv_getMaxCharSize(converter.get()) != 1) {
        return "Zeichenkodierung " + quoted(encoding_name) +
               " wird nicht unterstützt (nur Kodierungen mit einem Byte je Zeichen)";
    }
    // Stop instead of substituting, so that undefined bytes stay undefined.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    for (int byte = 0; byte < 256; ++byte) {
        const char input = static_cast<char>(byte);
        UChar output[4];
        // ICU functions do nothing while status holds a failure, so without this reset one
        // undefined byte would turn all later ones into -1.
        status = U_ZERO_ERROR;
        // Each byte is converted alone; in windows-1252, 0x80 gives one unit, 0x20AC. The spare
        // room in output lets a longer result show up in length, and such a byte is entered as -1.
        const int32_t length = ucnv_toUChars(converter.get(), output, 4, &input, 1, &status);
        const bool single_character = U_SUCCESS(status) && length == 1 && !U16_IS_SURROGATE(output[0]);
        map[static_cast<std::size_t>(byte)] = single_character ? output[0] : -1;
    }
    return {};
}

}  // namespace tessholm
