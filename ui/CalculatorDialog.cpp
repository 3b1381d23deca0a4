#include "ui/CalculatorDialog.h"

IMPLEMENT_DYNAMIC(CalculatorDialog, BaseDialog)

CalculatorDialog::CalculatorDialog(CCmdTarget* owner, HINSTANCE textModule)
    : BaseDialog(8001, nullptr), owner_(owner), textModule_(textModule) {}
