/*
 * Wraps one libxml2 document that this object frees unless it was moved out or released. Parse
 * checks the size, optionally escapes bare ampersands, and reads the bytes through a fresh parser
 * context whose SAX hooks stop at any entity declaration and resolve no external input, with
 * network access off. Errors that libxml2 reports during a parse or save are gathered by a
 * detail::ErrorCapture on the stack, and any of them fails the call even when a tree was built.
 * Serialize writes through an IO callback into a string while libxml2's indentation settings are
 * swapped for a scope, and SaveToFile hands that string to the durable writer.
 */
#include "platform/xml/XmlDocument.h"


#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/files/BoundedRead.h"
#include "platform/files/DurableWrite.h"
#include "platform/xml/XmlErrors.h"

namespace quorvane::platform::xml {
namespace {



// Entity declarations (internal or external, general or parameter) are
// how documents pull in other files or blow up by expansion; none of the
// suite's formats needs them, so the first one stops the parse.
void RefuseEntityDeclaration(void* context, const xmlChar* name, int, const xmlChar*, const xmlChar*,
                             xmlChar*) {
  // Without a capture in place the parser is still stopped; only the message is lost.
  if (auto* capture = detail::ErrorCapture::Current(); capture != nullptr) {
    capture->AddError(std::string("entity declarations are not accepted (\"") +
                      (name != nullptr ? reinterpret_cast<const char*>(name) : "") + "\")");
  }
  // Stopping here ends the parse at this declaration, before the entity is stored or used, and the
  // recorded error then fails Parse.
  xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

void RefuseUnparsedEntity(void* context, const xmlChar* name, const xmlChar* publicId,
                          const xmlChar* systemId, const xmlChar*) {
  RefuseEntityDeclaration(context, name, 0, publicId, systemId, nullptr);
}

// An external DTD subset is never read.
void IgnoreExternalSubset(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}

// Returning null for every request means no external entity or DTD is opened.
xmlParserInputPtr ResolveNothing(void*, const xmlChar*, const xmlChar*) { return nullptr; }

// A byte-order mark, or a zero in the first two bytes, marks UTF-16, where byte-wise '&' scanning
// would corrupt the text; for example, '<' in UTF-16LE is the bytes 3C 00.
bool LooksLikeUtf16(std::string_view bytes) {
  if (bytes.size() >= 2) {
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const auto b1 = static_cast<unsigned char>(bytes[1]);
    if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) return true;
    if (b0 == 0 || b1 == 0) return true;
  }
  return false;
}

// Works on bytes, so every byte of a multibyte UTF-8 character (0x80 and up) is accepted as a name
// byte.
bool IsNameByte(unsigned char c, bool first) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80) return true;
  return !first && ((c >= '0' && c <= '9') || c == '-' || c == '.');
}

// Length of a well-formed reference starting at text[i] == '&', or 0.
std::size_t ReferenceLength(std::string_view text, std::size_t i) {
  // Example: for "&#x4A;" at i = 0, j passes '#' and 'x', reads the digits "4A", finds ';' at 5
  // and returns 6; "&#x;" has no digits and returns 0.
  std::size_t j = i + 1;
  if (j < text.size() && text[j] == '#') {
    ++j;
    const bool hex = j < text.size() && text[j] == 'x';
    if (hex) ++j;
    const std::size_t digits = j;
    while (j < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[j])) != 0
                                   : (text[j] >= '0' && text[j] <= '9'))) {
      ++j;
    }
    if (j == digits) return 0;
  } else {
    if (j >= text.size() || !IsNameByte(static_cast<unsigned char>(text[j]), true)) return 0;
    while (j < text.size() && IsNameByte(static_cast<unsigned char>(text[j]), false)) ++j;
  }
  // A reference without its ';' gives 0, so "&amp" at the end of the text is later written as
  // "&amp;amp".
  return (j < text.size() && text[j] == ';') ? j + 1 - i : 0;
}

// Sections whose '&' is literal text already, as their opener and closer.
struct LiteralSection {
  std::string_view open;
  std::string_view close;
};
constexpr LiteralSection kLiteralSections[] = {{"<![CDATA[", "]]>"}, {"<!--", "-->"}, {"<?", "?>"}};

std::string EscapeBareAmpersands(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      bool skipped = false;
      for (const LiteralSection& section : kLiteralSections) {
        if (text.substr(i, section.open.size()) != section.open) continue;
        // An unclosed section runs to the end of the text and is copied unchanged.
        const std::size_t close = text.find(section.close, i + section.open.size());
        const std::size_t end = close == std::string_view::npos ? text.size() : close + section.close.size();
        out.append(text.substr(i, end - i));
        // i lands on the last copied byte; the loop's ++i steps past it.
        i = end - 1;
        skipped = true;
        break;
      }
      if (skipped) continue;
    }
    // Only the literal sections are skipped, so an '&' inside a tag, such as in an attribute
    // value, is checked and escaped too.
    if (text[i] == '&' && ReferenceLength(text, i) == 0) {
      out += "&amp;";
    } else {
      out += text[i];
    }
  }
  return out;
}

int AppendToString(void* context, const char* buffer, int length) {
  // Returning the full length tells libxml2 that every byte was taken.
  static_cast<std::string*>(context)->append(buffer, static_cast<std::size_t>(length));
  return length;
}

