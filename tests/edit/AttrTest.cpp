// Attribute access: the blocks of a region by list index with their failure
// rules, the attributes of the selection, and the default block.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/KelTestHost.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Copies the raw bytes, padding included, so a comparison notices a change in any byte and the
// copy stays valid after the object changes. This suits plain data only; pointers are compared by
// address.
template <typename T>
Bytes BytesOf(const T& value) {
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    return Bytes(p, p + sizeof(T));
}

// Byte i becomes seed + 7 * i + 1 modulo 256, so seed 200 gives 201, 208 and so on, wrapping to 1
// at i = 8. Neighbouring bytes differ and the pattern repeats only after 256 bytes, which exposes
// shifted or partial copies. Two seeds less than 256 apart differ in every byte.
template <typename T>
void FillPattern(T& value, unsigned seed) {
    auto* p = reinterpret_cast<unsigned char*>(&value);
    for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<unsigned char>(seed + 7 * i + 1);
}

bool AllZero(const Bytes& b) {
    for (unsigned char c : b)
        if (c != 0) return false;
    return true;
}

// The offsets count from the start of the region record, because Written and Returned work on
// whole records.
constexpr std::size_t kAttrAt = offsetof(_APL_REGN, attr);
constexpr std::size_t kExAt = kAttrAt + offsetof(_REGN_ATTR, exData);  // attr bytes 12..45
constexpr std::size_t kExSize = sizeof(_REGN_EXATTR);
constexpr std::size_t kDispAt = offsetof(_APL_REGN, dispAttr);
constexpr long kSentinel = 1234;  // an earlier error code, never reset

// Three regions with patterned blocks: region 0 has a table whose counts are
// stored as -1, region 1 has no table, region 2 a 3 x 4 table.
struct World {
    World() {
        SetupView(o, 64, 48);
        for (int i = 0; i < 3; ++i) {
            _APL_REGN* r = host.Add(4 + 20 * i, 4, 10, 10);
            // The seeds differ per region (3, 13, 23 here and 5, 15, 25 below), so a block taken
            // from the wrong region or the wrong field does not pass as a copy.
            FillPattern(r->attr, 10u * i + 3);
            FillPattern(r->dispAttr, 10u * i + 5);
            // Recognisable values in the host's own fields; a call that overwrites them is
            // reported as stray.
            r->hostData0 = 0xDEAD0000u + i;
            r->hostData1 = 0xBEEF0000u + i;
        }
        // The region and its table both exist here, yet the stored count equals the getter's
        // failure value.
        host.AddTable(Region(0), -1, -1);
        host.AddTable(Region(2), 3, 4);
        o.m_ErrorCode = kSentinel;
        // Must come last: anything set up after the snapshot would be counted as a change made by
        // the call under test.
        Snapshot();
    }
    _APL_REGN* Region(int i) const { return host.Regions()[static_cast<std::size_t>(i)]; }

    void Snapshot() {
        // Both vectors run parallel to the host's region list, and an empty entry in tables means
        // that the region has no table.
        records.clear();
        tables.clear();
        for (_APL_REGN* r : host.Regions()) {
            records.push_back(BytesOf(*r));
            tables.push_back(r->pTable ? Bytes(BytesOf(*r->pTable)) : Bytes());
        }
    }

    // "untouched", "written i" when only region i changed and only inside
    // [from, from + size) of the record (size 0: only its table), else "stray".
    std::string Written(std::size_t from, std::size_t size) const {
        std::string out = "untouched";
        const std::vector<_APL_REGN*> now = host.Regions();
        for (std::size_t i = 0; i < now.size(); ++i) {
            // The record holds only the pointer to its table. A table that was swapped shows up in
            // these bytes, a table edited in place only in the separate comparison of tab.
            const Bytes rec = BytesOf(*now[i]);
            const Bytes tab = now[i]->pTable ? BytesOf(*now[i]->pTable) : Bytes();
            bool changed = false;
            for (std::size_t b = 0; b < rec.size(); ++b) {
                if (rec[b] == records[i][b]) continue;
                // With size 0 this condition is true for every b, so any changed record byte is
                // stray and only the table's contents may differ.
                if (b < from || b >= from + size) return "stray";
                changed = true;
            }
            if (tab != tables[i]) {
                if (size != 0) return "stray";
                changed = true;
            }
            if (changed) {
                // A second changed region ends up here, since out already names the first one.
                if (out != "untouched") return "stray";
                out = "written " + std::to_string(i);
            }
        }
        return out;
    }

