// The benchmark program: our painting, gestures and hit tests on deterministic
// scenes, the peers (pixman, cairo) and plain reference loops on the same
// surfaces and rectangles, memset as the memory limit, and the allocation
// counts. Before any timing it checks that ours and the peers' drawings cover
// the same pixels and aborts on a mismatch. After the run it prints the ratio
// tables.
//
// Own options (the rest are Google Benchmark's):
//   --kel-groups=Frames,Grid,Marks,Band,Highlight,Resize,HitTest,Memset
//                      only these groups (checks and benchmarks); default all
//   --kel-checks-only  run the pixel and allocation checks, time nothing
//   --kel-skip-checks  time without the checks (for profiling one benchmark;
//                      figures are reported from runs with the checks)
//   --kel-summary=FILE also write the summary tables to FILE
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BenchAlloc.h"
#include "BenchPeers.h"
#include "BenchScene.h"

using namespace bench;

namespace {

// The scenes and hit points derive their seeds from this value, so each run times the same
// drawings. Changing it makes new figures incomparable with old ones.
constexpr std::uint32_t kSeed = 20261222;
// Every band and resize path has exactly this many points: RunGesture sizes its time array by it
// and StepTimes divides by it.
constexpr int kMoves = 100;
constexpr int kHitPoints = 10000;
// In µs, like the table figures: this is the 8.3 ms limit named in the text above the numbering
// table.
constexpr double kFrameBudgetUs = 8333.0;
// Also in µs; PrintTimings applies it to gestures on 10,000 regions or more.
constexpr double kStepBudgetUs = 100.0;

using Clock = std::chrono::steady_clock;
// Works on steady_clock, so an adjustment of the system time cannot distort a measured span.
double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Flushes stdout first so that the check lines already printed appear before the message. The
// abort also gives the process a failing exit status.
[[noreturn]] void Fatal(const std::string& what) {
    std::fflush(stdout);
    std::fprintf(stderr, "\nFATAL: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// ---- options -------------------------------------------------------------------

std::set<std::string> g_groups;  // empty: all
bool g_checksOnly = false;
bool g_skipChecks = false;
std::string g_summaryFile;
std::string g_commandLine;

// Names are compared exactly, including case. Both the scene builders and RegisterMemset ask here,
// so an unwanted group costs neither memory nor time.
bool Wanted(const std::string& group) { return g_groups.empty() || g_groups.count(group) != 0; }

// Takes the program's own options out of argv in place. It has to run before
// benchmark::Initialize, because ReportUnrecognizedArguments would reject what is left of them.
// With "prog --kel-checks-only --benchmark_filter=X", argc drops from 3 to 2.
void TakeOwnOptions(int& argc, char** argv) {
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--kel-groups=", 0) == 0) {
            // 13 is the length of "--kel-groups=", and 14 below that of "--kel-summary=". Empty
            // items, as in "Grid,,Band", are skipped.
            std::stringstream list(a.substr(13));
            for (std::string g; std::getline(list, g, ',');)
                if (!g.empty()) g_groups.insert(g);
        } else if (a == "--kel-checks-only") {
            g_checksOnly = true;
        } else if (a == "--kel-skip-checks") {
            g_skipChecks = true;
        } else if (a.rfind("--kel-summary=", 0) == 0) {
            g_summaryFile = a.substr(14);
        } else {
            // out never runs ahead of i, so no argument is overwritten before it has been read.
            argv[out++] = argv[i];
        }
    }
    argc = out;
}

// ---- results ---------------------------------------------------------------------

struct Result {
    double seconds = 0;  // per iteration
    std::map<std::string, double> counters;
};
// Filled by TableReporter and read by the summary, under names without the library's suffixes.
std::map<std::string, Result> g_results;

// Cuts off what Google Benchmark appends for its settings: "Band/page500/4K/kel/manual_time"
// becomes "Band/page500/4K/kel", the name the summary looks up.
std::string BaseName(std::string name) {
    for (const char* cut : {"/manual_time", "/real_time", "/min_time", "/iterations"}) {
        const auto p = name.find(cut);
        if (p != std::string::npos) name.erase(p);
    }
    return name;
}

// Keeps each benchmark's time per iteration and its counters; with
// --benchmark_repetitions the median of the repetitions wins.
class TableReporter : public benchmark::ConsoleReporter {
public:
    // Without a median, a later repetition of the same name replaces the earlier one. Once a
    // median is stored, plain runs of that name are skipped so that they cannot overwrite it.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // Leaves out failed runs, and those without iterations, which would divide by zero
            // below.
            if (r.error_occurred || r.iterations == 0) continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            // Other aggregates, such as mean and standard deviation, are ignored.
            if (r.run_type != Run::RT_Iteration && !median) continue;
            std::string name = r.benchmark_name();
            // The library adds "_median" at the very end, after the settings, so it has to go
            // before BaseName cuts the rest.
            if (median) name.erase(name.size() - std::string("_median").size());
            name = BaseName(name);
            if (median) {
                m_medians.insert(name);
            } else if (m_medians.count(name)) {
                continue;
            }
            Result res;
            // For benchmarks with manual time this is the time given to SetIterationTime, not the
            // time the loop took.
            res.seconds = r.real_accumulated_time / static_cast<double>(r.iterations);
            for (const auto& [k, c] : r.counters) res.counters[k] = c.value;
            g_results[name] = res;
        }
        // The base class still prints its usual console table.
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::set<std::string> m_medians;
};

// Returns null for a benchmark that did not run, for example one left out by a filter.
const Result* Find(const std::string& name) {
    auto it = g_results.find(name);
    return it == g_results.end() ? nullptr : &it->second;
}
// A missing result becomes NAN rather than 0. It passes through the ratios, prints as "-" and is
// not marked as a miss.
double Us(const std::string& name) {
    const Result* r = Find(name);
    return r ? r->seconds * 1e6 : NAN;
}
double Counter(const std::string& name, const std::string& counter) {
    const Result* r = Find(name);
    if (r == nullptr) return NAN;
    auto it = r->counters.find(counter);
    return it == r->counters.end() ? NAN : it->second;
}

// The library keeps the lambda and calls it later, from RunSpecifiedBenchmarks. Whatever fn points
// to, such as a DrawCase, must therefore stay alive until then. With manual set, the function has
// to call SetIterationTime in each iteration.
void Register(const std::string& name, std::function<void(benchmark::State&)> fn, bool manual = false) {
    auto* b = benchmark::RegisterBenchmark(name.c_str(), [fn](benchmark::State& st) { fn(st); });
    b->Unit(benchmark::kMicrosecond);
    if (manual) b->UseManualTime();
}

// ---- shared peer surfaces, one pair per size ----------------------------------------

struct PeerSurfaces {
    explicit PeerSurfaces(const SurfaceSize& s)
        : pixmanSurface(s.width, s.height), cairoSurface(s.width, s.height),
          pixman(pixmanSurface), cairo(cairoSurface) {}
    // Members are built in the order of declaration, and the peers are constructed on these
    // surfaces, so the surfaces must stay in front of them.
    KelSurface pixmanSurface;
    KelSurface cairoSurface;
    PixmanPeer pixman;
    CairoPeer cairo;
};
std::map<std::string, std::unique_ptr<PeerSurfaces>> g_peers;

