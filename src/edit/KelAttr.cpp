// Attribute access: the attribute blocks of the host's records by list
// index, the attributes of all selected regions at once, and a default block
// kept for the host. Nothing here draws or sends a message.
//
// The operations differ in which failures they report: a bad index may set
// the error code (2005) or stay silent, operation by operation, and a getter
// that fails returns an all-zero block (or -1 for the table counts).
#include <cstddef>
#include <cstring>

#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

namespace {

// The extended attributes are bytes 12..45 of the attribute block, moved in
// one piece.
constexpr std::size_t kExOffset = offsetof(_REGN_ATTR, exData);
static_assert(sizeof(_REGN_EXATTR) == 34 && kExOffset == 12 &&
              offsetof(_REGN_ATTR, exValue) + sizeof(std::int16_t) - kExOffset == sizeof(_REGN_EXATTR));

void StoreExAttr(_REGN_ATTR& attr, const _REGN_EXATTR& ex) {
    std::memcpy(reinterpret_cast<unsigned char*>(&attr) + kExOffset, &ex, sizeof ex);
}

_REGN_EXATTR LoadExAttr(const _REGN_ATTR& attr) {
    _REGN_EXATTR ex{};
    std::memcpy(&ex, reinterpret_cast<const unsigned char*>(&attr) + kExOffset, sizeof ex);
    return ex;
}

// The selective copy for all selected regions: kind and subKind only where
// given (a table's subKind is cleared), option, param and the extended part
// always. The alignment bytes, colourFlag and hostAttr stay the region's.
void ApplyToSelected(_APL_REGN& r, const _REGN_ATTR& given) {
    if (given.kind != 0) r.attr.kind = given.kind;
    if (given.subKind != 0)
        r.attr.subKind = given.subKind;
    else if (r.attr.kind == 2)
        r.attr.subKind = 0;
    r.attr.option = given.option;
    r.attr.param = given.param;
    StoreExAttr(r.attr, LoadExAttr(given));
    r.attrSet = 1;
}

constexpr int kNoCount = -1;

}  // namespace

// ---- the default block -------------------------------------------------------

void CKelLayoutDraw::SetDefaultRegnAttr(_REGN_ATTR attr) { m_DefRegnAttr = attr; }

_REGN_ATTR CKelLayoutDraw::GetDefaultRegnAttr() { return m_DefRegnAttr; }

// ---- the selection -----------------------------------------------------------

void CKelLayoutDraw::GetSelLayoutAttr(_REGN_ATTR& attr, int unused) {
    (void)unused;
    // The last selected region in list order wins; with none, the caller's
    // block stays as it was.
    for (_APL_REGN* p = m_pRegnTop; p != nullptr; p = p->next)
        if (p->select != 0) attr = p->attr;
}

void CKelLayoutDraw::SetSelLayoutAttrAll(_REGN_ATTR attr) {
    for (_APL_REGN* p = m_pRegnTop; p != nullptr; p = p->next)
        if (p->select != 0) ApplyToSelected(*p, attr);
}

// ---- by index ----------------------------------------------------------------
// The operations differ in which bad indices they report; a success leaves the
// error code alone.

void CKelLayoutDraw::KelReportRegionNo() {
    m_ErrorCode = KEL_ERR_REGION_NO;
    DispErrorMessage(KEL_ERR_REGION_NO);
}

_APL_REGN* CKelLayoutDraw::KelRegionToSet(int index) {
    if (index < 0) {
        KelReportRegionNo();
        return nullptr;
    }
    return kel::RegionAt(m_pRegnTop, index);  // past the end: silent
}

_APL_REGN* CKelLayoutDraw::KelRegionToGet(int index) {
    _APL_REGN* r = kel::RegionAt(m_pRegnTop, index);  // null for a negative index too
    if (r == nullptr) KelReportRegionNo();
    return r;
}

void CKelLayoutDraw::SetLayoutAttrInfo(int index, _REGN_ATTR attr) {
    if (_APL_REGN* r = KelRegionToSet(index)) r->attr = attr;  // attrSet is not touched
}

_REGN_ATTR CKelLayoutDraw::GetLayoutAttrInfo(int index) {
    if (index < 0) return _REGN_ATTR{};  // the one getter silent on a negative index
    _APL_REGN* r = KelRegionToGet(index);
    return r != nullptr ? r->attr : _REGN_ATTR{};
}

void CKelLayoutDraw::SetLayoutExAttr(int index, _REGN_EXATTR exAttr) {
    if (_APL_REGN* r = KelRegionToSet(index)) StoreExAttr(r->attr, exAttr);
}

_REGN_EXATTR CKelLayoutDraw::GetLayoutExAttr(int index) {
    _APL_REGN* r = KelRegionToGet(index);
    return r != nullptr ? LoadExAttr(r->attr) : _REGN_EXATTR{};
}

void CKelLayoutDraw::SetLayoutDispAttr(int index, _DISP_ATTR dispAttr) {
    if (_APL_REGN* r = KelRegionToSet(index)) r->dispAttr = dispAttr;
}

_DISP_ATTR CKelLayoutDraw::GetLayoutDispAttr(int index) {
    _APL_REGN* r = KelRegionToGet(index);
    return r != nullptr ? r->dispAttr : _DISP_ATTR{};
}

// The table counts: a region without table data is passed over silently by
// the setters, while the getters report it and answer -1, as they do for a
// stored count of -1.

namespace {
std::int16_t* RowCount(_APL_REGN* r) { return (r && r->pTable) ? &r->pTable->rows : nullptr; }
std::int16_t* ColCount(_APL_REGN* r) { return (r && r->pTable) ? &r->pTable->cols : nullptr; }
}  // namespace

void CKelLayoutDraw::SetLayoutTableRow(int index, int rows) {
    if (std::int16_t* count = RowCount(KelRegionToSet(index))) *count = kel::Low16(rows);
}

void CKelLayoutDraw::SetLayoutTableCol(int index, int cols) {
    if (std::int16_t* count = ColCount(KelRegionToSet(index))) *count = kel::Low16(cols);
}

int CKelLayoutDraw::GetLayoutTableRow(int index) {
    const std::int16_t* count = RowCount(kel::RegionAt(m_pRegnTop, index));
    const int rows = count != nullptr ? *count : kNoCount;
    if (rows == kNoCount) KelReportRegionNo();
    return rows;
}

int CKelLayoutDraw::GetLayoutTableCol(int index) {
    const std::int16_t* count = ColCount(kel::RegionAt(m_pRegnTop, index));
    const int cols = count != nullptr ? *count : kNoCount;
    if (cols == kNoCount) KelReportRegionNo();
    return cols;
}
