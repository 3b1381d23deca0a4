#pragma once
// Where the preparer stands in a return's interview: return-scope
// component 10090. Version 1 holds the current page (key, instance id or
// row, mode), the loop selections, a history of at most 128 (page key,
// instance id or row) entries and the confirmed marks (per page key, the
// instances on which Continue passed it). Everything is kept by name, so a
// changed script drops unknown keys rather than misplacing the preparer.
// Changing it never marks the file or the return modified.
//
// Stored form: u16 version 1; the current page text, u32 instance, u16
// mode; u16 count and (u16 variable id, u32 value) selections; u16 count
// and (text, u32 instance) history entries; u16 count and (text, u16
// count, u32 instances) marks.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/DocumentComponent.h"

class InterviewStateComponent : public DocumentComponent {
 public:
  enum : uint16_t { kKey = 10090, kVersion = 1, kHistoryLimit = 128 };
  struct Step {
    std::string page;
    uint32_t instance = 0;  // instance id, or a row for a row loop
    bool operator==(const Step& o) const { return page == o.page && instance == o.instance; }
  };

  InterviewStateComponent() = default;
  // Joins the return's components.
  InterviewStateComponent(StatusCode* status, FormDocument* document);
  // The return's component, made (and attached) when missing; null with
  // the status when it cannot be made.
  static InterviewStateComponent* GetOrCreate(StatusCode* status, FormDocument* document);
  static InterviewStateComponent* Find(FormDocument* document);

  const Step& GetCurrent() const { return current_; }
  uint16_t GetMode() const { return mode_; }
  void SetCurrent(const Step& step, uint16_t mode) { current_ = step; mode_ = mode; }
  void ClearCurrent() { current_ = Step(); }

  const std::vector<Step>& History() const { return history_; }
  // Appends; the oldest entry goes beyond the limit.
  void PushHistory(const Step& step);
  bool PopHistory(Step* out);
  void ClearHistory() { history_.clear(); }

  uint32_t GetSelection(uint16_t id) const;
  void SetSelection(uint16_t id, uint32_t value);

  bool IsConfirmed(const std::string& page, uint32_t instance) const;
  void SetConfirmed(const std::string& page, uint32_t instance, bool on);
  // Drops the entries that name pages the predicate rejects.
  void DropUnknown(bool (*known)(void* context, const std::string& page), void* context);

  StatusCode Write(ByteWriter& out) const override;
  StatusCode Read(ByteReader& in, int& keep) override;
  const ComponentClassInfo* GetClassInfo() const override;
  static ComponentClassInfo classInfo;
  // Adds the class to the component registry (done by the start-up).
  static void RegisterClass();

 private:
  Step current_;
  uint16_t mode_ = 1;
  std::vector<std::pair<uint16_t, uint32_t>> selections_;
  std::vector<Step> history_;
  std::vector<std::pair<std::string, std::vector<uint32_t>>> marks_;
};
