#pragma once
// The whole framework layer: our own classes under MFC 4.2's names over
// Win32. Where a class knowingly differs from MFC, a comment at the member
// says how. Decided once for the whole layer: nothing throws; a resource or
// window that cannot be made is a failure result (FALSE, null or -1), and
// the caller reports it. The UI runs on one thread: the handle maps, the
// frame list and the test hook are per process.
#include "framework/AfxString.h"
#include "framework/App.h"
#include "framework/CmdTarget.h"
#include "framework/Collections.h"
#include "framework/ControlBar.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "framework/FileDialog.h"
#include "framework/Frame.h"
#include "framework/Gdi.h"
#include "framework/Geometry.h"
#include "framework/HandleMap.h"
#include "framework/MdiFrame.h"
#include "framework/Menu.h"
#include "framework/Object.h"
#include "framework/ResourceIds.h"
#include "framework/TestHook.h"
#include "framework/Wnd.h"