// Creates the pair at its first use and keeps it for later checks and benchmarks of that size. The
// map holds pointers, so a returned reference stays valid when other sizes are added.
PeerSurfaces& PeersFor(const SurfaceSize& s) {
    auto& p = g_peers[s.name];
    if (!p) p = std::make_unique<PeerSurfaces>(s);
    return *p;
}

// ---- scenes ------------------------------------------------------------------------

// A drawing scene with peers: page frames, a table grid or selection marks.
struct DrawCase {
    std::string group;  // Frames, Grid, Marks
    std::string name;   // page500, cells3000, sel50, ...
    // Points into kSurfaces; RunAllocationChecks compares this address to pick one size.
    const SurfaceSize* size = nullptr;
    std::unique_ptr<Scene> scene;
    BoxDrawing boxes;                   // what the peers fill
    std::vector<ColourFrames> frames;   // what cairo strokes (frames only)
    std::vector<Box> touchedBoxes;      // what the drawing touches
    // Basis of the memory bound: these bytes divided by the memset bandwidth give the time the
    // efficiency is measured against.
    std::uint64_t touchedBytes = 0;
    std::uint64_t numberingTouchedBytes = 0;  // frames and position labels
    double labelPixelRatio = 0;               // (frame + label pixels) / frame pixels
    std::vector<Box> labelBoxes;
    // Makes the pixel check compare coverage instead of exact colours. Where frames of different
    // colours cross, the drawing order decides the pixel, and the peers draw grouped by colour.
    bool overlapping = false;
    bool numbering = false;             // has a numbering-display benchmark

    // Builds names such as "Frames/page500/4K/kel". Registration and summary both go through here,
    // so a change keeps them in step; the who part has to be spelled alike in both places.
    std::string Key(const std::string& who) const { return group + "/" + name + "/" + size->name + "/" + who; }
};
std::vector<std::unique_ptr<DrawCase>> g_draw;

const int kPageCounts[] = {10, 100, 500, 2000, 10000};
const int kGridCells[][2] = {{50, 60}, {50, 100}};  // rows x cols: 3000 and 5000 cells
// The marks scenes pick from a page of 100 regions, so a count must not exceed 100.
const int kMarkCounts[] = {1, 50, 100};

// Builds the scenes for each surface size, then works out touched bytes and ratios in a second
// pass, when all boxes are known. The options must have been read before, since Wanted decides
// what is built.
void BuildDrawCases() {
    for (const SurfaceSize& s : kSurfaces) {
        if (Wanted("Frames")) {
            // Derives everything from one list of specs: the scene for our drawing, boxes and
            // frames for the peers, and the label boxes. That is what makes the pixel comparison
            // meaningful.
            auto add = [&](const std::string& name, std::vector<RegionSpec> specs, bool overlapping) {
                auto c = std::make_unique<DrawCase>();
                c->group = "Frames";
                c->name = name;
                c->size = &s;
                c->scene = std::make_unique<Scene>(s.width, s.height);
                c->scene->AddRegions(specs);
                c->boxes = OutlinesByColour(specs);
                c->frames = FramesByColour(specs);
                c->touchedBoxes = Flatten(c->boxes);
                c->overlapping = overlapping;
                c->numbering = true;
                // The position label: an opaque box of four character cells
                // inside the frame's top-left corner.
                TEXTMETRIC tm{};
                c->scene->Dc().GetTextMetrics(&tm);
                for (const RegionSpec& r : specs) {
                    const Frame f = FrameOf(r);
                    // With an average character width of 8 and a height of 16, the label is 31 by
                    // 15 pixels and starts one pixel inside the frame.
                    c->labelBoxes.push_back({f.l + 1, f.t + 1, 4 * tm.tmAveCharWidth - 1, tm.tmHeight - 1});
                }
                g_draw.push_back(std::move(c));
            };
            for (int n : kPageCounts)
                add("page" + std::to_string(n), MakePage(n, s.width, s.height, kSeed + n), false);
            add("overlap2000", MakeOverlap(2000, s.width, s.height, kSeed), true);
        }
        if (Wanted("Grid")) {
            for (const auto& rc : kGridCells) {
                auto c = std::make_unique<DrawCase>();
                c->group = "Grid";
                // The name is the product of rows and columns: 50 x 60 gives "cells3000".
                c->name = "cells" + std::to_string(rc[0] * rc[1]);
                c->size = &s;
                c->scene = std::make_unique<Scene>(s.width, s.height);
                _APL_REGN* t = c->scene->AddTable(MakeTableRegion(s.width, s.height), rc[0], rc[1]);
                c->boxes = TableBoxes(*t, kClassColours[3]);
                c->touchedBoxes = Flatten(c->boxes);
                g_draw.push_back(std::move(c));
            }
        }
        if (Wanted("Marks")) {
            // Same count and seed as the page100 frames scene, so the marks sit on regions of that
            // same page.
            const auto page = MakePage(100, s.width, s.height, kSeed + 100);
            for (int k : kMarkCounts) {
                std::vector<RegionSpec> selected;
                // Spreads the choice evenly over the page: 50 marks take regions 0, 2, 4 up to 98,
                // and a single mark takes region 0.
                for (int i = 0; i < k; ++i) selected.push_back(page[static_cast<std::size_t>(i * 100 / k)]);
                auto c = std::make_unique<DrawCase>();
                c->group = "Marks";
                c->name = "sel" + std::to_string(k);
                c->size = &s;
                c->scene = std::make_unique<Scene>(s.width, s.height);
                c->scene->AddRegions(selected);
                c->scene->SetSelectAll(1);
                // Two box lists: boxes is what the peers fill, while touchedBoxes follows the
                // marks as our code draws them and feeds the byte count.
                c->boxes = MarkBoxes(selected);
                c->touchedBoxes = MarkBoxesAsDrawn(selected);
                g_draw.push_back(std::move(c));
            }
        }
    }
    for (auto& c : g_draw) {
        c->touchedBytes = TouchedBytes(c->scene->Surface(), c->touchedBoxes);
        if (!c->numbering) continue;
        std::vector<Box> both = c->touchedBoxes;
        both.insert(both.end(), c->labelBoxes.begin(), c->labelBoxes.end());
        c->numberingTouchedBytes = TouchedBytes(c->scene->Surface(), both);
        // Pixels are summed box by box, so one shared by two boxes counts twice. Frames of 400
        // pixels with labels of 465 give (400 + 465) / 400 = 2.16.
        double frame = 0, label = 0;
        for (const Box& b : c->touchedBoxes) frame += double(b.w) * b.h;
        for (const Box& b : c->labelBoxes) label += double(b.w) * b.h;
        c->labelPixelRatio = (frame + label) / frame;
    }
}

// A gesture scene: a page, the band or resize path, the hit-test points.
struct GestureCase {
    std::string name;  // page500, page10000
    const SurfaceSize* size = nullptr;
    std::unique_ptr<Scene> scene;
    int regions = 0;
    // Points to a record of the scene, so it is valid as long as the scene is.
    _APL_REGN* grabbed = nullptr;  // resize: the selected region, last in the list
    // The geometry before the gesture; the resize runs write it back after each release.
    RegionSpec grabbedSpec;
    CPoint press;
    // The path of the pointer for bands and resizes; for hit tests, the points to be tested.
    std::vector<CPoint> moves;
    // Measured by CheckBand. If the checks are skipped it stays 1 and the reference loop inverts
    // every pixel of the outline, so its figures then differ.
    int bandStep = 1;  // reference loop: every bandStep-th outline pixel
};
std::vector<std::unique_ptr<GestureCase>> g_band, g_resize, g_hit;
const int kGestureCounts[] = {500, 10000};

