#include "render/FormReportJob.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/ResourceForms.h"
#include "foundation/LinkedList.h"
#include "render/PageDrawing.h"
#include "render/ResourceString.h"
#include "resources/FormLibrary.h"
#include "resources/KeyedTables.h"

namespace {
const char kIdentificationSeparator[] = ", EIN ";
const char kLabelSeparator[] = ": ";
const char kHeaderSeparator[] = " ";
const char kNoForm[] = "-";     // the value of a row whose form the return lacks
const char kNoValue[] = "0";
const char kNoLabel[] = "Amount";

std::string LoadString(uint16_t id) {
  ResourceString text;
  text.Load(id);
  return text.Text() != nullptr ? text.Text() : "";
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}
}  // namespace

FormReportJob::FormReportJob(PrintItemSource* source, HGLOBAL* setup, uint16_t textId, uint16_t iconId,
                             uint16_t flags, FormDocument* ret)
    : PrintJob(source, setup, textId, iconId, flags), ret_(ret) {
  ::GetProfileStringA("intl", "sDecimal", ".", decimal_, sizeof decimal_);
  ::GetProfileStringA("intl", "sThousand", ",", thousands_, sizeof thousands_);
}

FormReportJob::~FormReportJob() {
  delete pair4205_;
  delete pair4200_;
  delete pair4220_;
}

FormLibrary* FormReportJob::Library() const {
  auto* forms = ret_ != nullptr ? dynamic_cast<LibraryForms*>(ret_->GetFormLibrary()) : nullptr;
  return forms != nullptr ? forms->Library() : nullptr;
}

std::string FormReportJob::FormatAmount(const std::string& value) const {
  std::string digits;
  bool negative = false, number = false;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits += c;
      number = true;
    } else if (c == '-' || c == '(') {
      negative = true;
    } else if (c == '.') {
      break;  // the cents are not printed
    } else if (c != ',' && c != ' ' && c != ')' && c != '$') {
      return value;
    }
  }
  if (!number) return value;
  const size_t first = digits.find_first_not_of('0');
  digits = first == std::string::npos ? "0" : digits.substr(first);
  if (digits == "0") return digits;
  if (negative) digits.insert(0, "-");
  char decimal[2] = {decimal_[0], 0}, thousands[2] = {thousands_[0], 0};
  NUMBERFMTA format = {};
  format.NumDigits = 0;
  format.LeadingZero = 0;
  format.Grouping = 3;
  format.lpDecimalSep = decimal;
  format.lpThousandSep = thousands;
  format.NegativeOrder = 1;
  char out[64] = "";
  if (::GetNumberFormatA(LOCALE_USER_DEFAULT, 0, digits.c_str(), &format, out, sizeof out) == 0) return digits;
  return out;
}

StatusCode FormReportJob::FieldText(const NameKey& form, const NameKey& field, std::string& out, bool* haveForm) {
  out.clear();
  FormInstance* instance = ret_ != nullptr ? ret_->FindInstance(form, 0) : nullptr;
  if (haveForm != nullptr) *haveForm = instance != nullptr;
  if (instance == nullptr) return kStatusOk;
  const uint16_t f = instance->GetDefinition() != nullptr ? instance->GetDefinition()->FindField(field) : 0;
  if (f == 0) return 501;
  TextString text;
  uint16_t attrWord = 0;
  uint8_t attrByte = 0;
  StatusCode st = GetFieldTextSource().CellText(instance, f, 0, text, attrWord, attrByte);
  if (st == kStatusOk && text.Text() != nullptr) out = Trim(text.Text());
  return st;
}

