#pragma once
// Win32 only. FormPrintRun prints a list of form instances on a page target
// true to size: each printed page of a form's sheet at its true paper position (the printer's physical
// offset corrected by the program INI's [Print] OffsetX/OffsetY, in
// hundredths of an inch), every copy of every form in turn, a client copy
// under the banner "CLIENT COPY — DO NOT FILE". A stop request between pages
// ends the run with 10261 and the document aborted.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "foundation/Status.h"
#include "render/PageDrawing.h"
#include "render/PageRenderer.h"

class FormInstance;

enum : StatusCode {
  kStatusFormNotPrintable = 130,  // a form's page cannot be laid out
};

class FormPrintRun {
 public:
  explicit FormPrintRun(const std::vector<FormInstance*>& forms);
  virtual ~FormPrintRun() = default;
  FormPrintRun(const FormPrintRun&) = delete;
  FormPrintRun& operator=(const FormPrintRun&) = delete;

  // The print command's values, in its order: trueSize (0: fit each page to
  // the printable area), listed (the forms as given), filingCopy (0: the
  // client copy), copies (below 1: one), title (the document's name), a
  // value passed to BeginDocument, fieldNames and statements (accepted;
  // nothing more is printed for them yet), useOffsets (0: the INI's offsets
  // are not applied).
  virtual StatusCode Run(PrintPageTarget* target, int16_t trueSize, int16_t listed, int16_t filingCopy, int16_t copies,
                 const char* title, int32_t value, int16_t fieldNames, int16_t statements, int16_t useOffsets);

  int PagesPrinted() const { return pages_; }
  static const char* ClientCopyBanner();

 protected:
  // The page of one form instance (tests give fixture layouts).
  virtual PageDrawing* MakeDrawing(StatusCode* status, FormInstance* instance);
  // The INI's alignment offsets, hundredths of an inch.
  virtual void ReadOffsets(int16_t* x, int16_t* y);

 private:
  StatusCode PrintForm(PrintPageTarget* target, FormInstance* instance, int trueSize, int clientCopy,
                       int useOffsets);
  StatusCode PrintPage(PrintPageTarget* target, PageDrawing* page, uint8_t index, int trueSize, int clientCopy,
                       int useOffsets);
  void DrawBanner(PrintPageTarget* target);

  std::vector<FormInstance*> forms_;
  int pages_ = 0;
};