// With centreLast the order of the regions changes but not the page itself. The scene's last
// record is then the region nearest the centre, and BuildGestureCases relies on that.
std::unique_ptr<GestureCase> NewGesture(const SurfaceSize& s, int n, bool centreLast) {
    auto g = std::make_unique<GestureCase>();
    g->name = "page" + std::to_string(n);
    g->size = &s;
    g->regions = n;
    auto specs = MakePage(n, s.width, s.height, kSeed + n);
    if (centreLast) {
        // The region nearest the centre goes last, so that the press's hit
        // test walks the whole list before it finds it.
        auto dist = [&](const RegionSpec& r) {
            // Compares squared distances from the region's middle to the surface's middle; leaving
            // out the root does not change the order.
            const long dx = r.x + r.cx / 2 - s.width / 2, dy = r.y + r.cy / 2 - s.height / 2;
            return dx * dx + dy * dy;
        };
        auto it = std::min_element(specs.begin(), specs.end(),
                                   [&](const RegionSpec& a, const RegionSpec& b) { return dist(a) < dist(b); });
        // A copy is taken because erase invalidates the iterator.
        const RegionSpec centre = *it;
        specs.erase(it);
        specs.push_back(centre);
    }
    g->scene = std::make_unique<Scene>(s.width, s.height);
    g->scene->AddRegions(specs);
    return g;
}

// Prepares a scene per gesture kind, surface size and region count. Each has its own scene, so
// selections or sizes changed by one gesture do not leak into another.
void BuildGestureCases() {
    for (const SurfaceSize& s : kSurfaces) {
        for (int n : kGestureCounts) {
            if (Wanted("Band")) {
                auto g = NewGesture(s, n, false);
                // The band runs from one fifth to four fifths of each side. On a width of 1000 it
                // starts at 200, the first move is at 206 and the hundredth at 800.
                g->press = CPoint(s.width / 5, s.height / 5);
                for (int k = 1; k <= kMoves; ++k)
                    g->moves.emplace_back(g->press.x + 3 * s.width / 5 * k / kMoves,
                                          g->press.y + 3 * s.height / 5 * k / kMoves);
                g_band.push_back(std::move(g));
            }
            if (Wanted("Resize")) {
                auto g = NewGesture(s, n, true);
                // NewGesture was called with centreLast, so the last record and the last spec
                // describe the same region, the one to be resized.
                g->grabbed = g->scene->Records().back();
                g->grabbedSpec = g->scene->Specs().back();
                // The region has to be selected beforehand, because the press is meant to take
                // hold of a handle and not to start a new selection.
                g->grabbed->select = 1;
                const Frame f = FrameOf(g->grabbedSpec);
                // Four pixels out from the bottom-right corner: the corner
                // handle whatever the region's size.
                g->press = CPoint(f.r + 4, f.b + 4);
                // Each move goes 2 pixels right and 1 down, so 100 moves ask for 200 by 100 pixels
                // more. Near the border the point is held 2 pixels inside the surface, and later
                // moves then repeat it.
                for (int k = 1; k <= kMoves; ++k)
                    g->moves.emplace_back(std::min(g->press.x + 2 * k, s.width - 2),
                                          std::min(g->press.y + k, s.height - 2));
                g_resize.push_back(std::move(g));
            }
            if (Wanted("HitTest")) {
                auto g = NewGesture(s, n, false);
                // A seed that depends on the region count but not on the surface; the points are
                // drawn within the surface, borders included.
                Rng rng(kSeed ^ static_cast<std::uint32_t>(n));
                for (int i = 0; i < kHitPoints; ++i)
                    g->moves.emplace_back(rng.Uniform(0, s.width - 1), rng.Uniform(0, s.height - 1));
                // Every tenth region selected, for the handle test.
                const auto& recs = g->scene->Records();
                for (std::size_t i = 0; i < recs.size(); i += 10) recs[i]->select = 1;
                g_hit.push_back(std::move(g));
            }
        }
    }
}

// The cell highlight: 300 cells (15 x 20) of a 3000-cell table selected.
struct HighlightCase {
    const SurfaceSize* size = nullptr;
    std::unique_ptr<Scene> scene;
    // Copied once from the object's selection, for the reference loop to work on without the
    // object.
    std::vector<RECT> cells;  // view rectangles, right and bottom excluded
};
std::vector<std::unique_ptr<HighlightCase>> g_highlight;

// Selects the cells through the object's own GetCheckCell, with a rectangle between two cell
// centres, and keeps the resulting rectangles for the reference.
void BuildHighlightCases() {
    if (!Wanted("Highlight")) return;
    for (const SurfaceSize& s : kSurfaces) {
        auto h = std::make_unique<HighlightCase>();
        h->size = &s;
        h->scene = std::make_unique<Scene>(s.width, s.height);
        _APL_REGN* t = h->scene->AddTable(MakeTableRegion(s.width, s.height), 50, 60);
        const _TABLE_INFO* info = t->pTable;
        // Cells are stored row by row, so cell (10, 10) of 60 columns has index 610. Their
        // positions are relative to the table, hence the table's x and y are added.
        auto centre = [&](int i, int j) {
            const _CELL_REGN& c = info->pCells[i * info->cols + j];
            return CPoint(t->x + c.x + c.cx / 2, t->y + c.y + c.cy / 2);
        };
        // Rows 10 to 24 are 15 and columns 10 to 29 are 20, which makes the 300 cells.
        const CPoint a = centre(10, 10), b = centre(24, 29);
        CRect rect(a.x, a.y, b.x, b.y);
        CKelLayoutDraw& o = h->scene->Object();
        o.m_CellSelMode = 1;
        o.GetCheckCell(t, rect);
        // The benchmark names and the table heading say 300, so any other selection stops the
        // program.
        if (o.m_SelCellArray.GetSize() != 300)
            Fatal("the highlight scene selected " + std::to_string(o.m_SelCellArray.GetSize()) +
                  " cells, not 300");
        for (int i = 0; i < o.m_SelCellArray.GetSize(); ++i) {
            const auto* info2 = static_cast<const _CELL_INFO*>(o.m_SelCellArray[i]);
            h->cells.push_back({info2->left, info2->top, info2->right, info2->bottom});
        }
        g_highlight.push_back(std::move(h));
    }
}

// ---- checks ------------------------------------------------------------------------

void WhiteAndDraw(DrawCase& c) {
    c.scene->Surface().Fill(RGB(255, 255, 255));
    // Mode 0 is the plain display. Position labels have no counterpart in the peers' drawings and
    // would fail the comparison.
    c.scene->Object().SetLayoutMode(0);
    c.scene->Object().DrawLayout(&c.scene->Dc());
}

