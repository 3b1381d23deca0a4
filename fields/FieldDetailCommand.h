#pragma once
// The detail of the open line (commands 12213 and 10011, a line's button):
// the engine finds, or makes, the statement or schedule behind the line of
// the view's instance and the document shows it at its position. A line
// with nothing behind it says so (10597).
#include <cstdint>

class FieldGridWindow;
class FormInstance;

enum : uint16_t { kTextNoDetail = 10597 };

class FieldDetailCommand {
 public:
  explicit FieldDetailCommand(FieldGridWindow* view);
  virtual ~FieldDetailCommand() = default;
  // 0 when the detail was shown or there is nothing to do, 1 when showing
  // it failed.
  virtual uint16_t Run();

 private:
  FieldGridWindow* view_;
  FormInstance* instance_;
};
