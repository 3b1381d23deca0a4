#include "app/MainFrame.h"

IMPLEMENT_DYNAMIC(MainFrame, MdiFrameBase)