// Draws the scene once with our code and then with each peer method on a freshly whitened surface,
// comparing after each.
void CheckDrawCase(DrawCase& c) {
    const std::string what = c.Key("");
    WhiteAndDraw(c);
    const KelSurface& ours = c.scene->Surface();
    // Catches an empty drawing by name before any comparison is made.
    if (PaintedPixels(ours) == 0) Fatal(what + ": DrawLayout painted nothing");
    PeerSurfaces& p = PeersFor(*c.size);
    bool ok = true;

    // One Prepare serves both pixman methods, which differ in how they fill the same boxes.
    p.pixman.Prepare(c.boxes);
    p.pixmanSurface.Fill(RGB(255, 255, 255));
    p.pixman.FillRectangles();
    // The &= does not short-circuit, so all methods are compared before the program stops, not
    // just the first that differs.
    ok &= SamePixels(ours, p.pixmanSurface, c.overlapping, (what + "pixman_rects").c_str());
    p.pixmanSurface.Fill(RGB(255, 255, 255));
    p.pixman.Fill();
    ok &= SamePixels(ours, p.pixmanSurface, c.overlapping, (what + "pixman_fill").c_str());

    p.cairoSurface.Fill(RGB(255, 255, 255));
    p.cairo.FillBoxes(c.boxes);
    ok &= SamePixels(ours, p.cairoSurface, c.overlapping, (what + "cairo_fill").c_str());
    if (!c.frames.empty()) {
        p.cairoSurface.Fill(RGB(255, 255, 255));
        p.cairo.StrokeFrames(c.frames);
        ok &= SamePixels(ours, p.cairoSurface, c.overlapping, (what + "cairo_stroke").c_str());
    }
    if (!ok) Fatal(what + ": our drawing and the peers' cover different pixels");
    std::printf("check %-28s ok  (%zu boxes, %zu pixels%s)\n", what.c_str(), BoxCount(c.boxes),
                PaintedPixels(ours), c.overlapping ? ", coverage" : ", exact");
}

// Holds SelectCell against the plain loop over the saved cell rectangles; the same loop is timed
// later as the reference.
void CheckHighlight(HighlightCase& h) {
    KelSurface& s = h.scene->Surface();
    s.Fill(RGB(255, 255, 255));
    h.scene->Object().SelectCell(&h.scene->Dc());
    KelSurface ref(s.Width(), s.Height());
    for (const RECT& r : h.cells) MaskFill(ref, r, 0xFFFF00);
    const std::string what = std::string("Highlight/cells300/") + h.size->name;
    if (PaintedPixels(s) == 0) Fatal(what + ": SelectCell painted nothing");
    if (!SamePixels(s, ref, false, what.c_str())) Fatal(what + ": the highlight differs from the reference loop");
    std::printf("check %-28s ok  (%zu pixels, exact)\n", what.c_str(), PaintedPixels(s));
}

// Draws one band on a white surface and learns the dot spacing for the
// reference loop; every dot must lie on the band's outline.
void CheckBand(GestureCase& g) {
    KelSurface& s = g.scene->Surface();
    CKelLayoutDraw& o = g.scene->Object();
    s.Fill(RGB(255, 255, 255));
    // A press and a single move to the end point leave just one band outline on the white surface.
    o.LButtonDownLayout(&g.scene->Dc(), MK_LBUTTON, g.press);
    const CPoint end = g.moves.back();
    o.MouseMoveLayout(&g.scene->Dc(), MK_LBUTTON, end);
    // Right and bottom are excluded here, so the last column of the outline is band.right - 1.
    const RECT band{g.press.x, g.press.y, end.x, end.y};
    std::size_t dots = 0, off = 0;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            // The top byte of a pixel is not part of the colour and is masked off.
            if ((s.Row(y)[x] & 0xFFFFFF) == 0xFFFFFF) continue;
            const bool onOutline = x >= band.left && x < band.right && y >= band.top && y < band.bottom &&
                                   (x == band.left || x == band.right - 1 || y == band.top || y == band.bottom - 1);
            if (onOutline) ++dots; else ++off;
        }
    const std::string what = std::string("Band/") + g.name + "/" + g.size->name;
    if (off != 0 || dots == 0)
        Fatal(what + ": the band drew " + std::to_string(dots) + " pixels on its outline and " +
              std::to_string(off) + " off it");
    // The four corners belong to two sides each and are taken off once. A band of 600 by 400 has
    // 1996 outline pixels; with 998 dots on it the spacing is 2. The check above has ruled out
    // zero dots.
    const long perimeter = 2L * ((band.right - band.left) + (band.bottom - band.top)) - 4;
    g.bandStep = std::max(1, static_cast<int>(std::lround(static_cast<double>(perimeter) / dots)));
    // The release selects what the band encloses; then back to idle: no
    // band, nothing selected.
    o.LButtonUpLayout(&g.scene->Dc(), 0, end);
    // An empty selection would mean that the release did none of the work its time is supposed to
    // show.
    long enclosed = 0;
    for (const _APL_REGN* r : g.scene->Records()) enclosed += r->select != 0;
    if (enclosed == 0) Fatal(what + ": the band's release selected nothing");
    g.scene->SetSelectAll(0);
    o.SetDragFlag(0);
    o.SetDragNoRegnFlag(0);
    std::printf("check %-28s ok  (%zu dots on a %ld-pixel outline: reference every %d; %ld regions enclosed)\n",
                what.c_str(), dots, perimeter, g.bandStep, enclosed);
}

// Runs the whole resize once and proves that it does what the benchmark claims: the press takes
// the handle, the release reports one change, and the region has grown.
void CheckResize(GestureCase& g) {
    CKelLayoutDraw& o = g.scene->Object();
    CDC& dc = g.scene->Dc();
    o.DrawLayout(&dc);
    o.LButtonDownLayout(&dc, MK_LBUTTON, g.press);
    const std::string what = std::string("Resize/") + g.name + "/" + g.size->name;
    // Both are tested: the right handle code on another region would time a different gesture.
    if (o.m_HitCode != 7 || o.m_pEditRegn != g.grabbed)
        Fatal(what + ": the press did not grab the bottom-right handle (hit code " + std::to_string(o.m_HitCode) + ")");
    for (const CPoint& p : g.moves) o.MouseMoveLayout(&dc, MK_LBUTTON, p);
    // Counted before the release, so messages sent by earlier steps do not matter; the release
    // itself must add exactly one.
    const long before = g.scene->MessageCount(WM_LAYOUT_CHANGED);
    o.LButtonUpLayout(&dc, 0, g.moves.back());
    if (g.scene->MessageCount(WM_LAYOUT_CHANGED) != before + 1) Fatal(what + ": the release reported no change");
    if (g.grabbed->cx <= g.grabbedSpec.cx) Fatal(what + ": the resize did not widen the region");
    // Puts the region back so that the allocation counts and the benchmark start from the same
    // size. The record stores short values, hence the casts.
    g.grabbed->x = static_cast<short>(g.grabbedSpec.x);
    g.grabbed->y = static_cast<short>(g.grabbedSpec.y);
    g.grabbed->cx = static_cast<short>(g.grabbedSpec.cx);
    g.grabbed->cy = static_cast<short>(g.grabbedSpec.cy);
    std::printf("check %-28s ok  (hit code 7, %d moves, WM_LAYOUT_CHANGED)\n", what.c_str(), kMoves);
}

// ---- allocations -------------------------------------------------------------------

struct AllocRow {
    std::string call;
    std::uint64_t count;
    int allowed;  // -1: no limit set
};
std::vector<AllocRow> g_allocRows;

// The std::function and the call's name are built by the caller before the scope starts, so their
// own allocations are not counted.
void CountAllocations(const std::string& call, int allowed, const std::function<void()>& fn) {
    AllocationScope scope;
    fn();
    const std::uint64_t count = scope.Count();  // before the row's string is copied
    g_allocRows.push_back({call, count, allowed});
}