    KelTestDraw o;
    // Must stay below o: members are built in declaration order and the host is constructed with a
    // reference to the object.
    RecordingHost host{o};
    std::vector<Bytes> records;
    std::vector<Bytes> tables;
};

// A getter's block: "zero", "copy" of the region's block at that index, or
// "other".
std::string Returned(const Bytes& got, const World& w, int index, std::size_t from) {
    // The order is harmless because the patterned blocks contain nonzero bytes, so a true copy is
    // never mistaken for the zero block.
    if (AllZero(got)) return "zero";
    // Region() does no range check of its own, so the failing indexes -1 and 3 must not reach it.
    if (index >= 0 && index < 3) {
        const Bytes rec = BytesOf(*w.Region(index));
        if (Bytes(rec.begin() + from, rec.begin() + from + got.size()) == got) return "copy";
    }
    return "other";
}

TEST(Attr, IndexOperationsFollowTheirFailureTable) {
    using Call = std::function<std::string(World&, int)>;
    // Each setter call returns what it did to the records. Its seed differs from those in World,
    // because writing bytes equal to the old ones would look like "untouched".
    const Call setAttr = [](World& w, int i) {
        _REGN_ATTR v;
        FillPattern(v, 200);
        w.o.SetLayoutAttrInfo(i, v);
        return w.Written(kAttrAt, sizeof(_REGN_ATTR));
    };
    const Call getAttr = [](World& w, int i) { return Returned(BytesOf(w.o.GetLayoutAttrInfo(i)), w, i, kAttrAt); };
    const Call setEx = [](World& w, int i) {
        _REGN_EXATTR v;
        FillPattern(v, 210);
        w.o.SetLayoutExAttr(i, v);
        return w.Written(kExAt, kExSize);
    };
    const Call getEx = [](World& w, int i) { return Returned(BytesOf(w.o.GetLayoutExAttr(i)), w, i, kExAt); };
    const Call setDisp = [](World& w, int i) {
        _DISP_ATTR v;
        FillPattern(v, 220);
        w.o.SetLayoutDispAttr(i, v);
        return w.Written(kDispAt, sizeof(_DISP_ATTR));
    };
    const Call getDisp = [](World& w, int i) { return Returned(BytesOf(w.o.GetLayoutDispAttr(i)), w, i, kDispAt); };
    // 9 differs from the stored counts 3, 4 and -1, so a write is visible. Written(0, 0) then
    // accepts a change in one table and nothing in the records.
    const Call setRows = [](World& w, int i) {
        w.o.SetLayoutTableRow(i, 9);
        return w.Written(0, 0);
    };
    const Call setCols = [](World& w, int i) {
        w.o.SetLayoutTableCol(i, 9);
        return w.Written(0, 0);
    };
    const Call getRows = [](World& w, int i) { return std::to_string(w.o.GetLayoutTableRow(i)); };
    const Call getCols = [](World& w, int i) { return std::to_string(w.o.GetLayoutTableCol(i)); };

    struct Row {
        const char* op;
        // A pointer, so that the loop below can tell by address which operation a row uses; two
        // std::function objects cannot be compared with each other.
        const Call* call;
        int index;
        long error;  // kSentinel: left as it was
        std::string outcome;
    };
    const long r = KEL_ERR_REGION_NO;
    // Index -1 is an error for every setter, while 3, one past the last region, is ignored
    // silently. The getters report both, except that GetLayoutAttrInfo(-1) returns zeros without
    // setting the code. A table setter ignores a region without a table, whereas a table getter
    // treats any result of -1 as a failure, even if the region was found.
    const std::vector<Row> rows = {
        {"SetLayoutAttrInfo", &setAttr, -1, r, "untouched"},
        {"SetLayoutAttrInfo", &setAttr, 3, kSentinel, "untouched"},
        {"SetLayoutAttrInfo", &setAttr, 2, kSentinel, "written 2"},
        {"GetLayoutAttrInfo", &getAttr, -1, kSentinel, "zero"},
        {"GetLayoutAttrInfo", &getAttr, 3, r, "zero"},
        {"GetLayoutAttrInfo", &getAttr, 2, kSentinel, "copy"},
        {"SetLayoutExAttr", &setEx, -1, r, "untouched"},
        {"SetLayoutExAttr", &setEx, 3, kSentinel, "untouched"},
        {"SetLayoutExAttr", &setEx, 2, kSentinel, "written 2"},
        {"GetLayoutExAttr", &getEx, -1, r, "zero"},
        {"GetLayoutExAttr", &getEx, 3, r, "zero"},
        {"GetLayoutExAttr", &getEx, 2, kSentinel, "copy"},
        {"SetLayoutDispAttr", &setDisp, -1, r, "untouched"},
        {"SetLayoutDispAttr", &setDisp, 3, kSentinel, "untouched"},
        {"SetLayoutDispAttr", &setDisp, 2, kSentinel, "written 2"},
        {"GetLayoutDispAttr", &getDisp, -1, r, "zero"},
        {"GetLayoutDispAttr", &getDisp, 3, r, "zero"},
        {"GetLayoutDispAttr", &getDisp, 2, kSentinel, "copy"},
        {"SetLayoutTableRow", &setRows, -1, r, "untouched"},
        {"SetLayoutTableRow", &setRows, 3, kSentinel, "untouched"},
        {"SetLayoutTableRow", &setRows, 1, kSentinel, "untouched"},  // no table
        {"SetLayoutTableRow", &setRows, 2, kSentinel, "written 2"},
        {"SetLayoutTableCol", &setCols, -1, r, "untouched"},
        {"SetLayoutTableCol", &setCols, 3, kSentinel, "untouched"},
        {"SetLayoutTableCol", &setCols, 1, kSentinel, "untouched"},
        {"SetLayoutTableCol", &setCols, 0, kSentinel, "written 0"},
        {"GetLayoutTableRow", &getRows, -1, r, "-1"},
        {"GetLayoutTableRow", &getRows, 3, r, "-1"},
        {"GetLayoutTableRow", &getRows, 1, r, "-1"},   // no table
        {"GetLayoutTableRow", &getRows, 0, r, "-1"},   // stored -1, region found
        {"GetLayoutTableRow", &getRows, 2, kSentinel, "3"},
        {"GetLayoutTableCol", &getCols, -1, r, "-1"},
        {"GetLayoutTableCol", &getCols, 3, r, "-1"},
        {"GetLayoutTableCol", &getCols, 1, r, "-1"},
        {"GetLayoutTableCol", &getCols, 0, r, "-1"},
        {"GetLayoutTableCol", &getCols, 2, kSentinel, "4"},
    };
    for (const Row& row : rows) {
        // A new world for each row, since the error code is never reset and a failure in one row
        // would otherwise still be there in the next.
        World w;
        const std::string outcome = (*row.call)(w, row.index);
        EXPECT_EQ(outcome, row.outcome) << row.op << "(" << row.index << ")";
        EXPECT_EQ(w.o.GetErrorLayout(), row.error) << row.op << "(" << row.index << ")";
        if (row.call != &setRows && row.call != &setCols && row.call != &getRows &&
            row.call != &getCols) {
            // Only the table operations may touch a table, and no getter writes.
            for (std::size_t i = 0; i < w.tables.size(); ++i) {
                const _APL_REGN* reg = w.Region(static_cast<int>(i));
                EXPECT_EQ(reg->pTable ? BytesOf(*reg->pTable) : Bytes(), w.tables[i]) << row.op;
            }
        }
        // The getters' outcome describes only the returned block, so the records and tables are
        // checked here: with size 0 any changed record byte gives "stray".
        if (row.op[0] == 'G') {
            EXPECT_EQ(w.Written(0, 0), "untouched") << row.op << "(" << row.index << ")";
        }
    }
}

