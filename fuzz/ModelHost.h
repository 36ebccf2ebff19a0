// The model host of the layout fuzzer: it owns a region list the way an
// application does and answers every message of the host protocol, with its
// behaviour in each answer taken from the fuzzer's input.
//
// It honours the protocol: it appends, deletes and restores records when
// asked (or, when the input says so, does not answer), takes undo points,
// answers scroll messages by calling ScrollHLayout / ScrollVLayout, and takes
// the head that WM_LAYOUT_NUMBER_END hands over. Before it changes its list it
// takes the object's head (m_pRegnTop), which the numbering clicks re-link,
// and it hands its head back after every change. Within what a host may do it
// also misbehaves on request: it repaints or passes its head again from
// inside a handler, passes a null head, scrolls or drops the band, undoes,
// deletes or selects from inside another message, changes its own list, or
// destroys its window.
//
// Every record carries a serial number in its first host field, so that the
// fuzzer can tell a record the library edited from one the host made anew.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzInput.h"
#include "KelLayout.h"

struct HostTable {
    _TABLE_INFO info{};
    std::vector<_CELL_REGN> cells;
};

class ModelHost {
public:
    ModelHost(FuzzInput& in, CDC* mainDC, CDC* otherDC);
    ~ModelHost();
    ModelHost(const ModelHost&) = delete;
    ModelHost& operator=(const ModelHost&) = delete;

    // The object the host talks to; replaced when the fuzzer makes a new one.
    void Attach(CKelLayoutDraw* object);
    CKelLayoutDraw* Object() const { return m_object; }

    HWND Window() const { return m_hWnd; }
    HWND DeadWindow() const { return m_deadWnd; }
    void DestroyWindow();
    void NewWindow();  // a fresh window; the object is told with SetDrawViewHandle

    // ---- the list ------------------------------------------------------------
    _APL_REGN* Head() const { return m_head; }
    bool Detached() const { return m_detached; }
    const std::vector<_APL_REGN*>& Live() const { return m_live; }
    bool IsLive(const _APL_REGN* r) const;
    static std::uint32_t Serial(const _APL_REGN* r) { return r->hostData0; }
    // The host's own list in order; traps on a cycle or a record it does not own.
    std::vector<_APL_REGN*> ListFrom(_APL_REGN* head) const;

    // Takes the object's head where the host is attached to it.
    void Sync();
    void GiveHead();
    void GiveNullHead();  // a host that passes a variable holding null

    // The host edits its own list, outside any message.
    _APL_REGN* AddOwnRecord(bool atHead);
    void RemoveOwnRecord(unsigned pick);
    // A table for a record from the input: odd, empty or negative counts,
    // sometimes no cell array.
    void GiveTable(_APL_REGN* r);
    // Keeps the cell array as large as rows x cols after the library stored a
    // count (the host owns the table and its cells).
    void FixTable(_TABLE_INFO* table);
    bool OwnsCell(const _CELL_REGN* cell) const;
    bool OwnsTable(const _TABLE_INFO* table) const;
    void CheckHostBytes() const;

    // ---- per call ------------------------------------------------------------
    void BeginCall(bool isMerge);
    int UndoPointsInCall() const { return m_undoInCall; }
    bool ListChangedSince(std::uint64_t generation) const { return m_generation != generation; }
    std::uint64_t Generation() const { return m_generation; }
    void Bump() { ++m_generation; }  // the list order may change (a numbering click)
    void SetGestureGeneration(std::uint64_t g) { m_gestureGeneration = g; }

    // The device context state a drawing call must give back.
    struct DcState {
        int rop;
        CPen* pen;
        CBrush* brush;
    };
    static DcState StateOf(const CDC& dc) { return {dc.GetROP2(), dc.GetCurrentPen(), dc.GetCurrentBrush()}; }
    static bool Same(const DcState& a, const DcState& b) {
        return a.rop == b.rop && a.pen == b.pen && a.brush == b.brush;
    }

    // Set when the host did something that cuts a running gesture short
    // (passed a null head while a drag held a record).
    bool TakeGestureBreak() {
        const bool b = m_gestureBreak;
        m_gestureBreak = false;
        return b;
    }
    bool gestureRunning = false;

private:
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Misbehave(std::uint8_t how);
    _APL_REGN* NewRecord();
    void FreeRecord(_APL_REGN* r);
    void LinkAtEnd(_APL_REGN* r);
    void CheckAppend(const _APPEND_INFO& info) const;
    void CheckChanged(WPARAM index, LPARAM record) const;
    // Runs a drawing call of the object on a device context and checks that
    // the context gets its state back.
    template <class Call>
    void OnDC(CDC* dc, Call call);
    CDC* PickDC();

    FuzzInput& m_in;
    CDC* m_mainDC;
    CDC* m_otherDC;
    CKelLayoutDraw* m_object = nullptr;
    HWND m_hWnd = nullptr;
    HWND m_deadWnd = nullptr;

    _APL_REGN* m_head = nullptr;
    bool m_detached = false;
    std::vector<_APL_REGN*> m_live;
    std::uint32_t m_nextSerial = 1;
    std::uint32_t m_callFirstSerial = 1;
    bool m_reentered = false;  // a handler ran a command of the object
    std::vector<std::unique_ptr<HostTable>> m_tables;   // kept to the end
    std::vector<_APL_REGN> m_undo;
    bool m_hasUndo = false;

    int m_depth = 0;
    int m_undoInCall = 0;
    bool m_isMerge = false;
    std::uint64_t m_generation = 0;
    std::uint64_t m_gestureGeneration = 0;
    bool m_gestureBreak = false;
};

// The host bytes of a record, written when the host makes it and never
// touched by the library.
constexpr std::uint32_t kHostGuard = 0x5EC0DE5Au;