// Covers one surface size, kSurfaces[1], printed as 4K. A count above its limit is shown as MISS
// in the list and the summary but does not stop the program.
void RunAllocationChecks() {
    for (auto& c : g_draw) {
        if (c->size != &kSurfaces[1]) continue;
        CKelLayoutDraw& o = c->scene->Object();
        CDC& dc = c->scene->Dc();
        o.SetLayoutMode(0);
        o.DrawLayout(&dc);  // first call outside the count
        CountAllocations("DrawLayout " + c->group + "/" + c->name, 0, [&] { o.DrawLayout(&dc); });
        if (c->numbering) {
            // Numbering display may allocate once per call. It gets a first, uncounted call of its
            // own, and mode 0 is restored for whatever uses the scene next.
            o.SetLayoutMode(1);
            o.DrawLayout(&dc);
            CountAllocations("DrawLayout numbering " + c->name, 1, [&] { o.DrawLayout(&dc); });
            o.SetLayoutMode(0);
        }
    }
    for (auto& h : g_highlight) {
        if (h->size != &kSurfaces[1]) continue;
        CountAllocations("SelectCell 300 cells", 0, [&] { h->scene->Object().SelectCell(&h->scene->Dc()); });
    }
    for (auto& g : g_band) {
        if (g->size != &kSurfaces[1] || g->regions != 10000) continue;
        CKelLayoutDraw& o = g->scene->Object();
        CDC& dc = g->scene->Dc();
        // Press, moves and release form one gesture and must run in this order. The 100 moves are
        // counted together, so a limit of 0 means that none of them allocates.
        CountAllocations("band press, page10000", -1, [&] { o.LButtonDownLayout(&dc, MK_LBUTTON, g->press); });
        CountAllocations("band move x100, page10000", 0, [&] {
            for (const CPoint& p : g->moves) o.MouseMoveLayout(&dc, MK_LBUTTON, p);
        });
        CountAllocations("band release, page10000", -1, [&] { o.LButtonUpLayout(&dc, 0, g->moves.back()); });
        // Ends the gesture fully, so the benchmark later finds nothing selected and no band.
        g->scene->SetSelectAll(0);
        o.SetDragFlag(0);
        o.SetDragNoRegnFlag(0);
    }
    for (auto& g : g_resize) {
        if (g->size != &kSurfaces[1] || g->regions != 10000) continue;
        CKelLayoutDraw& o = g->scene->Object();
        CDC& dc = g->scene->Dc();
        CountAllocations("resize press, page10000", -1, [&] { o.LButtonDownLayout(&dc, MK_LBUTTON, g->press); });
        CountAllocations("resize move x100, page10000", 0, [&] {
            for (const CPoint& p : g->moves) o.MouseMoveLayout(&dc, MK_LBUTTON, p);
        });
        CountAllocations("resize release, page10000", -1, [&] { o.LButtonUpLayout(&dc, 0, g->moves.back()); });
        // Undoes the resize, as CheckResize does, so the benchmark starts from the original
        // geometry.
        g->grabbed->x = static_cast<short>(g->grabbedSpec.x);
        g->grabbed->y = static_cast<short>(g->grabbedSpec.y);
        g->grabbed->cx = static_cast<short>(g->grabbedSpec.cx);
        g->grabbed->cy = static_cast<short>(g->grabbedSpec.cy);
    }
    for (auto& g : g_hit) {
        if (g->size != &kSurfaces[1] || g->regions != 10000) continue;
        CKelLayoutDraw& o = g->scene->Object();
        CountAllocations("GetRegnNoFromPoint x10000", -1, [&] {
            // DoNotOptimize keeps the compiler from dropping calls whose results are not used.
            for (const CPoint& p : g->moves) benchmark::DoNotOptimize(o.GetRegnNoFromPoint(p));
        });
        CountAllocations("CheckNearLayoutPoint x10000", -1, [&] {
            for (const CPoint& p : g->moves) benchmark::DoNotOptimize(o.CheckNearLayoutPoint(p));
        });
    }
    std::printf("\nallocations (4K):\n");
    for (const AllocRow& r : g_allocRows)
        std::printf("  %-40s %6llu  %s\n", r.call.c_str(), static_cast<unsigned long long>(r.count),
                    r.allowed < 0 ? "" : (r.count <= static_cast<std::uint64_t>(r.allowed) ? "ok" : "MISS"));
}

// ---- benchmarks ----------------------------------------------------------------------

void RegisterDrawCase(DrawCase* c) {
    // The surface is not cleared between iterations, so the time is that of the drawing alone.
    // ClobberMemory makes the compiler treat the written pixels as used.
    Register(c->Key("kel"), [c](benchmark::State& st) {
        CKelLayoutDraw& o = c->scene->Object();
        CDC& dc = c->scene->Dc();
        o.SetLayoutMode(0);
        for (auto _ : st) {
            o.DrawLayout(&dc);
            benchmark::ClobberMemory();
        }
        st.counters["touched_MB"] = c->touchedBytes / 1e6;
    });
    if (c->numbering) {
        Register(c->Key("kel_numbering"), [c](benchmark::State& st) {
            CKelLayoutDraw& o = c->scene->Object();
            CDC& dc = c->scene->Dc();
            // The mode is set outside the timed loop and put back after it, because the plain
            // benchmark shares this scene.
            o.SetLayoutMode(1);
            for (auto _ : st) {
                o.DrawLayout(&dc);
                benchmark::ClobberMemory();
            }
            o.SetLayoutMode(0);
        });
    }
    Register(c->Key("pixman_fill"), [c](benchmark::State& st) {
        PeerSurfaces& p = PeersFor(*c->size);
        // Done before the loop, so the time covers the filling and not the conversion of the
        // boxes.
        p.pixman.Prepare(c->boxes);
        for (auto _ : st) {
            p.pixman.Fill();
            benchmark::ClobberMemory();
        }
    });
    Register(c->Key("pixman_rects"), [c](benchmark::State& st) {
        PeerSurfaces& p = PeersFor(*c->size);
        p.pixman.Prepare(c->boxes);
        for (auto _ : st) {
            p.pixman.FillRectangles();
            benchmark::ClobberMemory();
        }
    });
    Register(c->Key("cairo_fill"), [c](benchmark::State& st) {
        PeerSurfaces& p = PeersFor(*c->size);
        for (auto _ : st) {
            // Takes the boxes on each call; unlike pixman there is no separate preparation outside
            // the loop.
            p.cairo.FillBoxes(c->boxes);
            benchmark::ClobberMemory();
        }
    });
    // Grids and marks have no frame list, so cairo can only fill there, and the summary asks for
    // this result under the same condition.
    if (!c->frames.empty()) {
        Register(c->Key("cairo_stroke"), [c](benchmark::State& st) {
            PeerSurfaces& p = PeersFor(*c->size);
            for (auto _ : st) {
                p.cairo.StrokeFrames(c->frames);
                benchmark::ClobberMemory();
            }
        });
    }
}

// One gesture per iteration, each step timed on its own. A step's worst case
// is given as the 99th percentile and the maximum over all gestures run (the
// maximum includes whatever the machine did meanwhile).
struct StepTimes {
    // Sums for the means and single values for the quantiles, all in seconds; Report turns them
    // into µs.
    double press = 0, moves = 0, release = 0;
    std::vector<double> presses, releases, steps;
    long gestures = 0;