TEST(Attr, ListWithoutRegionsNeverCrashes) {
    KelTestDraw o;
    // Without a host no list was handed over, so index 0 is already past the end.
    EXPECT_EQ(o.GetLayoutTableRow(0), -1);
    EXPECT_TRUE(AllZero(BytesOf(o.GetLayoutAttrInfo(0))));
    o.SetLayoutExAttr(0, _REGN_EXATTR{});
    o.SetSelLayoutAttrAll(_REGN_ATTR{});
    // Read once after all the calls: at least one must have set the code, and no later one may
    // clear it.
    EXPECT_EQ(o.GetErrorLayout(), KEL_ERR_REGION_NO);
}

TEST(Attr, SetAndGetCopyTheWholeBlocks) {
    World w;
    _REGN_ATTR attr;
    FillPattern(attr, 90);
    _DISP_ATTR disp;
    FillPattern(disp, 91);
    w.o.SetLayoutAttrInfo(1, attr);
    // Both blocks are written before either is checked, so a display setter that spilled into attr
    // would be noticed.
    w.o.SetLayoutDispAttr(1, disp);
    // The record is inspected directly before the getters are used; a setter and a getter that
    // shared the same wrong offset would otherwise agree with each other.
    EXPECT_EQ(BytesOf(w.Region(1)->attr), BytesOf(attr));
    EXPECT_EQ(BytesOf(w.Region(1)->dispAttr), BytesOf(disp));
    EXPECT_EQ(w.Region(1)->attrSet, 0);  // only the selection's setter marks it
    EXPECT_EQ(BytesOf(w.o.GetLayoutAttrInfo(1)), BytesOf(attr));
    EXPECT_EQ(BytesOf(w.o.GetLayoutDispAttr(1)), BytesOf(disp));
}

