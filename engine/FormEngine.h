#pragma once
// The form work engine: runs a library's compiled calculations and checks over
// the returns an EngineHost presents, keeping calculated fields current as the
// user types, copies come and go, and overrides are set or lifted.
//
// Each change marks the rules that read it dirty in the instances they live in
// (through the reverse index of the library's references) and queues those
// instances. Work is taken one instance at a time: the active return first,
// then by lowest dirty rank, copy and arrival. Results are stored only when they
// differ from the stored value, so a settled return stores nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/EngineHost.h"
#include "engine/calc/CalcProgram.h"
#include "foundation/RootObject.h"

class CheckEngine;
class FilePath;
class ResourceRoot;
class ReviewList;

enum : StatusCode {
  kStatusMainFile = 580,       // the main file (rates and year constants) is missing or bad
  kStatusFieldCalculated = 4,  // a typed value refused on a calculated field
  kStatusEngineBusy = 25208,   // form work asked for while it runs
  kStatusNoSource = 501,       // a field without a rule has no source to open
  kStatusReviewListsItems = 25154,  // export refused: the review list holds items
};
constexpr uint16_t kEngineHintCalculated = 10608;

struct Finding {
  uint8_t severity;
  uint16_t field;
  uint16_t rule;  // index in the form's program; 0xFFFF: the engine's own
  std::string id;
  std::string text;
  uint16_t sub = 0;  // the row of a table line the finding is on
};

// Call-back for instances finished outside the runner and for the pending
// count going from 0 to 1 (then `finished` is kNoInstance).
using WorkCallback = int (*)(void* context, InstanceId finished, uint32_t pending);

// The engine's way to the user: the shell loads message text `textId` (with
// the placeholder put in) and caption `captionId` and shows them; answers the
// button chosen, or `dflt`.
using EngineShowMessageFn = uint16_t (*)(void* context, StatusCode* status, uint16_t textId,
                                         const char* placeholder, uint16_t captionId, uint16_t style,
                                         uint16_t dflt);

// Message texts of the engine (the message module's 2160-2179).
enum : uint16_t {
  kTextMainFileName = 2150,         // the main file's name, resolved by the shell
  kTextCalculationsStale = 2160,    // a library's forms changed since its calculations were compiled
  kTextCalculationsDamaged = 2161,  // a library's calculations cannot be read
  kTextCalculationsCaption = 2163,
};

// The main file: "XPRF", u16 format version, u16 tax year (MSB first).
constexpr uint16_t kMainFileVersion = 1;

class FormEngine : public RootObject {
public:
  explicit FormEngine(EngineHost* host);
  // The engine of a session: reads the main file (580 when it is missing or
  // of another version; nothing is done when *status is already set). The
  // host comes later, with the document set (SetHost).
  FormEngine(StatusCode* status, const FilePath& mainFile, ResourceRoot* root);
  ~FormEngine() override;
  FormEngine(const FormEngine&) = delete;
  FormEngine& operator=(const FormEngine&) = delete;

  // Reads and verifies a compiled library image (583 / 581 refused, the engine
  // then calculates nothing), or takes a library already verified.
  StatusCode LoadLibrary(const uint8_t* data, size_t size, std::string* why = nullptr);
  StatusCode UseLibrary(const CalcLibrary& lib);
  bool CalculationsOn() const { return loaded_; }
  const CalcLibrary& Library() const { return lib_; }

  // The first activation of a return queues every rule of every instance.
  // Answers 0 when its library has calculations off (the return still opens).
  int ActivateReturn(ReturnId ret);
  // Queues every rule of every instance of a return ("recalculate the return").
  void Recalculate(ReturnId ret);
  // Deactivates one return, or every return with kNoInstance.
  void DeactivateReturn(ReturnId ret);

  // Notices from the host.
  void OnValueStored(InstanceId, uint16_t field, uint16_t sub, HostOrigin origin);
  void OnInstanceAttached(InstanceId);
  void OnInstanceDetaching(InstanceId);  // relations must still stand

  // Runs a field's rules again: its calc or default rule, every check placed
  // on it and its readers (field 0: every rule of the instance). `sub`,
  // `reason` and `flags` come with the notice and select nothing. Answers 0,
  // or 5 for an instance whose form has no calculations.
  StatusCode Recheck(InstanceId id, uint16_t field, uint16_t sub, uint16_t reason, uint16_t flags);

  // Status 4 (hint 10608) when the user may not type into (field): it is
  // calculated and its override switch is off. 0 otherwise.
  StatusCode CheckUserStore(InstanceId, uint16_t field, uint16_t* hint) const;
  // The rule's value for a calculated field, whatever is stored; false when
  // the field has no calc rule.
  bool CalculatedValue(InstanceId, uint16_t field, HostValue* out);
  bool IsCalculated(uint16_t form, uint16_t field) const;
  // What a rule of the instance loads for one reference while working out
  // row `sub` of its target: the amount (kHostSet when any); false on
  // overflow.
  bool ReadReference(InstanceId id, const CalcRef& ref, uint16_t sub, HostValue* out);