    // Takes a copy because it sorts. It picks an existing value and does not interpolate: of 1000
    // values, 0.99 takes index 989 (0.99 * 999 = 989.01, cut off), and 1.0 takes the last, the
    // maximum.
    static double Quantile(std::vector<double> v, double q) {
        if (v.empty()) return NAN;
        std::sort(v.begin(), v.end());
        return v[static_cast<std::size_t>(q * double(v.size() - 1))];
    }
    void Report(benchmark::State& st) const {
        // Without a gesture the means would divide by zero.
        if (gestures == 0) return;
        st.counters["press_us"] = press / gestures * 1e6;
        st.counters["press_p99_us"] = Quantile(presses, 0.99) * 1e6;
        // The sum covers all moves of all gestures: 50 gestures divide it by 5000.
        st.counters["move_us"] = moves / (gestures * double(kMoves)) * 1e6;
        st.counters["move_p99_us"] = Quantile(steps, 0.99) * 1e6;
        st.counters["move_max_us"] = Quantile(steps, 1.0) * 1e6;
        st.counters["release_us"] = release / gestures * 1e6;
        st.counters["release_p99_us"] = Quantile(releases, 0.99) * 1e6;
    }
};

// Reset brings the scene back to its state before the press. It runs after the iteration time is
// set and so is not timed, but without it the next press would meet a changed scene.
template <class Reset>
void RunGesture(benchmark::State& st, GestureCase& g, Reset reset) {
    CKelLayoutDraw& o = g.scene->Object();
    CDC& dc = g.scene->Dc();
    StepTimes t;
    // Room for a good ten thousand gestures of 100 moves, which keeps the vectors from growing
    // during most runs.
    t.steps.reserve(1 << 20);
    t.presses.reserve(1 << 14);
    t.releases.reserve(1 << 14);
    // The move times go into a fixed array first and reach the vector after the release, so no
    // vector work falls between the steps of a gesture.
    double moveTimes[kMoves];
    for (auto _ : st) {
        const auto a = Clock::now();
        o.LButtonDownLayout(&dc, MK_LBUTTON, g.press);
        const auto b = Clock::now();
        for (int k = 0; k < kMoves; ++k) {
            const auto m0 = Clock::now();
            o.MouseMoveLayout(&dc, MK_LBUTTON, g.moves[static_cast<std::size_t>(k)]);
            moveTimes[k] = Seconds(m0, Clock::now());
        }
        const auto c = Clock::now();
        o.LButtonUpLayout(&dc, 0, g.moves.back());
        const auto d = Clock::now();
        double moves = 0;
        for (double m : moveTimes) {
            moves += m;
            t.steps.push_back(m);
        }
        t.press += Seconds(a, b);
        t.presses.push_back(Seconds(a, b));
        t.moves += moves;
        t.release += Seconds(c, d);
        t.releases.push_back(Seconds(c, d));
        ++t.gestures;
        // The sum of the measured steps, without the bookkeeping in between. It takes effect
        // because these benchmarks are registered with manual time.
        st.SetIterationTime(Seconds(a, b) + moves + Seconds(c, d));
        reset();
    }
    t.Report(st);
}

void RegisterGestures() {
    for (auto& gp : g_band) {
        // The lambdas keep this plain pointer. The cases are held by unique_ptr and the vectors
        // are cleared after the benchmarks have run.
        GestureCase* g = gp.get();
        const std::string base = "Band/" + g->name + "/" + g->size->name + "/";
        Register(base + "kel", [g](benchmark::State& st) {
            // Returns the object to idle, with the same three calls that end CheckBand.
            RunGesture(st, *g, [g] {
                g->scene->SetSelectAll(0);
                g->scene->Object().SetDragFlag(0);
                g->scene->Object().SetDragNoRegnFlag(0);
            });
        }, true);
        // The moves alone as plain loops: erase the old outline, draw the new.
        Register(base + "reference", [g](benchmark::State& st) {
            KelSurface& s = g->scene->Surface();
            for (auto _ : st) {
                // Starts with an empty rectangle at the press point. Inverting the same outline
                // twice restores the pixels, so the last call after the loop leaves the surface as
                // each iteration found it.
                RECT old{g->press.x, g->press.y, g->press.x, g->press.y};
                for (const CPoint& p : g->moves) {
                    InvertOutline(s, old, g->bandStep);
                    old = RECT{g->press.x, g->press.y, p.x, p.y};
                    InvertOutline(s, old, g->bandStep);
                }
                InvertOutline(s, old, g->bandStep);
                benchmark::ClobberMemory();
            }
            // The flags turn the 100 moves per iteration into time per move, in seconds despite
            // the name; PrintTimings multiplies by 1e6. The kel counter of the same name already
            // holds µs.
            st.counters["move_us"] = benchmark::Counter(double(kMoves), benchmark::Counter::kIsIterationInvariantRate |
                                                                            benchmark::Counter::kInvert);
        });
    }
    for (auto& gp : g_resize) {
        GestureCase* g = gp.get();
        Register("Resize/" + g->name + "/" + g->size->name + "/kel", [g](benchmark::State& st) {
            // Writes the geometry back; otherwise the region would grow with each gesture and its
            // corner would leave the press point.
            RunGesture(st, *g, [g] {
                g->grabbed->x = static_cast<short>(g->grabbedSpec.x);
                g->grabbed->y = static_cast<short>(g->grabbedSpec.y);
                g->grabbed->cx = static_cast<short>(g->grabbedSpec.cx);
                g->grabbed->cy = static_cast<short>(g->grabbedSpec.cy);
            });
        }, true);
    }
    for (auto& gp : g_hit) {
        GestureCase* g = gp.get();
        const std::string tail = "/" + g->name + "/" + g->size->name;
        Register("HitTest/GetRegnNoFromPoint" + tail, [g](benchmark::State& st) {
            CKelLayoutDraw& o = g->scene->Object();
            long found = 0;
            for (auto _ : st) {
                // A result of 0 or more counts as a hit. Adding up the hits makes the loop depend
                // on each call.
                for (const CPoint& p : g->moves) found += o.GetRegnNoFromPoint(p) >= 0;
                benchmark::DoNotOptimize(found);
            }
            st.SetItemsProcessed(st.iterations() * kHitPoints);
            // The share of points that hit something: 5,000,000 hits in 1000 iterations of 10,000
            // points give 0.5. It helps to judge whether two runs did comparable work.
            st.counters["hit_share"] = double(found) / (double(st.iterations()) * kHitPoints);
        });
        Register("HitTest/CheckNearLayoutPoint" + tail, [g](benchmark::State& st) {
            CKelLayoutDraw& o = g->scene->Object();
            long found = 0;
            for (auto _ : st) {
                for (const CPoint& p : g->moves) found += o.CheckNearLayoutPoint(p) >= 0;
                benchmark::DoNotOptimize(found);
            }
            st.SetItemsProcessed(st.iterations() * kHitPoints);
            st.counters["hit_share"] = double(found) / (double(st.iterations()) * kHitPoints);
        });
    }
    for (auto& hp : g_highlight) {
        HighlightCase* h = hp.get();
        const std::string base = std::string("Highlight/cells300/") + h->size->name + "/";
        // Reference and kel paint on the same scene surface, one after the other, without clearing
        // it.
        Register(base + "kel", [h](benchmark::State& st) {
            for (auto _ : st) {
                h->scene->Object().SelectCell(&h->scene->Dc());
                benchmark::ClobberMemory();
            }
        });
        Register(base + "reference", [h](benchmark::State& st) {
            KelSurface& s = h->scene->Surface();
            for (auto _ : st) {
                for (const RECT& r : h->cells) MaskFill(s, r, 0xFFFF00);
                benchmark::ClobberMemory();
            }
        });
    }
}