StatusCode FormReportJob::GetReturnIdentification(std::string& out) {
  out.clear();
  if (ret_ == nullptr) return kStatusJobNoMemory;
  FormLibrary* library = Library();
  if (library == nullptr) return 501;
  StringTableResource main(library, 7000);
  TextString mainName;
  StatusCode st = main.Open();
  if (st == kStatusOk) st = main.GetString(0, mainName);
  main.Close();
  if (st != kStatusOk || mainName.Text() == nullptr) return 501;
  const NameKey form(mainName.Text());
  if (ret_->FindInstance(form, 0) == nullptr) return 501;
  StringTable4100 names(library);
  NameKey nameField, einField;
  st = names.Open();
  if (st == kStatusOk) st = names.GetRow(6, nameField);
  if (st == kStatusOk) st = names.GetRow(7, einField);
  names.Close();
  if (st != kStatusOk) return st;
  std::string name, ein;
  if ((st = FieldText(form, nameField, name, nullptr)) != kStatusOk) return st;
  if ((st = FieldText(form, einField, ein, nullptr)) != kStatusOk) return st;
  out = name;
  if (!ein.empty()) out += out.empty() ? ein : kIdentificationSeparator + ein;
  return kStatusOk;
}

void FormReportJob::PrintCentredWrapped(CDC* dc, const std::string& text) {
  HDC hdc = dc->GetSafeHdc();
  const int width = PageWidth(dc) - textIndent_;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.size();
    SIZE size = {};
    ::GetTextExtentPoint32A(hdc, text.c_str() + start, int(end - start), &size);
    while (size.cx > width && end > start + 1) {
      const size_t blank = text.rfind(' ', end - 1);
      end = blank != std::string::npos && blank > start ? blank : end - 1;
      ::GetTextExtentPoint32A(hdc, text.c_str() + start, int(end - start), &size);
    }
    const std::string line = text.substr(start, end - start);
    PrintText(dc, AlignX(dc, line, 2), currentLine_ * lineHeight_, line.data(), int(line.size()));
    currentLine_ = uint16_t(currentLine_ + 2);
    start = end;
    while (start < text.size() && text[start] == ' ') ++start;
  }
}

StatusCode FormReportJob::PrintPageHeader(CDC* dc) {
  if (ret_ == nullptr) return kStatusJobNoMemory;
  Select(dc, headingFont_);
  const std::string label = LoadString(kStringFormReportFor);
  std::string id;
  const StatusCode st = GetReturnIdentification(id);
  if (st != kStatusOk || id.empty()) {
    PrintText(dc, AlignX(dc, label, 2), currentLine_ * lineHeight_, label.data(), int(label.size()));
    currentLine_ = uint16_t(currentLine_ + 2);
  } else {
    PrintCentredWrapped(dc, label + kHeaderSeparator + id);
  }
  const std::string subtitle = LoadString(kStringFormReportSubtitle);
  PrintText(dc, AlignX(dc, subtitle, 2), currentLine_ * lineHeight_, subtitle.data(), int(subtitle.size()));
  currentLine_ = uint16_t(currentLine_ + 3);
  return st;
}

StatusCode FormReportJob::PrintPageFooter(CDC* dc) {
  Select(dc, normalFont_);
  PrintDateLine(dc, linesPerPage_ + 2, 1);
  Select(dc, normalFont_);
  PrintPageNumber(dc, linesPerPage_ + 2, 2);
  return kStatusOk;
}

StatusCode FormReportJob::PrintFirstPageBlock(CDC* dc) {
  if (!firstPage_) return kStatusOk;
  const StatusCode st = PrintSummaryBlock(dc);
  if (st == kStatusOk) firstPage_ = 0;
  return st;
}

StatusCode FormReportJob::PrintSummaryBlock(CDC* dc) {
  Select(dc, boldItalicFont_);
  StatusCode st = LoadReportTables();
  if (st != kStatusOk) return st;
  const std::string title = LoadString(kStringFormReportSummary);
  PrintText(dc, 0, currentLine_ * lineHeight_, title.data(), int(title.size()));
  currentLine_ = uint16_t(currentLine_ + 2);
  std::vector<std::string> lines;
  st = FormTableLines(lines);
  if (st != kStatusOk) return st;
  Select(dc, normalFont_);
  for (const std::string& line : lines) {
    PrintText(dc, 0, currentLine_ * lineHeight_, line.data(), int(line.size()));
    ++currentLine_;
  }
  currentLine_ = uint16_t(currentLine_ + 2);
  return kStatusOk;
}