TEST(Attr, ExtendedAttributesAreExactlyBytes12To45) {
    World w;
    _REGN_EXATTR ex;
    FillPattern(ex, 77);
    w.o.SetLayoutExAttr(1, ex);

    // The snapshot from World's constructor serves as the state before the call.
    const Bytes before = w.records[1];
    const Bytes after = BytesOf(*w.Region(1));
    for (std::size_t b = 0; b < after.size(); ++b) {
        if (b >= kExAt && b < kExAt + kExSize)
            EXPECT_EQ(after[b], BytesOf(ex)[b - kExAt]) << "byte " << b;
        else
            EXPECT_EQ(after[b], before[b]) << "byte " << b;
    }
    // Region 2 was not written, so the getter has to find its original pattern. The end 46 is
    // exclusive: 34 bytes from 12 to 45, and a block of another size fails the comparison.
    const Bytes attr = BytesOf(w.Region(2)->attr);
    EXPECT_EQ(BytesOf(w.o.GetLayoutExAttr(2)), Bytes(attr.begin() + 12, attr.begin() + 46));
}

TEST(Attr, TableCountsKeepTheLow16Bits) {
    struct Case {
        int given;
        int stored;
    };
    // Counts are stored as signed 16-bit values: 40000 - 65536 = -25536, 65543 - 65536 = 7, and
    // -32769 + 65536 = 32767. The last case shows that a negative count is no failure in itself;
    // only -1 is.
    const Case cases[] = {{40000, -25536}, {65536 + 7, 7}, {-32769, 32767}, {-2, -2}};
    for (const Case& c : cases) {
        World w;
        w.o.SetLayoutTableRow(2, c.given);
        w.o.SetLayoutTableCol(2, c.given);
        EXPECT_EQ(w.Region(2)->pTable->rows, c.stored) << c.given;
        EXPECT_EQ(w.Region(2)->pTable->cols, c.stored) << c.given;
        EXPECT_EQ(w.o.GetLayoutTableRow(2), c.stored) << c.given;
        EXPECT_EQ(w.o.GetLayoutTableCol(2), c.stored) << c.given;
        EXPECT_EQ(w.o.GetErrorLayout(), kSentinel) << c.given;
    }
    // 65535 is stored as -1, which the getter then takes for a failure.
    World w;
    w.o.SetLayoutTableRow(2, 65535);
    EXPECT_EQ(w.Region(2)->pTable->rows, -1);
    // The setter stores the value without complaint; the error appears only when the count is read
    // back.
    EXPECT_EQ(w.o.GetErrorLayout(), kSentinel);
    EXPECT_EQ(w.o.GetLayoutTableRow(2), -1);
    EXPECT_EQ(w.o.GetErrorLayout(), KEL_ERR_REGION_NO);
}

