/*
 * Gives InterviewHelper a maker and the matching release step, so callers reach InterviewEngine
 * through its base type; the pointer can be non-null while status holds an error, so check both.
 */
#include "pages/interview/InterviewStartup.h"

#include "pages/interview/InterviewEngine.h"
#include "pages/interview/InterviewStateComponent.h"

namespace {
InterviewHelper* MakeEngine(StatusCode* status, FormDocument* document, FormCatalog* library) {
  InterviewEngine* engine = new InterviewEngine(status, document, library);
  if (!engine && status) *status = kStatusNoMemory;
  return engine;
}
}  // namespace

void RegisterInterviewEngine() {
  InterviewStateComponent::RegisterClass();
  InterviewHelper::Register(&MakeEngine, &InterviewEngine::ReleaseShared);
}