// libxml2 takes the indentation unit from a per-thread setting when a save
// context is created.
class IndentScope {
 public:
  // Keeps a pointer into `unit`, so that string must outlive the scope; Serialize opens the scope
  // only around xmlSaveToIO.
  explicit IndentScope(const std::string& unit)
      : previousString_(xmlTreeIndentString), previousIndent_(xmlIndentTreeOutput) {
    xmlTreeIndentString = unit.c_str();
    xmlIndentTreeOutput = 1;
  }
  ~IndentScope() {
    xmlTreeIndentString = previousString_;
    xmlIndentTreeOutput = previousIndent_;
  }
  IndentScope(const IndentScope&) = delete;
  IndentScope& operator=(const IndentScope&) = delete;

 private:
  const char* previousString_;
  int previousIndent_;
};

}  // namespace

Document::Document() {
  detail::EnsureInitialised();
  // The new document has no root, so Root() returns a null Node until CreateRoot.
  doc_ = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
}

Document::~Document() {
  if (doc_ != nullptr) xmlFreeDoc(doc_);
}

Document::Document(Document&& other) noexcept : doc_(std::exchange(other.doc_, nullptr)) {}

Document& Document::operator=(Document&& other) noexcept {
  if (this != &other) {
    if (doc_ != nullptr) xmlFreeDoc(doc_);
    doc_ = std::exchange(other.doc_, nullptr);
  }
  return *this;
}

Document Document::Adopt(_xmlDoc* doc) { return Document(doc); }

Result<Document> Document::Parse(std::string_view bytes, const ParseOptions& options, const std::string& url) {
  detail::EnsureInitialised();
  const std::string where = url.empty() ? std::string() : url + ": ";
  // The INT_MAX bound is needed because xmlCtxtReadMemory takes an int length.
  if (bytes.size() > options.maxBytes || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    return MakeError(where + "document is larger than " + std::to_string(options.maxBytes) + " bytes");
  }
  std::string repaired;
  // UTF-16 input is passed on unrepaired, since the escaping works byte by byte on ASCII.
  if (options.recoverBareAmpersand && !LooksLikeUtf16(bytes)) {
    repaired = EscapeBareAmpersands(bytes);
    // bytes now views `repaired`, which lives until Parse returns.
    bytes = repaired;
  }

  detail::ErrorCapture capture;
  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(xmlNewParserCtxt(), xmlFreeParserCtxt);
  if (context == nullptr || context->sax == nullptr) return MakeError(where + "out of memory");
  context->sax->entityDecl = RefuseEntityDeclaration;
  context->sax->unparsedEntityDecl = RefuseUnparsedEntity;
  context->sax->externalSubset = IgnoreExternalSubset;
  context->sax->resolveEntity = ResolveNothing;

  int flags = XML_PARSE_NONET;
  if (options.mergeCdata) flags |= XML_PARSE_NOCDATA;
  xmlDoc* doc = xmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()),
                                  url.empty() ? nullptr : url.c_str(), nullptr, flags);
  // A parse with any error counts as failed even when libxml2 returned a tree; that tree is freed
  // here.
  const bool failed = doc == nullptr || context->wellFormed == 0 || capture.HasError();
  if (failed) {
    if (doc != nullptr) xmlFreeDoc(doc);
    return MakeError(where + capture.Message("document is not well-formed"));
  }
  Document document(doc);
  if (document.Root().IsNull()) return MakeError(where + "document has no root element");
  return document;
}

Result<Document> Document::ParseFile(const std::string& path, const ParseOptions& options) {
  Result<std::string> bytes = files::ReadRegularFile(path, options.maxBytes);
  if (!bytes) return bytes.error();
  return Parse(*bytes, options, path);
}

Node Document::Root() const {
  return doc_ == nullptr ? Node() : Node(xmlDocGetRootElement(doc_));
}

Node Document::CreateRoot(std::string_view name) {
  const std::string key(name);
  // An empty or invalid name gives a null Node and leaves the document unchanged.
  if (doc_ == nullptr || key.empty() || xmlValidateName(reinterpret_cast<const xmlChar*>(key.c_str()), 0) != 0) {
    return Node();
  }
  xmlNode* root = xmlNewDocNode(doc_, nullptr, reinterpret_cast<const xmlChar*>(key.c_str()), nullptr);
  if (root == nullptr) return Node();
  // xmlDocSetRootElement returns the replaced root, which is freed here, so Node objects taken
  // from it must not be used afterwards.
  if (xmlNode* old = xmlDocSetRootElement(doc_, root); old != nullptr) xmlFreeNode(old);
  return Node(root);
}

Result<std::string> Document::Serialize(const SaveFormat& format) const {
  if (doc_ == nullptr) return MakeError("no document");
  detail::ErrorCapture capture;
  int options = 0;
  if (format.indent) options |= XML_SAVE_FORMAT;
  if (!format.declaration) options |= XML_SAVE_NO_DECL;
  if (!format.selfCloseEmpty) options |= XML_SAVE_NO_EMPTY;

  std::string out;
  xmlSaveCtxtPtr save = nullptr;
  {
    IndentScope indent(format.indentUnit);
    // An empty encoding passes null, which lets libxml2 use its default encoding.
    save = xmlSaveToIO(AppendToString, nullptr, &out, format.encoding.empty() ? nullptr : format.encoding.c_str(),
                       options);
  }
  if (save == nullptr) return MakeError(capture.Message("cannot save with encoding \"" + format.encoding + "\""));
  xmlSaveDoc(save, doc_);
  // xmlSaveClose flushes the remaining output into `out` and returns -1 on error.
  const int written = xmlSaveClose(save);
  if (written < 0 || capture.HasError()) return MakeError(capture.Message("cannot serialise the document"));
  return out;
}

Status Document::SaveToFile(const std::string& path, const SaveFormat& format) const {
  Result<std::string> bytes = Serialize(format);
  if (!bytes) return bytes.error();
  return files::WriteFileDurably(path, *bytes);
}

}  // namespace quorvane::platform::xml