// ---- the selection ---------------------------------------------------------

class SelAttr : public ::testing::Test {
protected:
    // Four regions: a plain one, a table, an unselected one and a kind-5 one;
    // all but the third selected.
    void SetUp() override {
        const short kinds[4] = {1, 2, 3, 5};
        const short subKinds[4] = {2, 5, 4, 7};
        for (int i = 0; i < 4; ++i) {
            _APL_REGN* r = host.Add(4 + 12 * i, 4, 8, 8, kinds[i]);
            FillPattern(r->attr, 40u * i + 9);
            // Set after the pattern, which would otherwise leave arbitrary values in the two
            // fields whose rules depend on kind 2 and on zero.
            r->attr.kind = kinds[i];
            r->attr.subKind = subKinds[i];
            r->select = i == 2 ? 0 : 1;
            regions.push_back(r);
        }
        for (const _APL_REGN* r : regions) before.push_back(BytesOf(*r));  // links complete
        FillPattern(given, 150);  // alignment, colourFlag, hostAttr must not travel
    }

    KelTestDraw o;
    RecordingHost host{o};
    std::vector<_APL_REGN*> regions;
    std::vector<Bytes> before;
    _REGN_ATTR given;
};

TEST_F(SelAttr, SetForAllSelectedCopiesOnlyItsFields) {
    // (given kind, given subKind) -> (kind, subKind) of regions 0, 1, 3.
    struct Case {
        short kind, subKind;
        short expect[3][2];
    };
    // A nonzero given kind or subKind replaces the region's own and a zero keeps it, with one
    // exception: a region whose resulting kind is 2 takes the given subKind even if it is 0. The
    // resulting kind decides, not the old one, which is why region 1 loses its 5 in the first case
    // but keeps it in the third, where it becomes kind 1.
    const Case cases[] = {
        {0, 0, {{1, 2}, {2, 0}, {5, 7}}},  // kinds kept; the table's subKind cleared
        {2, 0, {{2, 0}, {2, 0}, {2, 0}}},  // all become tables with subKind 0
        {1, 0, {{1, 2}, {1, 5}, {1, 7}}},  // the table leaves kind 2 and keeps its subKind
        {0, 9, {{1, 9}, {2, 9}, {5, 9}}},
    };
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < regions.size(); ++i) {
            // Puts back the whole record, including links, select and attrSet, so that no case
            // builds on the kinds the previous one left. The raw copy works because the records
            // stay at their addresses and the saved pointers remain valid.
            std::memcpy(regions[i], before[i].data(), before[i].size());
        }
        given.kind = c.kind;
        given.subKind = c.subKind;
        o.SetSelLayoutAttrAll(given);

        // s picks the row of expect and i the region; region 2 is not selected and has no row.
        const std::size_t selected[3] = {0, 1, 3};
        for (int s = 0; s < 3; ++s) {
            const std::size_t i = selected[s];
            const _APL_REGN& r = *regions[i];
            const std::string what = "kind " + std::to_string(c.kind) + " subKind " +
                                     std::to_string(c.subKind) + ", region " + std::to_string(i);
            EXPECT_EQ(r.attr.kind, c.expect[s][0]) << what;
            EXPECT_EQ(r.attr.subKind, c.expect[s][1]) << what;
            EXPECT_EQ(r.attr.option, given.option) << what;
            EXPECT_EQ(r.attr.param, given.param) << what;
            EXPECT_EQ(std::memcmp(r.attr.exData, given.exData, sizeof given.exData), 0) << what;
            EXPECT_EQ(r.attr.exValue, given.exValue) << what;
            EXPECT_EQ(r.attrSet, 1) << what;
            // Bytes 6..7 and 46..75 of the block and everything outside it
            // except attrSet are the region's own.
            const Bytes now = BytesOf(r);
            for (std::size_t b = 0; b < now.size(); ++b) {
                // Within the block, bytes 0 to 5 and 8 to 45 may change; 46 is the first byte
                // after the extended data.
                const bool copied = b >= kAttrAt && b < kAttrAt + 46 && !(b >= kAttrAt + 6 && b < kAttrAt + 8);
                const bool attrSet = b >= offsetof(_APL_REGN, attrSet) && b < offsetof(_APL_REGN, attrSet) + 4;
                if (!copied && !attrSet) {
                    EXPECT_EQ(now[b], before[i][b]) << what << " byte " << b;
                }
            }
        }
        EXPECT_EQ(BytesOf(*regions[2]), before[2]) << "the unselected region";
    }
}