  // Works off one queued instance. flag 0 (idle): stops after kIdleBudget rule
  // evaluations and answers kNoInstance, the instance staying queued; flag 1:
  // finishes the instance. Answers the finished instance, or kNoInstance when
  // nothing was queued or the slice stopped. 25208 while already working.
  InstanceId WorkOffOne(StatusCode* status, int flag);
  // Works until nothing is queued. Answers 0 or 25208.
  StatusCode RunAll();
  // Works one return's instances now, announcing each through the call-back.
  StatusCode Settle(ReturnId ret);
  uint32_t PendingCount() const { return pending_; }
  // True while some instance of the return is queued.
  bool HasPendingWork(ReturnId ret) const;
  void SetCallback(WorkCallback cb, void* context) { callback_ = cb; cbContext_ = context; }

  // ---- Preparation at start-up, in this order; each step after the first
  // does nothing once *status is set. ----
  // The host comes with the document set; the check engine and the review
  // list the engine owns follow it.
  void SetHost(EngineHost* host);
  // 0 when the root is loaded and its stamp is `stamp`.
  StatusCode CheckResources(ResourceRoot* root, uint32_t stamp);
  // The folder the program works in.
  void PrepareFolder(StatusCode* status, const FilePath& folder, ResourceRoot* root);
  // Reads every library's calculations and checks each form's directory hash
  // against the loaded definition. A library that fails has calculations off
  // (582 changed forms, 581 / 583 unreadable); that does not end start-up.
  void PrepareLibraries(StatusCode* status, uint32_t stamp, ResourceRoot* root);
  // Rate tables (read with the main file) and transfers (read with the
  // libraries): kept for the steps' order, nothing more to do.
  void PrepareTables(StatusCode* status, uint32_t stamp, ResourceRoot* root);
  // The field links of each library's linked library become implicit rules of
  // the library's calculations (AddFieldLinks); the linked library's returns
  // then activate on them, reading the return they link to (EngineHost::
  // LinkedReturn) and storing what they carry with origin Transfer.
  void PrepareLinks(StatusCode* status, uint32_t stamp, ResourceRoot* root);
  void PrepareTransfers(StatusCode* status, uint32_t stamp, ResourceRoot* root);
  // After the engine is deleted; the main file is read whole, so 0.
  static StatusCode FinalCleanup();
  void SetMessageCallback(EngineShowMessageFn fn, void* context) { showMessage_ = fn; msgContext_ = context; }
  uint16_t TaxYear() const { return taxYear_; }

  // A library's state after PrepareLibraries: 0 calculations on, 202 none,
  // 581 / 582 / 583 calculations off.
  StatusCode LibraryStatus(const char* name) const;
  // At the activation of a return of the library (or of the library linked to
  // it, which answers as that library): the first time, its
  // calculations are loaded (answers 0), or, when they are off, its message
  // (2160 for changed forms, else 2161) is shown once and the status answered;
  // the return then opens with its entered values. The engine runs one
  // library's calculations; another library answers 202.
  StatusCode ActivateLibrary(const char* name);
  // The calculations PrepareLibraries read for a library that is not the
  // loaded one (its transfer rows are read without loading it); null for the
  // loaded library, a library without calculations or with them off.
  const CalcLibrary* PreparedCalculations(const std::string& name) const;

  // The session's check engine and review list, owned by the engine and made
  // when its first library loads (LoadLibrary, UseLibrary, ActivateLibrary):
  // the check engine's entries are then reread from each library loaded.
  // Null before a library loads (or when they cannot be allocated).
  CheckEngine* GetCheckEngine() { return checks_; }
  ReviewList* GetReviewList() { return review_; }

  // Findings of an instance (checks, overrides, arithmetic faults).
  const std::vector<Finding>& FindingsOf(InstanceId id) const;
  uint64_t Evaluations() const { return evaluations_; }

  static constexpr uint32_t kIdleBudget = 2000;
  static constexpr uint32_t kSettleFactor = 50;

private:
  struct Dep {
    uint16_t form;  // the form whose rule reads the field
    uint16_t rule;
    CalcRelation relation;
    uint16_t field2;
  };
  struct InstState {
    std::vector<uint64_t> dirty;
    uint16_t form = 0xFFFF;  // the library form the dirty bits are of
    uint16_t minRank = 0xFFFF;
    bool queued = false;
    bool known = false;
    uint32_t seq = 0;
    uint64_t key = 0;
    std::vector<Finding> findings;
  };
  struct HeapEntry {
    uint64_t key;
    InstanceId id;
  };
  struct Val {
    int64_t v;
    uint8_t scale;
    bool set;
  };

  InstState& State(InstanceId id);
  uint64_t KeyOf(InstanceId id, const InstState& s) const;
  void Push(InstanceId id, InstState& s);
  void Mark(InstanceId id, uint16_t rule);
  void MarkAll(InstanceId id);
  void MarkDependents(InstanceId id, const std::vector<Dep>& deps, uint16_t field);
  void MarkTargets(InstanceId source, const Dep& d);
  void Unqueue(InstanceId id, InstState& s);
  void RebuildHeap();
  bool Evaluate(InstanceId id, uint16_t form, const CalcRule& rule, Val* out, bool* fault);
  bool LoadRef(InstanceId id, const CalcRef& ref, Val* out);
  uint32_t CountRef(InstanceId id, const CalcRef& ref);
  void RunRule(InstanceId id, uint16_t form, uint16_t ruleIndex);
  void SetFinding(InstanceId id, uint16_t rule, const Finding* f);
  bool IsActive(ReturnId r) const;
  std::string FieldLabel(uint16_t form, uint16_t rule) const;