void RegisterMemset() {
    if (!Wanted("Memset")) return;
    for (const SurfaceSize& s : kSurfaces) {
        // s refers to an element of kSurfaces and not to a copy local to the loop, so the lambda
        // may keep the reference.
        Register(std::string("Memset/") + s.name, [&s](benchmark::State& st) {
            KelSurface surface(s.width, s.height);
            // Uses the pitch, so padding at the end of the rows, if there is any, is written and
            // counted too.
            const std::size_t bytes = surface.PitchBytes() * static_cast<std::size_t>(s.height);
            int v = 0;
            for (auto _ : st) {
                // The value changes from one iteration to the next, running through 0xF0 to 0xFF.
                std::memset(surface.Pixels(), 0xF0 | (v++ & 0xF), bytes);
                benchmark::DoNotOptimize(surface.Pixels());
                benchmark::ClobberMemory();
            }
            st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) * static_cast<std::int64_t>(bytes));
        });
    }
}

// ---- summary -------------------------------------------------------------------------

std::string Fmt(double v, int decimals = 2) {
    // NAN stands for a figure that was not measured.
    if (std::isnan(v)) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// The marker is appended to a table cell; callers pass true for figures without a target or
// without a value.
std::string Mark(bool ok) { return ok ? "" : " **MISS**"; }

// Writes the tables from g_results. The memset times come first because the later efficiency
// columns need the bandwidth; without them those columns show "-".
void PrintTimings(std::FILE* out) {
    std::map<std::string, double> bandwidth;  // bytes per second
    for (const SurfaceSize& s : kSurfaces) {
        const double us = Us(std::string("Memset/") + s.name);
        // Bytes of the surface over seconds: 1000 by 1000 pixels of 4 bytes in 400 µs give 1e10
        // bytes per second, printed as 10.0 GB/s.
        if (!std::isnan(us)) bandwidth[s.name] = double(s.width) * s.height * 4 / (us * 1e-6);
    }
    if (!bandwidth.empty()) {
        std::fprintf(out, "### Memory limit (memset of the whole surface)\n\n| surface | memset µs | GB/s |\n|---|---:|---:|\n");
        for (const SurfaceSize& s : kSurfaces)
            if (bandwidth.count(s.name))
                std::fprintf(out, "| %s | %s | %s |\n", s.name, Fmt(Us(std::string("Memset/") + s.name), 1).c_str(),
                             Fmt(bandwidth[s.name] / 1e9, 1).c_str());
        std::fprintf(out, "\n");
    }

    if (!g_draw.empty()) {
        std::fprintf(out,
                     "### Frames, grids, marks against the peers\n\n"
                     "pixman = the faster of pixman_fill and pixman_image_fill_rectangles; cairo = the faster of "
                     "filling the rectangles and stroking the frames. Efficiency = (touched bytes / memset "
                     "bandwidth) / our time. Targets: ours/pixman <= 1.0, ours/cairo <= 0.5; efficiency >= 0.5 "
                     "on page500 and the grids at 4K.\n\n"
                     "| scene | surface | ours µs | pixman µs | cairo µs | ours/pixman | ours/cairo | touched KB | "
                     "bound µs | efficiency |\n|---|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
        for (auto& c : g_draw) {
            const double ours = Us(c->Key("kel"));
            // fmin returns the other value when one is NAN, so a single pixman method is enough
            // for the comparison.
            const double pix = std::fmin(Us(c->Key("pixman_fill")), Us(c->Key("pixman_rects")));
            double cai = Us(c->Key("cairo_fill"));
            if (!c->frames.empty()) cai = std::fmin(cai, Us(c->Key("cairo_stroke")));
            const double rp = ours / pix, rc = ours / cai;
            double bound = NAN, eff = NAN;
            if (bandwidth.count(c->size->name)) {
                // The time memset would need for the touched bytes. 1,000,000 bytes at 1e10 bytes
                // per second are 100 µs; if our drawing takes 200 µs, the efficiency is 0.50.
                bound = c->touchedBytes / bandwidth[c->size->name] * 1e6;
                eff = bound / ours;
            }
            // The efficiency is shown in each row, but only these scenes are held to the limit of
            // 0.5.
            const bool effTarget = std::string(c->size->name) == "4K" &&
                                   (c->name == "page500" || c->group == "Grid");
            std::fprintf(out, "| %s/%s | %s | %s | %s | %s | %s%s | %s%s | %s | %s | %s%s |\n", c->group.c_str(),
                         c->name.c_str(), c->size->name, Fmt(ours, 1).c_str(), Fmt(pix, 1).c_str(),
                         Fmt(cai, 1).c_str(), Fmt(rp).c_str(), Mark(std::isnan(rp) || rp <= 1.0).c_str(),
                         Fmt(rc).c_str(), Mark(std::isnan(rc) || rc <= 0.5).c_str(),
                         Fmt(c->touchedBytes / 1024.0, 0).c_str(), Fmt(bound, 1).c_str(), Fmt(eff).c_str(),
                         Mark(!effTarget || std::isnan(eff) || eff >= 0.5).c_str());
        }
        std::fprintf(out,
                     "\n### Numbering display against plain display\n\n"
                     "Target: at most 1.3 at 2000 and 10,000 regions; a full DrawLayout of page10000 under "
                     "8.3 ms at 4K. The labels add bytes of their own: touched ratio = touched bytes with "
                     "labels / without; pixel ratio = pixels written with labels (opaque boxes, glyphs not "
                     "counted) / without; efficiency as above, with the labels' bytes.\n\n"
                     "| scene | surface | plain µs | numbering µs | numbering/plain | touched KB | touched ratio "
                     "| pixel ratio | efficiency |\n|---|---|---:|---:|---:|---:|---:|---:|---:|\n");
        for (auto& c : g_draw) {
            if (!c->numbering) continue;
            const double plain = Us(c->Key("kel")), num = Us(c->Key("kel_numbering"));
            const double r = num / plain;
            // The ratio limit of 1.3 applies to these two pages; other rows show their ratio
            // without a verdict.
            const bool target = c->name == "page2000" || c->name == "page10000";
            // True, and so unmarked, except for page10000 at 4K, where both the plain and the
            // numbering time must keep within the frame budget. The mark appears next to the plain
            // time in either case.
            const bool budget = c->name != "page10000" || std::string(c->size->name) != "4K" ||
                                std::isnan(plain) || (plain <= kFrameBudgetUs && (std::isnan(num) || num <= kFrameBudgetUs));
            double eff = NAN;
            if (bandwidth.count(c->size->name)) eff = c->numberingTouchedBytes / bandwidth[c->size->name] * 1e6 / num;
            std::fprintf(out, "| %s | %s | %s%s | %s | %s%s | %s | %s | %s | %s |\n", c->name.c_str(), c->size->name,
                         Fmt(plain, 1).c_str(), Mark(budget).c_str(), Fmt(num, 1).c_str(), Fmt(r).c_str(),
                         Mark(!target || std::isnan(r) || r <= 1.3).c_str(),
                         Fmt(c->numberingTouchedBytes / 1024.0, 0).c_str(),
                         Fmt(double(c->numberingTouchedBytes) / double(c->touchedBytes)).c_str(),
                         Fmt(c->labelPixelRatio).c_str(), Fmt(eff).c_str());
        }
        std::fprintf(out, "\n");
    }

    if (!g_band.empty() || !g_resize.empty()) {
        std::fprintf(out,
                     "### Gesture steps (µs, mean and 99th percentile; target: every step under 100 µs at "
                     "10,000 regions)\n\n"
                     "| gesture | surface | press | press p99 | move | move p99 | move max | release | release p99 "
                     "| reference move |\n"
                     "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
        // Builds the same name as RegisterGestures did; a name that differs would yield "-" in the
        // cells rather than an error.
        auto row = [&](const std::string& kind, GestureCase& g) {
            const std::string k = kind + "/" + g.name + "/" + g.size->name + "/kel";
            const bool big = g.regions >= 10000;
            // Marks a miss only if the column has a target, the page is large enough and a value
            // exists. The maximum column has no target, since one interruption by the system is
            // enough to spoil it.
            auto cell = [&](const char* counter, bool target) {
                const double v = Counter(k, counter);
                return Fmt(v, 1) + Mark(!target || !big || std::isnan(v) || v < kStepBudgetUs);
            };
            std::string ref = "-";
            if (kind == "Band") {
                // This counter comes in seconds per move, unlike the others in the row, hence the
                // factor below.
                const double r = Counter(kind + "/" + g.name + "/" + g.size->name + "/reference", "move_us");
                ref = Fmt(r * 1e6, 1);
            }
            std::fprintf(out, "| %s/%s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", kind.c_str(),
                         g.name.c_str(), g.size->name, cell("press_us", true).c_str(),
                         cell("press_p99_us", true).c_str(), cell("move_us", true).c_str(),
                         cell("move_p99_us", true).c_str(), cell("move_max_us", false).c_str(),
                         cell("release_us", true).c_str(), cell("release_p99_us", true).c_str(), ref.c_str());
        };
        for (auto& g : g_band) row("Band", *g);
        for (auto& g : g_resize) row("Resize", *g);
        std::fprintf(out, "\n");
    }

    if (!g_highlight.empty()) {
        std::fprintf(out, "### Cell highlight, 300 cells\n\n| surface | ours µs | reference loop µs | ours/reference |\n|---|---:|---:|---:|\n");
        for (auto& h : g_highlight) {
            const std::string base = std::string("Highlight/cells300/") + h->size->name + "/";
            // There is no target here; the ratio tells how far SelectCell is from the plain loop.
            const double a = Us(base + "kel"), b = Us(base + "reference");
            std::fprintf(out, "| %s | %s | %s | %s |\n", h->size->name, Fmt(a, 1).c_str(), Fmt(b, 1).c_str(),
                         Fmt(a / b).c_str());
        }
        std::fprintf(out, "\n");
    }

    if (!g_hit.empty()) {
        std::fprintf(out, "### Hit tests over 10,000 points\n\n| call | scene | surface | µs for 10,000 points | ns per point |\n|---|---|---|---:|---:|\n");
        for (auto& g : g_hit)
            for (const char* call : {"GetRegnNoFromPoint", "CheckNearLayoutPoint"}) {
                const double us = Us(std::string("HitTest/") + call + "/" + g->name + "/" + g->size->name);
                // us covers all 10,000 points, so 500 µs come out as 50.0 ns per point.
                std::fprintf(out, "| %s | %s | %s | %s | %s |\n", call, g->name.c_str(), g->size->name,
                             Fmt(us, 0).c_str(), Fmt(us * 1000 / kHitPoints, 1).c_str());
            }
        std::fprintf(out, "\n");
    }

}

// Prints nothing when the checks were skipped, because then no rows were collected.
void PrintAllocations(std::FILE* out) {
    if (!g_allocRows.empty()) {
        std::fprintf(out,
                     "### Heap allocations per call (4K; target: none in a painting call or a move step, one array "
                     "per numbering-display call)\n\n| call | allocations | allowed |\n|---|---:|---:|\n");
        for (const AllocRow& r : g_allocRows)
            std::fprintf(out, "| %s | %llu%s | %s |\n", r.call.c_str(), static_cast<unsigned long long>(r.count),
                         Mark(r.allowed < 0 || r.count <= static_cast<std::uint64_t>(r.allowed)).c_str(),
                         r.allowed < 0 ? "-" : std::to_string(r.allowed).c_str());
        std::fprintf(out, "\n");
    }
}

// Called once for stdout and, if asked for, again for the file; it changes no state, so both get
// the same text.
void PrintSummary(std::FILE* out) {
    std::fprintf(out, "\n## Summary\n\nCommand: `%s`\n\n", g_commandLine.c_str());
    // Also the case when a filter matched no benchmark.
    if (g_results.empty())
        std::fprintf(out, "(no timings: checks only)\n\n");
    else
        PrintTimings(out);
    PrintAllocations(out);
}

}  // namespace

int main(int argc, char** argv) {
    // Collected before TakeOwnOptions removes entries from argv, so the summary shows the full
    // command.
    for (int i = 0; i < argc; ++i) {
        if (i != 0) g_commandLine += ' ';
        g_commandLine += argv[i];
    }
    // Comes before all other work: if allocations are not seen, the program stops before it builds
    // any scene.
    CheckAllocationHook();
    TakeOwnOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // The builders ask Wanted, so they have to follow TakeOwnOptions.
    BuildDrawCases();
    BuildGestureCases();
    BuildHighlightCases();

    // The checks run before the benchmarks and also prepare them: CheckBand measures the dot
    // spacing, and each check that changes a scene puts it back.
    if (!g_skipChecks) {
        std::printf("pixel checks:\n");
        for (auto& c : g_draw) CheckDrawCase(*c);
        for (auto& h : g_highlight) CheckHighlight(*h);
        for (auto& g : g_band) CheckBand(*g);
        for (auto& g : g_resize) CheckResize(*g);
        RunAllocationChecks();
    } else {
        std::printf("checks skipped: these figures are for profiling only\n");
    }
    std::printf("\n");
    std::fflush(stdout);

    if (!g_checksOnly) {
        RegisterMemset();
        // Registration stores pointers to the cases, so g_draw must not change between here and
        // the end of the run.
        for (auto& c : g_draw) RegisterDrawCase(c.get());
        RegisterGestures();
        TableReporter reporter;
        // Passing a reporter replaces the default display; TableReporter prints the same table and
        // keeps the figures for the summary.
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    PrintSummary(stdout);
    if (!g_summaryFile.empty()) {
        if (std::FILE* f = std::fopen(g_summaryFile.c_str(), "w")) {
            PrintSummary(f);
            std::fclose(f);
        }
    }
    benchmark::Shutdown();
    // The scenes go before static destruction: the message channel they
    // unregister from is itself a static and may be gone by then.
    g_draw.clear();
    g_band.clear();
    g_resize.clear();
    g_hit.clear();
    g_highlight.clear();
    g_peers.clear();
    return 0;
}