TEST_F(SelAttr, NothingSelectedChangesNothing) {
    for (_APL_REGN* r : regions) r->select = 0;
    o.SetSelLayoutAttrAll(given);
    _REGN_ATTR out;
    // A nonzero pattern, so that a getter which cleared the block would be noticed as well as one
    // which copied into it.
    FillPattern(out, 3);
    const Bytes untouched = BytesOf(out);
    o.GetSelLayoutAttr(out, 0);
    EXPECT_EQ(BytesOf(out), untouched);
    for (std::size_t i = 0; i < regions.size(); ++i) {
        // The snapshot includes select, so it has to be restored before whole records are
        // compared.
        regions[i]->select = i == 2 ? 0 : 1;  // as the snapshot had it
        EXPECT_EQ(BytesOf(*regions[i]), before[i]);
    }
}

TEST_F(SelAttr, GetDeliversTheLastSelectedInListOrder) {
    for (_APL_REGN* r : regions) r->select = 0;
    // Two regions with different patterns are selected; if the first one won, out would hold the
    // block of region 1.
    regions[1]->select = 1;
    regions[3]->select = 1;
    _REGN_ATTR out{};
    o.GetSelLayoutAttr(out, 1);  // the int has no effect
    EXPECT_EQ(BytesOf(out), BytesOf(regions[3]->attr));
}

TEST(Attr, DefaultBlockIsKeptForTheHost) {
    KelTestDraw o;
    // No host is attached: the default block belongs to the object, starts as zeros and needs no
    // region list.
    EXPECT_TRUE(AllZero(BytesOf(o.GetDefaultRegnAttr())));
    _REGN_ATTR attr;
    FillPattern(attr, 61);
    o.SetDefaultRegnAttr(attr);
    EXPECT_EQ(BytesOf(o.GetDefaultRegnAttr()), BytesOf(attr));
    EXPECT_EQ(o.GetErrorLayout(), 0);
}

}  // namespace
