// The message channel and the warning sound.
//
// A host registers one handler per view with KelCreateMessageWindow and gets
// a window handle for it. SendMessage calls the handler synchronously and
// returns its result; a null, unknown or destroyed handle does nothing and
// gives 0. A handler may call back into the layout object, send further
// messages, and even destroy its own window while it runs.
#pragma once

#include <functional>

#include "KelTypes.h"

typedef std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)> KelMessageHandler;

HWND KelCreateMessageWindow(KelMessageHandler handler);
void KelDestroyMessageWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// MessageBeep goes to the handler set here; an empty function restores the
// default, which makes no sound.
typedef std::function<void(UINT type)> KelBeepHandler;
void KelSetBeepHandler(KelBeepHandler handler);
BOOL MessageBeep(UINT type);
