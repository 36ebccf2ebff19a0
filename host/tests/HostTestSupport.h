// Helpers for the host's tests: temporary folders, fixture files, and a
// session on a fixture page at zoom 1, so that client points are image pixels.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kelhost/Document.h"
#include "kelhost/Session.h"

namespace hosttest {

namespace fs = std::filesystem;

inline std::string Data(const std::string& name) { return std::string(KELHOST_TEST_DATA) + "/" + name; }

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A fresh folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        static int n = 0;
        path_ = fs::temp_directory_path() /
                ("kelhost-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(path_)) out.push_back(e.path().filename().string());
        return out;
    }

private:
    fs::path path_;
};

inline std::unique_ptr<kelhost::Document> LoadDoc(const std::string& path) {
    auto doc = std::make_unique<kelhost::Document>();
    std::string error;
    EXPECT_TRUE(doc->LoadXml(path, error)) << error;
    return doc;
}

// A session on a fixture page with a white image of the page's size, the
// client area the size of the page, zoom 1.
inline std::unique_ptr<kelhost::Session> OpenSession(const std::string& xml, const std::string& target) {
    auto s = std::make_unique<kelhost::Session>();
    auto doc = LoadDoc(xml);
    const int w = doc->PageWidth(), h = doc->PageHeight();
    s->SetClientSize(w, h);
    s->Adopt(std::move(doc), kelhost::BlankImage(w, h), target);
    s->SetZoom(1.0);
    s->saveOptions.lastChange = "2030-01-01T00:00:00";
    return s;
}

inline void Click(kelhost::Session& s, int x, int y, bool shift = false) {
    s.Press(x, y, shift, false);
    s.Release(x, y, shift, false);
}

inline void Drag(kelhost::Session& s, int x0, int y0, int x1, int y1, bool shift = false) {
    s.Press(x0, y0, shift, false);
    s.Move((x0 + x1) / 2, (y0 + y1) / 2, shift, false);
    s.Move(x1, y1, shift, false);
    s.Release(x1, y1, shift, false);
}

// The list as (id, x, y, cx, cy); new regions have an empty id until saved.
struct Row {
    std::string id;
    int x, y, cx, cy;
    bool operator==(const Row& o) const {
        return id == o.id && x == o.x && y == o.y && cx == o.cx && cy == o.cy;
    }
};
inline std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{" << r.id << " " << r.x << "," << r.y << " " << r.cx << "x" << r.cy << "}";
}
inline std::vector<Row> Rows(const kelhost::Document& d) {
    std::vector<Row> out;
    for (_APL_REGN* r : d.Regions()) out.push_back(Row{d.RegionId(*r), r->x, r->y, r->cx, r->cy});
    return out;
}
inline std::vector<std::string> Ids(const kelhost::Document& d) {
    std::vector<std::string> out;
    for (const Row& r : Rows(d)) out.push_back(r.id);
    return out;
}

// Element lookups in a written file.
inline pugi::xml_node ById(const pugi::xml_document& doc, const std::string& id) {
    return doc.find_node([&](const pugi::xml_node& n) { return id == n.attribute("id").value(); });
}
inline std::string PointsOf(const pugi::xml_document& doc, const std::string& id) {
    for (pugi::xml_node c : ById(doc, id).children()) {
        std::string name = c.name();
        if (name.size() >= 6 && name.compare(name.size() - 6, 6, "Coords") == 0)
            return c.attribute("points").value();
    }
    return std::string();
}
// The regionRef values of the RegionRefIndexed elements of the reading order,
// in document order.
inline std::vector<std::string> ReadingOrderRefs(const pugi::xml_document& doc) {
    std::vector<std::string> out;
    pugi::xml_node ro = doc.find_node([](const pugi::xml_node& n) {
        std::string name = n.name();
        return name.size() >= 12 && name.compare(name.size() - 12, 12, "ReadingOrder") == 0;
    });
    for (const pugi::xpath_node& n : ro.select_nodes(".//*[@regionRef]"))
        out.push_back(n.node().attribute("regionRef").value());
    return out;
}

// Lines of a that are not in b, in order (a crude line diff).
inline std::vector<std::string> LinesOnlyIn(const std::string& a, const std::string& b) {
    auto split = [](const std::string& t) {
        std::vector<std::string> v;
        std::istringstream in(t);
        std::string l;
        while (std::getline(in, l)) v.push_back(l);
        return v;
    };
    std::vector<std::string> la = split(a), lb = split(b), out;
    std::multiset<std::string> pool(lb.begin(), lb.end());
    for (const std::string& l : la) {
        auto it = pool.find(l);
        if (it != pool.end()) {
            pool.erase(it);
        } else {
            out.push_back(l);
        }
    }
    return out;
}

}  // namespace hosttest