StatusCode FormReportJob::LoadReportTables() {
  if (ret_ == nullptr) return kStatusJobNoMemory;
  FormLibrary* library = Library();
  if (library == nullptr) return kStatusJobFailed;
  if (pair4205_ == nullptr) pair4205_ = new FormPairResource4205(library);
  if (pair4200_ == nullptr) pair4200_ = new FormPairResource4200(library);
  if (pair4220_ == nullptr) pair4220_ = new FormPairResource4220(library);
  if (pair4205_ == nullptr || pair4200_ == nullptr || pair4220_ == nullptr) return kStatusJobNoMemory;
  return FindReportForm();
}

StatusCode FormReportJob::FindReportForm() {
  if (pair4205_ == nullptr || pair4200_ == nullptr) return kStatusJobFailed;
  NameKey form;
  if (pair4205_->GetFirstName(form) != kStatusOk || form == NameKey()) {
    if (pair4200_->GetFirstName(form) != kStatusOk || form == NameKey()) {
      reportForm_ = nullptr;
      return kStatusOk;
    }
  }
  reportForm_ = ret_->FindInstance(form, 0);
  return kStatusOk;
}

StatusCode FormReportJob::FormTableLines(std::vector<std::string>& out) {
  out.clear();
  if (pair4220_ == nullptr) {
    const StatusCode st = LoadReportTables();
    if (st != kStatusOk) return st;
  }
  LinkedList rows;
  if (ReadFormPairRows(*pair4220_, rows) != kStatusOk) return kStatusJobNoMemory;
  std::vector<FormPairItem*> items;
  LinkedListIterator it(&rows);
  for (void* p = it.First(); p != nullptr; p = it.Next()) items.push_back(static_cast<FormPairItem*>(p));
  size_t longest = 0;
  for (FormPairItem* item : items)
    longest = std::max(longest, std::string(item->text.Text() != nullptr ? item->text.Text() : "").size());
  StatusCode st = kStatusOk;
  for (FormPairItem* item : items) {
    const std::string label = item->text.Text() != nullptr ? item->text.Text() : "";
    if (label.empty() || st != kStatusOk) continue;
    std::string value;
    bool haveForm = false;
    st = FieldText(item->firstName, item->secondName, value, &haveForm);
    if (st != kStatusOk) continue;
    value = haveForm ? FormatAmount(value.empty() ? kNoValue : value) : kNoForm;
    std::string line = label + kLabelSeparator;
    const size_t width = longest + 12;
    if (line.size() + value.size() < width) line.append(width - line.size() - value.size(), ' ');
    out.push_back(line + value);
  }
  for (FormPairItem* item : items) delete item;
  return st;
}

StatusCode FormReportJob::MakeAmountText(std::string& label, std::string& amount) {
  label.clear();
  amount.clear();
  StatusCode st = pair4205_ == nullptr ? LoadReportTables() : StatusCode(kStatusOk);
  if (st != kStatusOk) return st;
  TextString text;
  NameKey field;
  FormPairResource* record = pair4205_;
  if (pair4205_->GetSecondName(field) != kStatusOk || field == NameKey()) {
    record = pair4200_;
    labelChoice_ = 0;
    if (pair4200_->GetSecondName(field) != kStatusOk) field = NameKey();
  }
  if (labelChoice_ && pair4205_->GetText(text) == kStatusOk && text.Text() != nullptr && *text.Text()) {
    label = text.Text();
  } else if (pair4200_->GetText(text) == kStatusOk && text.Text() != nullptr && *text.Text()) {
    label = text.Text();
    labelChoice_ = 0;
  } else {
    label = kNoLabel;
  }
  std::string value;
  if (reportForm_ == nullptr) {
    value = kNoForm;
  } else {
    NameKey form;
    record->GetFirstName(form);
    st = FieldText(form, field, value, nullptr);
    if (st != kStatusOk) return st;
    if (value.empty()) value = kNoValue;
  }
  amount = value.empty() ? " " : FormatAmount(value);
  return kStatusOk;
}

StatusCode FormReportJob::PrintAmountLine(CDC* dc) {
  std::string label, amount;
  const StatusCode st = MakeAmountText(label, amount);
  if (st != kStatusOk) return st;
  const std::string line = label + kLabelSeparator + amount;
  PrintText(dc, 0, currentLine_ * lineHeight_, line.data(), int(line.size()));
  currentLine_ = uint16_t(currentLine_ + 2);
  return kStatusOk;
}
