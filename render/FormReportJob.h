#pragma once
// Win32 only. The item report of an entry that carries the return's summary:
// every page's heading names the return (the main form's name and EIN, the
// library's 4100 rows 6 and 7), and the first page holds a table of the
// return's key amounts (the library's 4220 rows: label, form, field), each
// value whole with the user's separators, right-aligned in one column.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/PrintJob.h"

class FormDocument;
class FormInstance;
class FormLibrary;
class FormPairResource4200;
class FormPairResource4205;
class FormPairResource4220;

enum : uint16_t {
  kStringFormReportFor = 11162,
  kStringFormReportSubtitle = 11163,
  kStringFormReportSummary = 11164,
};

class FormReportJob : public PrintJob {
 public:
  FormReportJob(PrintItemSource* source, HGLOBAL* setup, uint16_t textId, uint16_t iconId, uint16_t flags,
                FormDocument* ret);
  ~FormReportJob() override;

  // The main form's name and EIN, joined by a separator; 501 without the
  // main form, 3 without a return.
  StatusCode GetReturnIdentification(std::string& out);
  // A value's text as a whole number with the user's separators; a text
  // that is no number comes back as it is.
  std::string FormatAmount(const std::string& value) const;
  // The summary table's lines: label, separator, blanks and the value, so
  // that the values end in one column.
  StatusCode FormTableLines(std::vector<std::string>& out);
  // The amount line: the label and amount of the library's 4205 (else 4200) record.
  StatusCode MakeAmountText(std::string& label, std::string& amount);
  FormInstance* ReportForm() const { return reportForm_; }
  char DecimalSeparator() const { return decimal_[0]; }
  char ThousandsSeparator() const { return thousands_[0]; }

 protected:
  StatusCode PrintPageHeader(CDC* dc) override;
  StatusCode PrintPageFooter(CDC* dc) override;
  StatusCode PrintFirstPageBlock(CDC* dc) override;
  StatusCode PrintSummaryBlock(CDC* dc);
  StatusCode PrintAmountLine(CDC* dc);
  StatusCode LoadReportTables();
  // The report form: the return's copy 0 of the 4205 (else 4200) record's
  // form, looked up only; none is made.
  StatusCode FindReportForm();
  void PrintCentredWrapped(CDC* dc, const std::string& text);

 private:
  FormLibrary* Library() const;
  // The field's text on the return's copy 0 of the form; 501 when the form
  // has no such field.
  StatusCode FieldText(const NameKey& form, const NameKey& field, std::string& out, bool* haveForm);

  char decimal_[2] = ".";
  char thousands_[2] = ",";
  int firstPage_ = 1;
  int labelChoice_ = 1;
  FormDocument* ret_;
  FormInstance* reportForm_ = nullptr;
  FormPairResource4205* pair4205_ = nullptr;
  FormPairResource4200* pair4200_ = nullptr;
  FormPairResource4220* pair4220_ = nullptr;
};
