// XML editing helpers that keep the bytes of everything untouched, and the
// safe file writer.
#include "kelhost/XmlText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelhost {

namespace {

// True for a text node of nothing but spaces, tabs and line breaks, and for one with an empty
// value. A null node has another type and gives false, so callers can pass a missing sibling.
bool IsBlank(const pugi::xml_node& n) {
    if (n.type() != pugi::node_pcdata) return false;
    for (const char* p = n.value(); *p != '\0'; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
    return true;
}

std::string BlankBefore(const pugi::xml_node& n) {
    pugi::xml_node prev = n.previous_sibling();
    return IsBlank(prev) ? std::string(prev.value()) : std::string();
}

// The line break the document uses, found in its first blank text.
std::string NewlineOf(const pugi::xml_node& any) {
    pugi::xml_node root = any.root();
    // The first blank text that holds a line break decides; blanks with spaces alone are passed
    // over. "\r\n" is tested first because it contains "\n".
    for (const pugi::xml_node& e : AllElements(root)) {
        for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
            if (!IsBlank(c)) continue;
            const std::string v = c.value();
            if (v.find("\r\n") != std::string::npos) return "\r\n";
            if (v.find('\n') != std::string::npos) return "\n";
        }
    }
    return "\n";
}

// One level of indentation as the document writes it, "" for a compact file.
std::string IndentUnit(const pugi::xml_node& any) {
    pugi::xml_node root = any.root().first_child();
    while (root && root.type() != pugi::node_element) root = root.next_sibling();
    // The blank before the root's first child element shows one level: "\n  " gives two spaces. If
    // it has no line break the document counts as compact. A root without child elements gets the
    // default of two spaces.
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const std::string before = BlankBefore(c);
        const std::size_t nl = before.find_last_of('\n');
        if (nl == std::string::npos) return std::string();
        return before.substr(nl + 1);
    }
    return "  ";
}

// The root element has no blank text before it to copy, so its indentation is a bare line break.
std::string OwnIndent(const pugi::xml_node& n) {
    if (n.parent().type() == pugi::node_document) return NewlineOf(n);
    return BlankBefore(n);
}

// The text that goes before a new last child of parent; "" when the
// document is written without indentation.
std::string ChildIndent(const pugi::xml_node& parent) {
    // Copies the blank before the nearest earlier sibling element, searching from the end.
    // Elements without any blank mean a compact parent. With no elements, the parent's own
    // indentation grows by one unit: "\n  " plus "  " gives "\n    ".
    bool hasElement = false;
    for (pugi::xml_node c = parent.last_child(); c; c = c.previous_sibling()) {
        if (c.type() != pugi::node_element) continue;
        hasElement = true;
        const std::string before = BlankBefore(c);
        if (!before.empty()) return before;
    }
    if (hasElement) return std::string();
    const std::string unit = IndentUnit(parent);
    const std::string own = OwnIndent(parent);
    if (unit.empty() || own.empty()) return std::string();
    return own + unit;
}

// Shared by the two append functions, which differ only in how the element is made: before puts it
// ahead of a given node, append puts it at the end.
template <class MakeBefore, class MakeAppend>
pugi::xml_node AppendWith(pugi::xml_node parent, MakeBefore before, MakeAppend append) {
    const std::string indent = ChildIndent(parent);
    if (indent.empty()) return append();
    pugi::xml_node last = parent.last_child();
    // The trailing blank indents the parent's end tag and has to stay last. The new indentation
    // and then the element go in front of it.
    if (IsBlank(last)) {
        parent.insert_child_before(pugi::node_pcdata, last).set_value(indent.c_str());
        return before(last);
    }
    // Has to be read before the next line adds a child. A parent that was empty also gets a blank
    // after the element, so that its end tag stands on a line of its own.
    const bool empty = !parent.first_child();
    parent.append_child(pugi::node_pcdata).set_value(indent.c_str());
    pugi::xml_node e = append();
    if (empty) parent.append_child(pugi::node_pcdata).set_value(OwnIndent(parent).c_str());
    return e;
}

}  // namespace

// Drops the namespace prefix: "pc:Page" gives "Page", and a name without a colon is returned
// whole.
std::string LocalName(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon != nullptr ? std::string(colon + 1) : std::string(name);
}

std::string LocalName(const pugi::xml_node& n) { return LocalName(n.name()); }

// Looks at direct children only and ignores prefixes; a null node means there is no match.
pugi::xml_node ChildByLocal(const pugi::xml_node& parent, const char* local) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && LocalName(c) == local) return c;
    return pugi::xml_node();
}

std::vector<pugi::xml_node> ChildElements(const pugi::xml_node& parent) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) out.push_back(c);
    return out;
}

// Lists the elements below root in document order, without root itself. It walks by links instead
// of recursion, so deep nesting does not use up the call stack.
std::vector<pugi::xml_node> AllElements(const pugi::xml_node& root) {
    std::vector<pugi::xml_node> out;
    pugi::xml_node n = root.first_child();
    while (n) {
        if (n.type() == pugi::node_element) out.push_back(n);
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != root && !n.next_sibling()) n = n.parent();
        // The climb stops at root and does not go on to root's own siblings, so the walk also
        // works for part of a document.
        if (!n || n == root) break;
        n = n.next_sibling();
    }
    return out;
}

