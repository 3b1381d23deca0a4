#pragma once
// A colour-text control over the shared text source whose form links open
// the linked form in the control's document: the key names the form
// ("F4562") and may name a field after a dot ("F4562.L17"). The form's
// first copy in the active return is shown, made through the document's
// link resolver when the return holds none; every missing step ends the
// link silently.
//
// Win32 only.
#include <string>

#include "foundation/Status.h"
#include "ui/TextDisplayControl.h"

class FormLinkTextControl : public ColourTextControl {
  DECLARE_DYNAMIC(FormLinkTextControl)
 public:
  // document: the control's document (a ReturnFileDocument for links to work).
  FormLinkTextControl(StatusCode* status, DocumentObject* document);
  void OnFormLink(const std::string& formKey) override;
};
