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
// Each operation has its own failure rules, noted at each silent path; a
// reported failure sets 2005 and passes it to DispErrorMessage, and a success
// leaves the error code alone.

void CKelLayoutDraw::SetLayoutAttrInfo(int index, _REGN_ATTR attr) {
    if (index < 0) {
        m_ErrorCode = KEL_ERR_REGION_NO;
        DispErrorMessage(KEL_ERR_REGION_NO);
        return;
    }
    _APL_REGN* r = kel::RegionAt(m_pRegnTop, index);
    if (r == nullptr) return;  // past the end: silent
    r->attr = attr;            // attrSet is not touched
}

_REGN_ATTR CKelLayoutDraw::GetLayoutAttrInfo(int index) {
    _REGN_ATTR attr{};
    if (index < 0) return attr;  // silent
    _APL_REGN* r = kel::RegionAt(m_pRegnTop, index);
    if (r == nullptr) {
        m_ErrorCode = KEL_ERR_REGION_NO;
        DispErrorMessage(KEL_ERR_REGION_NO);
        return attr;
    }
    return r->attr;
}

void CKelLayoutDraw::SetLayoutExAttr(int index, _REGN_EXATTR exAttr) {
    if (index < 0) {
        m_ErrorCode = KEL_ERR_REGION_NO;
        DispErrorMessage(KEL_ERR_REGION_NO);
        return;
    }
    _APL_REGN* r = kel::RegionAt(m_pRegnTop, index);
    if (r == nullptr) return;  // past the end: silent
    StoreExAttr(r->attr, exAttr);
}

_REGN_EXATTR CKelLayoutDraw::GetLayoutExAttr(int index) {
    _APL_REGN* r = kel::RegionAt(m_pRegnTop, index);  // null for a negative index too
    if (r == nullptr) {
        m_ErrorCode = KEL_ERR_REGION_NO;
        DispErrorMessage(KEL_ERR_REGION_NO);
        return _REGN_EXATTR{};
    }
    return LoadExAttr(r->attr);
}

void CKelLayoutDraw::SetLayoutDispAttr(int index, _DISP_ATTR dispAttr) {
    if (index < 0) {
        m_ErrorCode = KEL_ERR_REGION_NO;
        DispErrorMessage(KEL_ERR_REGION_NO);
        return;
    }
    _APL_REGN* r = kel::RegionAt(m_pRegnTop, index);
    if (r == nullptr) return;  // past the end: silent
    r->dispAttr = dispAttr;
}

_DISP_ATTR CKelLayoutDraw::GetLayoutDispAttr(int index) {
    _APL_REGN* r = kel::RegionAt(m_pRegnTop, index);
    if (r == nullptr) {
        m_ErrorCode = KEL_ERR_REGION_NO;
        DispErrorMessage(KEL_ERR_REGION_NO);
        return _DISP_ATTR{};
    }
    return r->dispAttr;
}

// The table counts: a region without table data is passed over silently by
// the setters, while the getters report it and answer -1, as they do for a
// stored count of -1.

void CKelLayoutDraw::SetLayoutTableRow(int index, int rows) {
    if (index < 0) {
        m_ErrorCode = KEL_ERR_REGION_NO;
        DispErrorMessage(KEL_ERR_REGION_NO);
        return;
    }
    _APL_REGN* r = kel::RegionAt(m_pRegnTop, index);
    if (r == nullptr || r->pTable == nullptr) return;
    r->pTable->rows = kel::Low16(rows);
}

int CKelLayoutDraw::GetLayoutTableRow(int index) {
    _APL_REGN* r = kel::RegionAt(m_pRegnTop, index);
    const int rows = (r != nullptr && r->pTable != nullptr) ? r->pTable->rows : kNoCount;
    if (rows == kNoCount) {
        m_ErrorCode = KEL_ERR_REGION_NO;
        DispErrorMessage(KEL_ERR_REGION_NO);
    }
    return rows;
}

void CKelLayoutDraw::SetLayoutTableCol(int index, int cols) {
    if (index < 0) {
        m_ErrorCode = KEL_ERR_REGION_NO;
        DispErrorMessage(KEL_ERR_REGION_NO);
        return;
    }
    _APL_REGN* r = kel::RegionAt(m_pRegnTop, index);
    if (r == nullptr || r->pTable == nullptr) return;
    r->pTable->cols = kel::Low16(cols);
}

int CKelLayoutDraw::GetLayoutTableCol(int index) {
    _APL_REGN* r = kel::RegionAt(m_pRegnTop, index);
    const int cols = (r != nullptr && r->pTable != nullptr) ? r->pTable->cols : kNoCount;
    if (cols == kNoCount) {
        m_ErrorCode = KEL_ERR_REGION_NO;
        DispErrorMessage(KEL_ERR_REGION_NO);
    }
    return cols;
}