pugi::xml_node AppendIndented(pugi::xml_node parent, const std::string& name) {
    return AppendWith(
        parent, [&](pugi::xml_node last) { return parent.insert_child_before(name.c_str(), last); },
        [&] { return parent.append_child(name.c_str()); });
}

pugi::xml_node AppendCopyIndented(pugi::xml_node parent, const pugi::xml_node& proto) {
    return AppendWith(
        parent, [&](pugi::xml_node last) { return parent.insert_copy_before(proto, last); },
        [&] { return parent.append_copy(proto); });
}

// The blank already before sibling now serves the new element, and a copy of it goes between the
// two. Without a sibling the element is appended.
pugi::xml_node InsertIndentedBefore(pugi::xml_node parent, pugi::xml_node sibling,
                                    const std::string& name) {
    if (!sibling) return AppendIndented(parent, name);
    const std::string indent = BlankBefore(sibling);
    pugi::xml_node e = parent.insert_child_before(name.c_str(), sibling);
    if (!indent.empty())
        parent.insert_child_before(pugi::node_pcdata, sibling).set_value(indent.c_str());
    return e;
}

// Removes the blank before the element as well, or an empty line would remain in its place.
void RemoveIndented(pugi::xml_node n) {
    pugi::xml_node parent = n.parent();
    if (!parent) return;
    pugi::xml_node prev = n.previous_sibling();
    if (IsBlank(prev)) parent.remove_child(prev);
    parent.remove_child(n);
}

// Replaces the first text or CDATA child and leaves the other children alone; a text node is added
// only if there is none.
void SetText(pugi::xml_node n, const std::string& text) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            c.set_value(text.c_str());
            return;
        }
    }
    n.append_child(pugi::node_pcdata).set_value(text.c_str());
}

std::string Serialize(const pugi::xml_document& doc, const std::string& newline, bool bom) {
    std::ostringstream out;
    if (bom) out << "\xEF\xBB\xBF";
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        // Raw format adds no layout of its own, so the blank text nodes inside an element come out
        // as they are. Between top-level nodes the given line break is written instead.
        n.print(out, "", pugi::format_raw, pugi::encoding_utf8);
        out << newline;
    }
    return out.str();
}

int LineOfOffset(const std::string& text, std::ptrdiff_t offset) {
    if (offset < 0) return 0;
    const std::size_t end = std::min(text.size(), static_cast<std::size_t>(offset));
    int line = 1;
    for (std::size_t i = 0; i < end; ++i)
        if (text[i] == '\n') ++line;
    return line;
}

bool ReadFileLimited(const std::string& path, std::size_t maxBytes, std::string& text,
                     std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = path + ": cannot read: " + ec.message();
        return false;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > maxBytes) {
        error = path + ": " + std::to_string(size) + " bytes; files larger than " +
                std::to_string(maxBytes >> 20) + " MiB are refused";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    std::string data(static_cast<std::size_t>(size), '\0');
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    // Catches a file that became shorter after its size was taken. The caller's text is set only
    // after a complete read.
    if (in.gcount() != static_cast<std::streamsize>(data.size())) {
        error = path + ": cannot read the whole file";
        return false;
    }
    text = std::move(data);
    return true;
}

bool WriteFileSafely(const std::string& path, const std::string& text, std::string& error) {
    return WriteFileSafely(path, text.data(), text.size(), error);
}

// Writes a temporary file and renames it over the target, so a reader finds either the whole old
// file or the whole new one.
bool WriteFileSafely(const std::string& path, const void* data, std::size_t size,
                     std::string& error) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    // The temporary file lies in the target's directory because rename works only within one file
    // system.
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string tmp = (dir / ("." + target.filename().string() + ".kel-XXXXXX")).string();
    // mkstemp replaces the X characters in tmp itself, so tmp holds the real name for the rename
    // and unlink below.
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // The new file gets the old one's permissions, or the usual ones.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        // The mask can be read only by setting it, so it is set to 0 and put back at once. A mask
        // of 022 gives 0666 & ~022 = 0644; mkstemp alone would leave the file to its owner.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    const char* p = static_cast<const char*>(data);
    std::size_t left = size;
    int failure = 0;
    while (left > 0) {
        // A write may take fewer bytes than asked, so the loop goes on from where it stopped; an
        // interrupted call is repeated.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            failure = errno;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The data must be on disk before the rename, or a crash could leave the name pointing at an
    // incomplete file. Close runs even after a failure, and the first error is the one reported.
    if (failure == 0 && ::fsync(fd) != 0) failure = errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) failure = errno;
    if (failure != 0) {
        ::unlink(tmp.c_str());
        error = "cannot write " + path + ": " + std::strerror(failure) +
                " (the old file is unchanged)";
        return false;
    }
    // Syncing the directory makes the rename itself last through a crash. The new file is already
    // in place, so a failure here is not reported.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace kelhost
