// The message channel and the warning sound.
#include <map>
#include <memory>
#include <utility>

#include "kel/KelUser.h"

namespace {

struct Channel {
    std::map<HWND, std::shared_ptr<KelMessageHandler>> windows;
    std::uintptr_t nextId = 1;
};

Channel& TheChannel() {
    static Channel channel;
    return channel;
}

KelBeepHandler& TheBeep() {
    static KelBeepHandler beep;
    return beep;
}

}  // namespace

HWND KelCreateMessageWindow(KelMessageHandler handler) {
    Channel& c = TheChannel();
    // Handles are never reused, so a destroyed window's handle stays dead.
    HWND h = reinterpret_cast<HWND>(c.nextId++ * 16);
    c.windows[h] = std::make_shared<KelMessageHandler>(std::move(handler));
    return h;
}

void KelDestroyMessageWindow(HWND hWnd) { TheChannel().windows.erase(hWnd); }

BOOL IsWindow(HWND hWnd) { return TheChannel().windows.count(hWnd) != 0 ? TRUE : FALSE; }

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Channel& c = TheChannel();
    auto it = c.windows.find(hWnd);
    if (it == c.windows.end()) return 0;
    // Hold the handler: it may destroy its own window while it runs.
    std::shared_ptr<KelMessageHandler> handler = it->second;
    if (!handler || !*handler) return 0;
    return (*handler)(message, wParam, lParam);
}

void KelSetBeepHandler(KelBeepHandler handler) { TheBeep() = std::move(handler); }

BOOL MessageBeep(UINT type) {
    KelBeepHandler beep = TheBeep();  // a copy: the handler may replace itself
    if (beep) beep(type);
    return TRUE;
}
