#pragma once
// Win32 only. FormPrintRun prints a list of form instances on a page target
// true to size: each printed page of a form's sheet at its true paper position (the printer's physical
// offset corrected by the program INI's [Print] OffsetX/OffsetY, in
// hundredths of an inch), every copy of every form in turn, a client copy
// under the banner "CLIENT COPY — DO NOT FILE". A table whose rows do not fit
// its visible rows prints "See Statement n" in its last visible row, and a
// statement page with all its rows follows the form (or the run's forms).
// A stop request between pages ends the run with 10261 and the document
// aborted.
#include <windows.h>

#include <cstdint>
#include <string>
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
  // value passed to BeginDocument, fieldNames (1: each cell carries its
  // field's name, for library authors), statements (1: a form's statements
  // follow it, 0: they follow the run's forms), useOffsets (0: the INI's
  // offsets are not applied).
  virtual StatusCode Run(PrintPageTarget* target, int16_t trueSize, int16_t listed, int16_t filingCopy, int16_t copies,
                 const char* title, int32_t value, int16_t fieldNames, int16_t statements, int16_t useOffsets);

  int PagesPrinted() const { return pages_; }
  int StatementsPrinted() const { return statementCount_; }
  static const char* ClientCopyBanner();
  // The text put in a table's last visible row: "See Statement n".
  static std::string StatementReference(int number);
  // The program INI's [Print] OffsetX/OffsetY, hundredths of an inch.
  static void IniOffsets(int16_t* x, int16_t* y);
  // One page for checking the printer's alignment, in a document the
  // caller began: rulers in tenths of an inch along the top and left, a
  // cross one inch in from the top left corner, corner marks half an inch in
  // from each corner and the offsets, all moved by the offsets as forms are.
  static StatusCode PrintAlignmentPage(PrintPageTarget* target, int16_t offsetX, int16_t offsetY);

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

  // One overflowing table: where its reference goes and what its statement
  // page lists.
  struct Statement {
    int number = 0;
    uint16_t group = 0;
    uint16_t referenceRow = 0;
    std::string title;
    std::vector<std::string> headings;
    std::vector<int> widths;    // column widths, fine units
    std::vector<bool> right;    // right-aligned columns
    std::vector<std::vector<std::string>> rows;
  };
  void FindStatements(PageDrawing* page);
  void DrawStatementReferences(PrintPageTarget* target, PageDrawing* page, int top, int bottom);
  void DrawFieldNames(PrintPageTarget* target, PageDrawing* page, int top, int bottom);
  StatusCode PrintStatements(PrintPageTarget* target, int clientCopy);
  StatusCode PrintStatement(PrintPageTarget* target, const Statement& statement, int clientCopy);

  std::vector<FormInstance*> forms_;
  int pages_ = 0;
  int fieldNames_ = 0;
  int statementCount_ = 0;
  std::vector<Statement> found_;    // the form being printed
  std::vector<Statement> pending_;  // waiting for their pages
};
