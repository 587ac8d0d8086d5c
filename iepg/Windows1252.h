#pragma once
// Downloaded programme files come from Windows machines, whose 8-bit text is
// in the Western code page (Windows-1252). A file that claims UTF-8 (or, by
// having no declaration, implies it) but is not valid UTF-8 is such a file;
// it is read in that code page rather than refused.

#include <string>
#include <string_view>

namespace quorvane::iepg {

// Each byte as its Windows-1252 character, in UTF-8. The five bytes the code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their ISO-8859-1
// meaning, the C1 control of the same number, so that no byte is lost.
std::string Windows1252ToUtf8(std::string_view bytes);

// The bytes of an XML document ready for a UTF-8 parse: returned as they
// are when they are valid UTF-8, look like UTF-16, or declare an encoding
// other than UTF-8 (the parser decodes that itself); otherwise read as
// Windows-1252.
std::string XmlSourceAsUtf8(std::string_view bytes);

}  // namespace quorvane::iepg
