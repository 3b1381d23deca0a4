/*
 * Decides what the form commands may do and what their menu texts say, from the instances,
 * definitions and strings passed in. The copy functions share CopiesOf, whose order by copy number
 * sets the order of stepping. Nothing here changes a document.
 */
#include "commands/FormCommandRules.h"

#include <algorithm>
#include <cstring>

#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"

// When deletion is not allowed, bit 1 outweighs bit 8: reasons 8 shows what blocks it, reasons 9
// refuses.
DeleteStep DeleteStepFor(uint16_t allowed, uint16_t reasons, bool ask) {
  if (allowed == 0) return (reasons & 1) == 0 && (reasons & 8) != 0 ? DeleteStep::kShowBlocking : DeleteStep::kRefuse;
  return ask ? DeleteStep::kAsk : DeleteStep::kRun;
}

// Copies share both definition and parent. The stable sort keeps the document's order among equal
// copy numbers.
std::vector<FormInstance*> CopiesOf(const FormInstance* instance) {
  std::vector<FormInstance*> out;
  if (instance == nullptr || instance->GetDocument() == nullptr) return out;
  for (FormInstance* i : instance->GetDocument()->GetInstanceList())
    if (i->GetDefinition() == instance->GetDefinition() && i->GetParent() == instance->GetParent()) out.push_back(i);
  std::stable_sort(out.begin(), out.end(),
                   [](const FormInstance* a, const FormInstance* b) { return a->GetCopyNumber() < b->GetCopyNumber(); });
  return out;
}

int HasOtherCopies(const FormInstance* instance) {
  if (instance == nullptr || instance->GetDefinition() == nullptr) return 0;
  if (instance->GetDefinition()->MaxCopies() == 1) return 0;
  return CopiesOf(instance).size() > 1 ? 1 : 0;
}

FormInstance* StepCopy(const FormInstance* instance, bool forward) {
  std::vector<FormInstance*> copies = CopiesOf(instance);
  if (copies.size() < 2) return nullptr;
  auto at = std::find(copies.begin(), copies.end(), instance);
  if (at == copies.end()) return nullptr;
  size_t k = static_cast<size_t>(at - copies.begin());
  size_t n = copies.size();
  // Wraps at both ends. Back from the first of three is (0 + 3 - 1) % 3 = 2; adding n first keeps
  // the unsigned index from going below zero.
  return copies[forward ? (k + 1) % n : (k + n - 1) % n];
}

int CanAddCopy(const FormShape* definition) { return definition != nullptr && definition->MaxCopies() != 1 ? 1 : 0; }

// Only the first %s is replaced, and other percent signs stay as they are, since this is no printf
// call.
std::string FormatMenuText(const char* pattern, const char* text) {
  std::string out = pattern ? pattern : "";
  size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, text ? text : "");
  if (out.size() > kMenuTextLimit) out.resize(kMenuTextLimit);
  return out;
}

bool InsertTitleAfterO(const char* menuText, const char* title, std::string& out) {
  out = menuText ? menuText : "";
  if (out.size() > kMenuTextLimit) out.resize(kMenuTextLimit);
  if (title == nullptr || *title == 0) return false;
  // The title goes before the tab that starts the shortcut: "Go to\tF5" with "Annex" becomes "Go
  // to Annex\tF5".
  size_t end = out.find('\t');
  if (end == std::string::npos) end = out.size();
  if (end == 0 || out[end - 1] != 'o') return false;
  out.insert(end, std::string(" ") + title);
  if (out.size() > kMenuTextLimit) out.resize(kMenuTextLimit);
  return true;
}

std::vector<FormShape*> FormsTakingACopy(FormDocument* document) {
  std::vector<FormShape*> out;
  FormCatalog* library = document != nullptr ? document->GetFormLibrary() : nullptr;
  if (library == nullptr) return out;
  for (uint16_t k = 0; k < library->MemberCount(); ++k) {
    FormShape* form = library->MemberAt(k);
    if (form == nullptr || form->FormKind() == 8) continue;
    char parent[9] = "";
    form->ParentForm().ToText(parent);
    if (parent[0] != 0) continue;
    // A maximum of 0 means no limit. Otherwise only top-level copies count: a form with a maximum
    // of 2 and two of them is left out.
    if (form->MaxCopies() != 0) {
      size_t copies = 0;
      for (FormInstance* i : document->GetInstanceList())
        if (i->GetDefinition() == form && i->GetParent() == nullptr) ++copies;
      if (copies >= form->MaxCopies()) continue;
    }
    out.push_back(form);
  }
  return out;
}