  struct PreparedLibrary {
    std::string name;
    StatusCode status;
    bool shown;
    CalcLibrary calc;
    std::string linked = std::string();  // the linked library whose field links calc holds
  };
  PreparedLibrary* Prepared(const char* name);

  EngineHost* host_;
  CalcLibrary lib_;
  std::vector<PreparedLibrary> prepared_;
  std::string loadedLibrary_;
  std::string folder_;
  uint32_t stamp_ = 0;
  uint16_t taxYear_ = 0;
  EngineShowMessageFn showMessage_ = nullptr;
  void* msgContext_ = nullptr;
  bool loaded_ = false;
  std::vector<std::vector<std::vector<Dep>>> index_;  // [form][field] -> readers
  std::vector<std::vector<Dep>> existence_;           // [form] -> readers of its copies
  std::vector<std::vector<uint16_t>> calcRule_;       // [form][field] -> calc/default rule or 0xFFFF
  std::vector<InstState> states_;
  std::vector<HeapEntry> heap_;
  std::vector<ReturnId> active_, activated_;
  std::vector<std::pair<ReturnId, uint64_t>> wave_;
  uint32_t pending_ = 0;
  uint32_t seq_ = 0;
  bool busy_ = false;
  uint64_t evaluations_ = 0;
  WorkCallback callback_ = nullptr;
  void* cbContext_ = nullptr;
  CheckEngine* checks_ = nullptr;
  ReviewList* review_ = nullptr;
  std::vector<Val> stack_;
  uint16_t row_ = 0;  // the row of its target the rule being evaluated works out
  std::vector<Finding> none_;
};

// The form work queue of the shell: scheduling over the engine's queue.
class FormWorkQueue : public RootObject {
public:
  explicit FormWorkQueue(FormEngine* engine) : engine_(engine) {}
  uint32_t PendingCount() const { return engine_->PendingCount(); }
  InstanceId WorkOffOne(StatusCode* status, int flag) { return engine_->WorkOffOne(status, flag); }
  void SetCallback(WorkCallback cb, void* context) { engine_->SetCallback(cb, context); }

private:
  FormEngine* engine_;
};

// The field references a review adds after the engine's errors: the items of
// the session's field-reference queue that belong to one return, in queue
// order. The document layer adapts its queue to this.
class ReviewQueueSource {
public:
  virtual ~ReviewQueueSource() = default;
  virtual uint32_t Count(ReturnId ret) const = 0;
  // The item's text, with its form and line first when withLocation is set.
  virtual StatusCode Text(ReturnId ret, uint32_t index, std::string& out, int withLocation) const = 0;
  virtual StatusCode Reference(ReturnId ret, uint32_t index, InstanceId* id, uint16_t* field, uint16_t* sub) const = 0;
};

// What blocks filing: the error findings of one return, in form and copy
// order, then the return's field references. Warnings never block.
class ReviewList : public RootObject {
public:
  ReviewList(FormEngine* engine, EngineHost* host) : engine_(engine), host_(host) {}
  void SetHost(EngineHost* host) { host_ = host; }
  // The queue whose items follow the errors (null: none); not owned.
  void SetQueue(const ReviewQueueSource* queue) { queue_ = queue; }
  // Settles the return, then collects its errors and field references. The
  // list is a snapshot: later edits show at the next review.
  StatusCode RunReview(ReturnId ret);
  uint32_t Count() const { return static_cast<uint32_t>(items_.size()); }
  // The item's text; with withLocation, prefixed "FORM copy N: ".
  StatusCode GetText(uint32_t index, std::string& out, int withLocation) const;
  // The item's (instance, field[, sub]); 5 past the end.
  StatusCode GetReference(uint32_t index, InstanceId* id, uint16_t* field) const;
  StatusCode GetReference(uint32_t index, InstanceId* id, uint16_t* field, uint16_t* sub) const;
  // The review an export runs first: 25154 when the return's review lists
  // anything, the review's own status when it fails, else 0.
  StatusCode CheckForExport(ReturnId ret);

private:
  struct Item {
    InstanceId id;
    uint16_t field, sub;
    std::string text, located;
  };
  FormEngine* engine_;
  EngineHost* host_;
  const ReviewQueueSource* queue_ = nullptr;
  std::vector<Item> items_;
};

// How lists name an instance: the host's form title, else the library's form
// name, with " copy N" when the return holds several copies.
std::string EngineInstanceTitle(const FormEngine& engine, const EngineHost& host, InstanceId id);

// Text of an amount at a scale as the forms show it: 84,210 or (1,234.50).
std::string FormatEngineAmount(int64_t units, uint8_t scale);
