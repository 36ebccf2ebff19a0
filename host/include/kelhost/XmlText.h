// Small helpers for editing and writing XML with pugixml so that everything
// not touched keeps its bytes: element names by local name, children inserted
// with the indentation of their siblings, nodes removed with theirs, and the
// raw writer.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace kelhost {

// How documents are parsed: whitespace, comments, declarations and line ends
// exactly as in the file.
constexpr unsigned kParseFlags = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata |
                                 pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi |
                                 pugi::parse_doctype;

// The name without its namespace prefix.
std::string LocalName(const pugi::xml_node& n);
std::string LocalName(const char* name);
// The first child element with that local name.
pugi::xml_node ChildByLocal(const pugi::xml_node& parent, const char* local);
// Element children in document order.
std::vector<pugi::xml_node> ChildElements(const pugi::xml_node& parent);
// Every element of the document in document order (iterative, any depth).
std::vector<pugi::xml_node> AllElements(const pugi::xml_node& root);

// Appends an element at the end of parent, indented like its siblings.
pugi::xml_node AppendIndented(pugi::xml_node parent, const std::string& name);
// Inserts an element before a sibling, indented like it.
pugi::xml_node InsertIndentedBefore(pugi::xml_node parent, pugi::xml_node sibling,
                                    const std::string& name);
// Appends a copy of an element (possibly from another document), indented.
pugi::xml_node AppendCopyIndented(pugi::xml_node parent, const pugi::xml_node& proto);
// Removes an element with the whitespace that introduced it.
void RemoveIndented(pugi::xml_node n);
// Sets the text of an element (its first text child, or a new one).
void SetText(pugi::xml_node n, const std::string& text);

// The document as raw text: every document-level node followed by newline,
// optionally after a UTF-8 byte-order mark.
std::string Serialize(const pugi::xml_document& doc, const std::string& newline = "\n",
                      bool bom = false);

// The 1-based line of a byte offset in text.
int LineOfOffset(const std::string& text, std::ptrdiff_t offset);

// Writes text to path through a temporary file beside it, renamed over it.
bool WriteFileSafely(const std::string& path, const std::string& text, std::string& error);
bool WriteFileSafely(const std::string& path, const void* data, std::size_t size,
                     std::string& error);
// Reads a whole file of at most maxBytes.
bool ReadFileLimited(const std::string& path, std::size_t maxBytes, std::string& text,
                     std::string& error);

}  // namespace kelhost
